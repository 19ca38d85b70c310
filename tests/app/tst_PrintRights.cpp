// The print button of every record window that prints a report, pressed by a clerk: without the
// window's print right nothing prints (the refusal is told once and no report window opens);
// with it, the report window opens only when the clerk may open that report from the menu too;
// with both it opens. One school, windows of every module.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <memory>

#include "app/ModuleForms.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "marks/kdMark.h"
#include "platform/db/Connection.h"
#include "shell/FormRegistry.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
const QString kRefused = QStringLiteral("You have no rights to print record !");
constexpr int kAddEdit = 1 | 2;
constexpr int kAddEditPrint = 1 | 2 | 8;
}  // namespace

class tst_PrintRights : public QObject {
  Q_OBJECT
  std::unique_ptr<qvtest::School> school_;
  TdmMain& main() { return *school_->main; }
  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }

  void grant(const QString& form, int rights) {
    exec(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('CLERK', ?, ?)"), {form.toUpper(), rights});
  }

 private Q_SLOTS:
  void initTestCase() {
    RegisterModuleForms();
    school_ = std::make_unique<qvtest::School>();
    QVERIFY2(school_->Create(QStringLiteral("printrights.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SetMainConnectionProvider([this] { return main().db; });
    // A mark sheet on screen, for the mark window's listing: the sheet's subject is one of the
    // school's, as the window lists only those.
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES ('4A', 'Four A', '', '4', 1, 0)"));
    exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('BM', 'Bahasa Melayu')"));
    exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('4A', 'BM', 2026, 1)"));
  }
  void cleanupTestCase() {
    CloseAllForms(false);
    SetMainConnectionProvider({});
    school_.reset();
  }
  void init() {
    // A clerk: rights rows only for what each case grants.
    exec(QStringLiteral("DELETE FROM UserRights"));
    SysMem->Supervisor = SysMem->ServiceUser = false;
    SysMem->UserCode = QStringLiteral("CLERK");
    main().Session.Supervisor = main().Session.ServiceUser = false;
    main().Session.UserCode = QStringLiteral("CLERK");
  }
  void cleanup() { CloseAllForms(false); }

  void printNeedsBothRights_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("windowRights");
    QTest::addColumn<bool>("reportRow");
    QTest::addColumn<bool>("opens");
    const struct {
      const char* window;
      const char* report;
      bool reportInMenu;  // a report the menu grants per user
    } windows[] = {{"frmStu", "repStuByClass", true},   {"frmFees", "repFeeLs", false},
                   {"frmPrt", "repPrtLs", true},        {"frmNew", "repNewStu", false},
                   {"frmStuH", "repStuByClass", true},  {"frmComen", "repSComLs", false},
                   {"frmTch", "repTchLs", true},        {"frmMark", "repMarkLs", true},
                   {"frmGrow", "repSHWLs", false},      {"frmSegk", "repSegkSLs", true},
                   {"frmCcMark", "repCcMkLs", true},    {"frmHCount", "repHCount", true},
                   {"frmRead20", "repRead20Ls", false}, {"frmClass", "repClassLs", true},
                   {"frmTchLog", "repTchLog", false}};
    for (const auto& w : windows) {
      const QString window = QLatin1String(w.window), report = QLatin1String(w.report);
      QTest::addRow("%s without print", w.window) << window << report << kAddEdit << true << false;
      QTest::addRow("%s without the report", w.window) << window << report << kAddEditPrint << false << !w.reportInMenu;
      QTest::addRow("%s with both", w.window) << window << report << kAddEditPrint << true << true;
    }
  }
  void printNeedsBothRights() {
    QFETCH(QString, window);
    QFETCH(QString, report);
    QFETCH(int, windowRights);
    QFETCH(bool, reportRow);
    QFETCH(bool, opens);
    grant(window, windowRights);
    if (reportRow) grant(report, 0);
    qvtest::MessageRecorder msgs;
    std::unique_ptr<QWidget> w = qvtest::OpenForm<QWidget>(main(), window);
    QVERIFY2(w, qPrintable(window));
    w->setObjectName(window);
    int listings = 0;  // the mark window shows its listing modal, through a function of its own
    if (auto* mark = qobject_cast<TfrmMark*>(w.get()))
      mark->ShowListing = [&listings](TdmMain&, QWidget*, const QString&, const QString&, int, int, bool) { ++listings; };
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* print = w->findChild<QAbstractButton*>(QStringLiteral("sBtnPrint"));
    QVERIFY(print && print->isVisible() && print->isEnabled());
    msgs.Texts.clear();
    QTest::mouseClick(print, Qt::LeftButton);
    QWidget* shown = FindFormByName(report);
    const bool opened = shown || listings > 0;
    QVERIFY2(opened == opens, qPrintable(msgs.Texts.join(u'|')));
    if (opens) {
      QVERIFY2(!msgs.Texts.contains(kRefused), qPrintable(msgs.Texts.join(u'|')));
      QVERIFY(listings == 1 || (shown && shown->isVisible()));
    } else {
      QCOMPARE(msgs.Texts, QStringList{kRefused});
    }
    if (shown) shown->close();
  }
};

QV_REGISTER_TEST(tst_PrintRights)
#include "tst_PrintRights.moc"
