// The Student History window on a real school database: opened by its form name, a navigator
// that only edits, the former students' count and list, the family controls enabled only while
// editing, and the return panel (preset class and date, OK returns, Cancel changes nothing, the
// button's rights).
#include <QComboBox>
#include <QTemporaryDir>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>

#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvRBRep.h"
#include "framework/RbRepIO.h"
#include "platform/widgets/DBNavigator.h"
#include "records/RecordsForms.h"
#include "records/kdStuH.h"
#include "shell/FormRegistry.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ReportPdf.h"
#include "platform/report/RenderedReport.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

using namespace qv::widgets;
using qvtest::Child;

class tst_kdStuH : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;

  DbConnection& db() { return *school_.main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  std::unique_ptr<TfrmStuH> openForm() {
    FormFactory make = FindFormClass(QStringLiteral("frmStuH"), *school_.main);
    if (!make) return {};
    std::unique_ptr<TfrmStuH> f(qobject_cast<TfrmStuH*>(make(nullptr)));
    if (!f) return f;
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("stuhfrm.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SetMainConnectionProvider([this] { return school_.main->db; });
    RegisterRecordsForms();
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (0)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('4B', 'Empat B', '4', 1, 0)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('5A', 'Lima A', '5', 1, 0)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('5Z', 'Tutup', '5', 2, 1)"));
  }
  void cleanupTestCase() {
    SetMainConnectionProvider({});
    recordstest::CloseSchool(school_);
  }
  void init() {
    msgs_.emplace();
    recordstest::LogInSupervisor(school_);
    school_.main->Session = SysMem->Session();
    exec(QStringLiteral("DELETE FROM Student"));
    for (int seat = 1; seat <= 28; ++seat)
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, GYear) VALUES (?, 'MURID', '5A', ?, 'M', 0)"),
           {QStringLiteral("C%1").arg(seat), seat});
    exec(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, SeqNo, Sex, GYear, RegDate, RegStd, QDate, QuitTo, QRem, Remark) "
                        "VALUES ('EX1', 'LEE AH KOW', ?, '4B', 12, 'M', 2023, ?, '1', ?, 'SJK Lain', 'Pindah', 'Baik')"),
         {QStringLiteral("李亚九"), QDate(2020, 1, 2), QDate(2023, 3, 3)});
  }
  void cleanup() { msgs_.reset(); }

  void opensWithItsList() {
    auto f = openForm();
    QVERIFY2(f, "frmStuH is not registered");
    QCOMPARE(f->objectName(), QStringLiteral("frmStuH"));
    QCOMPARE(f->windowTitle(), QStringLiteral("Student History"));
    QCOMPARE(Child<QLineEdit>(f.get(), "edtTotStu")->text(), QStringLiteral("1"));
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("EX1"));
    // The navigator edits only: no insert, no delete.
    auto* nav = Child<DBNavigator>(f.get(), "DBNavigator1");
    QVERIFY(!nav->IsButtonVisible(NavBtn::nbInsert));
    QVERIFY(!nav->IsButtonVisible(NavBtn::nbDelete));
    QVERIFY(nav->IsButtonVisible(NavBtn::nbEdit));
    // The return panel offers the open classes only.
    auto* cls = Child<QComboBox>(f.get(), "cboClass");
    QStringList items;
    for (int i = 0; i < cls->count(); ++i) items << cls->itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("4B"), QStringLiteral("5A")}));
  }

  void familyEnabledOnlyWhileEditing() {
    auto f = openForm();
    auto* father = Child<TLookupComboDlg>(f.get(), "cboFICNO");
    auto* ret = Child<QToolButton>(f.get(), "sBtnRet");
    QVERIFY(!father->isEnabled());
    QVERIFY(ret->isEnabled());
    f->Data().tblStu->Edit();
    QVERIFY(father->isEnabled());
    QVERIFY(!ret->isEnabled());  // no return while a row is edited
    f->Data().tblStu->Cancel();
    QVERIFY(ret->isEnabled());
  }

  void returnThroughThePanel() {
    // The return is dated the work date, not the computer's.
    school_.main->Session.WorkDate = QDate(2026, 2, 9);
    const auto back = qScopeGuard([this] { school_.main->Session.WorkDate = QDate::currentDate(); });
    auto f = openForm();
    auto* panel = Child<QWidget>(f.get(), "pnlRetTo");
    QVERIFY(!panel->isVisible());
    f->sBtnRetClick();
    QVERIFY(panel->isVisible());
    QCOMPARE(Child<QComboBox>(f.get(), "cboClass")->currentText(), QStringLiteral("4B"));  // the last class
    QCOMPARE(Child<QDateEdit>(f.get(), "dtpStaDate")->date(), QDate(2026, 2, 9));

    // Cancel in the confirmation changes nothing and hides the panel.
    msgs_->SetAnswer(QMessageBox::Cancel);
    Child<QComboBox>(f.get(), "cboClass")->setCurrentText(QStringLiteral("5A"));
    Child<QDateEdit>(f.get(), "dtpStaDate")->setDate(QDate(2025, 1, 6));
    Child<QPushButton>(f.get(), "btnOK")->click();
    QCOMPARE(msgs_->Texts.last(), QStringLiteral("Return Student EX1 to Class 5A ?"));
    QVERIFY(!panel->isVisible());
    QCOMPARE(db().Scalar(QStringLiteral("SELECT GYear FROM Student WHERE Code='EX1'")).toInt(), 2023);

    msgs_->SetAnswer(QMessageBox::Ok);
    f->sBtnRetClick();
    Child<QComboBox>(f.get(), "cboClass")->setCurrentText(QStringLiteral("5A"));
    Child<QDateEdit>(f.get(), "dtpStaDate")->setDate(QDate(2025, 1, 6));
    Child<QPushButton>(f.get(), "btnOK")->click();
    QVERIFY(!panel->isVisible());
    QSqlQuery q = db().Execute(QStringLiteral("SELECT Class, SeqNo, RegStd, GYear FROM Student WHERE Code='EX1'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("5A"));
    QCOMPARE(q.value(1).toInt(), 29);
    QCOMPARE(q.value(2).toString(), QStringLiteral("5A"));
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(Child<QLineEdit>(f.get(), "edtTotStu")->text(), QStringLiteral("0"));
  }

  // Without the second extra right (no rights rows: nothing granted) a teacher finds the return
  // button disabled; the data module refuses him as well.
  void returnButtonNeedsTheRight() {
    SysMem->Supervisor = false;
    SysMem->UserCode = QStringLiteral("T9");
    school_.main->Session = SysMem->Session();
    auto f = openForm();
    QVERIFY(!Child<QToolButton>(f.get(), "sBtnRet")->isEnabled());
    QVERIFY(!f->Data().MayReturn());
  }

  // Print lists the pupils the window holds: the former students, one who quit during a year
  // (EX1) and a standard-6 leaver with a quit year but no quit date (EX2), none of the 28 current
  // pupils; an ex-student's ID is a code of the Student ID range.
  void printListsTheFormerStudents() {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, GYear, RegDate) "
                        "VALUES ('EX2', 'TAN MEI LING', '5A', 30, 'F', 2025, ?)"),
         {QDate(2020, 1, 2)});
    SeedReportLayouts(db(), QString());
    auto f = openForm();
    QVERIFY(f);
    Child<QToolButton>(f.get(), "sBtnPrint")->click();
    TrepRbRep* rep = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == u"repStuByClass" && w->isVisible()) rep = qobject_cast<TrepRbRep*>(w);
    QVERIFY2(rep, "Print opened no class listing");
    const auto close = qScopeGuard([rep] { rep->close(); });
    auto* from = Child<QComboBox>(rep, "cboFromCode");
    auto* to = Child<QComboBox>(rep, "cboToCode");
    QCOMPARE(from->currentText(), QStringLiteral("EX1"));
    QCOMPARE(to->currentText(), QStringLiteral("EX2"));
    QVERIFY(from->findText(QStringLiteral("EX2")) >= 0);
    QCOMPARE(from->findText(QStringLiteral("C1")), -1);
    bool previewed = false;
    rep->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    rep->btnPreview->click();
    QVERIFY2(previewed, qPrintable(msgs_->Texts.join(u';')));
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*rep, dir.filePath(QStringLiteral("exstudents.pdf")));
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u';')));
    QVERIFY2(text.contains(QStringLiteral("LEE AH KOW")) && text.contains(QStringLiteral("TAN MEI LING")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("MURID")), qPrintable(text));
  }
};

QV_REGISTER_TEST(tst_kdStuH)
#include "tst_kdStuH.moc"
