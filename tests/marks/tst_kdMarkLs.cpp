// The Mark Sheet Listing window on a real school database: its defaults, nothing printed for no
// sheet or a wrong range, ShowMarkListing setting the criteria (shown modally, or printed at once
// and closed), the factory layout printing the lines and the pass, fail and absent groups to PDF
// with a standard lacking its result settings named, and Print without the print dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/CodeCombo.h"
#include "framework/FormFuc.h"
#include "framework/RbRepIO.h"
#include "framework/kvMainDm.h"
#include "marks/MarksForms.h"
#include "marks/kdMarkLs.h"
#include "platform/db/Connection.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "shell/FormRegistry.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/records/ListingPrintSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
QString Text(const qv::report::RenderedReport& out) {
  QString text;
  for (int p = 0; p < out.pageCount(); ++p) text += out.pageLines(p).join(u'\n') + u'\n';
  return text;
}
}  // namespace

class tst_kdMarkLs : public QObject {
  Q_OBJECT
  qvtest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;
  TdmMain& main() { return *school_.main; }
  qvtest::MessageRecorder& msgs() { return *msgs_; }
  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }

  std::unique_ptr<TrepMarkLs> open() {
    const FormFactory make = FindFormClass(QStringLiteral("repMarkLs"), main());
    if (!make) return nullptr;
    std::unique_ptr<TrepMarkLs> r(qobject_cast<TrepMarkLs*>(make(nullptr)));
    if (r) r->setAttribute(Qt::WA_DeleteOnClose, false);
    return r;
  }
  template <class W>
  static W* child(QObject* w, const char* name) {
    return w->findChild<W*>(QLatin1String(name));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("marklsw.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(*main().db, QString());
    RegisterMarksForms();
    main().Session.WorkDate = QDate(2005, 3, 1);
    for (const char* t : {"MarkShD", "MarkSh", "Student", "ClassD", "Class", "Subject", "StdSubj", "ResultDef", "GradeTbl"})
      exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    for (const char* c : {"1A", "3A", "PA"}) exec(QStringLiteral("INSERT INTO Class (Code) VALUES (?)"), {QLatin1String(c)});
    exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('BM', 'Bahasa Melayu')"));
    exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('MT', 'Matematik')"));
    exec(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType) VALUES ('1', 'BM', 'M')"));
    exec(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType) VALUES ('3', 'MT', 'M')"));
    exec(QStringLiteral("INSERT INTO ResultDef (Standard, PassLev, PassGrd, PassLevTP) VALUES ('1', 40, 'ABC', 3)"));
    for (const auto& [grade, from] : {std::pair{"A", 80}, {"B", 60}, {"C", 40}, {"D", 0}})
      exec(QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('1', ?, ?, 100)"),
           {QLatin1String(grade), from});
    for (const auto& [code, name, seq, sex] : {std::tuple{"S1", "Student One", 1, "M"}, {"S2", "Student Two", 2, "F"},
                                               {"S3", "Student Three", 3, "F"}})
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, GYear) VALUES (?, ?, '1A', ?, ?, 0)"),
           {QLatin1String(code), QLatin1String(name), seq, QLatin1String(sex)});
    exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('1A', 'BM', 2005, 1)"));
    exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark) VALUES ('1A', 'BM', 2005, 1, 1, 'S1', 85)"));
    exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark) VALUES ('1A', 'BM', 2005, 1, 2, 'S2', -1)"));
    exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('3A', 'MT', 2005, 2)"));
    exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark) VALUES ('3A', 'MT', 2005, 2, 1, 'X1', 50)"));
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  // Classes between 1A and 6Z, every subject, the work date's year, tests 1 to 6, by class,
  // not grouped.
  void windowDefaults() {
    auto r = open();
    QVERIFY2(r, "repMarkLs is not registered");
    QCOMPARE(r->windowTitle(), QStringLiteral("Mark Sheet Listing"));
    QCOMPARE(r->ppReport.TemplateName, QStringLiteral("*Mark Sheet Listing"));
    const TMarkLsCriteria c = r->Criteria();
    QCOMPARE(c.FromClass, QStringLiteral("1A"));
    QCOMPARE(c.ToClass, QStringLiteral("3A"));
    QCOMPARE(c.FromSubj, QStringLiteral("BM"));
    QCOMPARE(c.ToSubj, QStringLiteral("MT"));
    QCOMPARE(c.Year, 2005);
    QCOMPARE(c.FromTest, 1);
    QCOMPARE(c.ToTest, 6);
    QCOMPARE(c.SortBy, TMarkLsCriteria::Order::Class);
    QVERIFY(!c.Group);
    QCOMPARE(child<QComboBox>(r.get(), "cboOrder")->itemText(1), QStringLiteral("Subject"));
    QCOMPARE(child<QCheckBox>(r.get(), "chkGrp")->text(), QStringLiteral("Group into Pass and Fail"));
  }

  // No sheet of the criteria, or a wrong range: its message and nothing printed.
  void nothingPrinted_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("fromTest");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("error");
    QTest::newRow("no sheet") << 2010 << 1 << "No record to print !" << "";
    QTest::newRow("test range") << 2005 << 5 << "" << "Invalid Range For Test#";
  }
  void nothingPrinted() {
    QFETCH(int, year);
    QFETCH(int, fromTest);
    auto r = open();
    child<QSpinBox>(r.get(), "spnFromYear")->setValue(year);
    child<QSpinBox>(r.get(), "spnFromTest")->setValue(fromTest);
    child<QSpinBox>(r.get(), "spnToTest")->setValue(2);
    bool previewed = false;
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r->btnPreview->click();
    QVERIFY(!previewed);
    QFETCH(QString, info);
    QFETCH(QString, error);
    QCOMPARE(msgs().others, info.isEmpty() ? QStringList{} : QStringList{info});
    QCOMPARE(msgs().errors, error.isEmpty() ? QStringList{} : QStringList{error});
  }

  // Modal: the window shows with both class, subject and test boxes and the year set to the
  // sheet's.
  void showMarkListingModal() {
    TMarkLsCriteria seen;
    bool shown = false;
    qvtest::OnNextModal([&](QWidget* w) {
      if (auto* r = qobject_cast<TrepMarkLs*>(w)) {
        shown = true;
        seen = r->Criteria();
      }
      w->close();
    });
    ShowMarkListing(main(), nullptr, QStringLiteral("3A"), QStringLiteral("MT"), 2, 2006, true);
    QVERIFY(shown);
    QCOMPARE(seen.FromClass, QStringLiteral("3A"));
    QCOMPARE(seen.ToClass, QStringLiteral("3A"));
    QCOMPARE(seen.FromSubj, QStringLiteral("MT"));
    QCOMPARE(seen.ToSubj, QStringLiteral("MT"));
    QCOMPARE(seen.FromTest, 2);
    QCOMPARE(seen.ToTest, 2);
    QCOMPARE(seen.Year, 2006);
  }

  // Not modal: the sheet is printed at once (the preview for the service user) and the window
  // closes.
  void showMarkListingPrintsAtOnce() {
    main().Session.ServiceUser = true;
    QString printed;
    qvtest::OnNextModal([&](QWidget* w) {
      if (auto* r = qobject_cast<TrepMarkLs*>(w->parentWidget())) printed = Text(r->ppReport.LastOutput());
      w->close();
    });
    ShowMarkListing(main(), nullptr, QStringLiteral("1A"), QStringLiteral("BM"), 1, 2005, false);
    main().Session.ServiceUser = false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(printed.contains(QStringLiteral("Student One")), qPrintable(printed));
    QVERIFY(!printed.contains(QStringLiteral("Matematik")));
    QVERIFY(!FindFormByName(QStringLiteral("repMarkLs")));
  }

  // The factory layout with the groups: the lines (a negative mark shows "TH"), the counts and
  // percentages, the passed, failed and absent students (a student without a line among the
  // absent); the standard without result settings is named and its sheet still listed.
  void groupedListingToPdf() {
    auto r = open();
    child<QCheckBox>(r.get(), "chkGrp")->setChecked(true);
    QVERIFY(r->PrepareData());
    QCOMPARE(msgs().others,
             QStringList{"Standard 3 has no result settings: its mark sheets are not grouped into Pass and Fail !"});
    QCOMPARE(r->ReportVariable(QStringLiteral("Range_Test")).toString(), QStringLiteral("Year: 2005; Test#: From 1 To 6"));
    QCOMPARE(r->ReportVariable(QStringLiteral("Range_Class")).toString(), QStringLiteral("Class: From 1A To 3A"));
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Order")).toString(), QStringLiteral("Class"));
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    const QString text = Text(out);
    for (const QString& s : {QStringLiteral("Student One"), QStringLiteral("TH"), QStringLiteral("Pass: 1 (33.33%)"),
                             QStringLiteral("Fail: 0 (0.00%)"), QStringLiteral("Absent: 2"), QStringLiteral("Matematik")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    // Student Three has no line: listed once, among the absent, after the groups' headings.
    QCOMPARE(text.count(QStringLiteral("Student Three")), 1);
    QVERIFY(text.indexOf(QStringLiteral("Student Three")) > text.indexOf(QStringLiteral("Absent: 2")));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("marks.pdf"));
    QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
  }

  void printsWithoutTheDialog() {
    msgs_.reset();  // the check records the messages itself
    recordstest::CheckPrintsWithoutTheDialog<TrepMarkLs>(main(), QStringLiteral("Mark Sheet Listing"),
                                                         QStringLiteral("*Mark Sheet Listing"), QStringLiteral("Student One"));
  }
};

QV_REGISTER_TEST(tst_kdMarkLs)
#include "tst_kdMarkLs.moc"
