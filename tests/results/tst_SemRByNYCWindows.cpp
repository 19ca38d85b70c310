// The semester result sheet by next year's class on a real school database: opened from its menu
// item; the report key and factory layout following the type; the criteria; the messages; the
// grades stored for the next standard on Preview, none when the build fails; both factory
// layouts rendered to PDF with the summary of each next year's class.
#include <QCheckBox>
#include <QComboBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/CodeCombo.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/report/RenderedReport.h"
#include "results/ResultsForms.h"
#include "results/kdSemRByNYC.h"
#include "tests/results/ResultSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

// Drives the repSemRByNYC window against one school database that initTestCase seeds and the test
// slots share. A test opens a fresh window, sets its controls by object name, calls PrepareData
// and then reads Master, Summary, the rendered pages or the recorded messages. The three pupils
// sit in class 5A and differ in Student.NewClass, 6A or 6B, which is what the class range selects
// on. Since the database outlives a test, init clears the stored grades, and a test that adds rows
// has to take them out again.
class tst_SemRByNYCWindows : public QObject {
  Q_OBJECT
  qvtest::ResultSchool s_;
  // Built anew in init and dropped in cleanup, so errors.last() and others.last() cannot pick up a
  // message left by an earlier test.
  std::optional<qvtest::MessageRecorder> msgs_;
  TdmMain& main() { return *s_.school->main; }

  // The caller owns the window, which closes when the test's pointer goes out of scope. A null
  // pointer means the form name was not found in the registry.
  std::unique_ptr<TrepSemRByNYC> open() { return qvtest::OpenForm<TrepSemRByNYC>(main(), QStringLiteral("repSemRByNYC")); }
  template <class W>
  static W* child(QObject* w, const char* name) {
    // Searches the whole tree below w and gives null unless both the type W and the object name
    // match; renaming a control in the window breaks the tests here at run time, not at compile
    // time.
    return w->findChild<W*>(QLatin1String(name));
  }
  static void range(QWidget* r, const char* from, const char* to) {
    child<TCodeCombo>(r, "cboFromClass")->SetCode(QLatin1String(from));
    child<TCodeCombo>(r, "cboToClass")->SetCode(QLatin1String(to));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(s_.db(), QString());
    RegisterResultsForms();
    // Pinned so that the outcome does not depend on the day of the run; the growth row added later
    // carries year 2026 and semester 1 to match.
    main().Session.WorkDate = QDate(2026, 6, 20);
    s_.Standard("6");
    s_.Subject("6", "BM", "M", 1, 1);
    s_.Subject("6", "MA04", "G", 1, 1);
    // 5A is the pupils' present class and 6A and 6B their next. 1A stays without pupils, which
    // gives messages() a valid range that finds nothing.
    for (const char* c : {"1A", "5A", "6A", "6B"}) s_.exec("INSERT INTO Class (Code, CDesc) VALUES (?, ?)", {QLatin1String(c), QLatin1String(c)});
    // The names run against the codes on purpose: in 6A the boy N1 is Zaki and the girl N2 is
    // Aminah, so an order by name alone would put N2 first and expose a missing sort by sex.
    const struct {
      const char *code, *name, *sex, *newClass, *grade;
      double mark;
    } rows[] = {{"N1", "Zaki", "M", "6A", "A", 85}, {"N2", "Aminah", "F", "6A", "B", 65}, {"N3", "Badrul", "M", "6B", "C", 30}};
    int seq = 0;
    for (const auto& r : rows) {
      s_.Student(r.code, "5A", ++seq, {}, r.sex);
      s_.exec("UPDATE Student SET Name = ?, NewClass = ? WHERE Code = ?",
              {QStringLiteral("Pelajar ") + r.name, QLatin1String(r.newClass), QLatin1String(r.code)});
      s_.Mark("5A", r.code, "BM", 1, r.mark);
      // MA04 is set up as a "G" subject, so its result is the letter and the mark is passed as 0.
      s_.Mark("5A", r.code, "MA04", 1, 0, r.grade);
    }
  }
  void init() {
    msgs_.emplace();
    // A successful PrepareData writes this column, so without the reset a grade from one test
    // would still be there in the next.
    s_.exec("UPDATE Student SET M4Gred6 = ''");
  }
  void cleanup() { msgs_.reset(); }

  void opensFromItsMenuItem() {
    s_.OpensFromMenu(QStringLiteral("repSemRByNYC"), QStringLiteral("nycmenu.fdb"),
                     QStringLiteral("Semester Result Sheet (Next Year Class)"));
  }

  void keysAndCriteria() {
    auto r = open();
    QVERIFY2(r, "repSemRByNYC is not registered");
    QCOMPARE(r->ReportKey, "Semester Result Sheet (Next Year Class) - Listing");
    QCOMPARE(r->ppReport.TemplateName, "*Semester Result Sheet (Next Year Class) - Listing");
    child<QComboBox>(r.get(), "cboRepType")->setCurrentIndex(1);
    QCOMPARE(r->ReportKey, "Semester Result Sheet (Next Year Class) - Form");
    QCOMPARE(r->ppReport.TemplateName, "*Semester Result Sheet (Next Year Class) - Form");
    QVERIFY(child<QCheckBox>(r.get(), "chkGrade")->isChecked());
    QVERIFY(!child<QCheckBox>(r.get(), "chkSumStd")->isChecked());
    // Here null is the wanted result: this window has no such check box.
    QVERIFY(!child<QCheckBox>(r.get(), "chkCalc"));
    QCOMPARE(child<QComboBox>(r.get(), "cboOrderBy")->itemText(2), "P->L; Student Name");
    QCOMPARE(child<QComboBox>(r.get(), "cboPeriod")->currentText(), "Semester 1");
  }

  // The two refusals land in different lists: a blank class code is an error, while a valid range
  // without pupils is reported under others.
  void messages() {
    auto r = open();
    range(r.get(), "", "6B");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->errors.last(), "Starting Class Cannot Be Blank !");
    range(r.get(), "1A", "1A");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->others.last(), "No record to print !");
  }

  // Preview stores MA04's grade in M4Gred6; the order "P->L; Student Name" lists the girls of a
  // class after the boys; a build that fails (next year's classes 6A to a class that is no
  // standard) stores nothing.
  void storesGradesAndOrders() {
    // X1 has to exist as a class and sort after 6B, so that the range 6A to X1 is well formed and
    // the build fails only on the missing standard.
    s_.exec("INSERT INTO Class (Code, CDesc) VALUES ('X1', 'Not a standard')");
    auto r = open();
    range(r.get(), "6A", "6B");
    child<QComboBox>(r.get(), "cboOrderBy")->setCurrentIndex(2);
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    QCOMPARE(s_.StudentText("N1", "M4Gred6"), "A");
    QCOMPARE(s_.StudentText("N3", "M4Gred6"), "C");
    QStringList order;
    for (r->Master()->First(); !r->Master()->Eof(); r->Master()->Next()) order << r->Master()->FieldByName("CODE").AsString();
    // Class goes before sex: N1 and N2 of 6A come first, then N3 of 6B. Sorting by sex across
    // classes would give N1, N3, N2.
    QCOMPARE(order, (QStringList{"N1", "N2", "N3"}));
    QCOMPARE(r->Summary()->RecordCount(), 2);

    // The build above has just stored "A" for N1; only after clearing it does an empty field prove
    // that the failed build wrote nothing.
    s_.exec("UPDATE Student SET M4Gred6 = ''");
    range(r.get(), "6A", "X1");
    QVERIFY(!r->PrepareData());
    QVERIFY(!msgs_->errors.isEmpty());
    QCOMPARE(s_.StudentText("N1", "M4Gred6"), "");
    s_.exec("DELETE FROM Class WHERE Code = 'X1'");
  }

  void layoutsToPdf_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("byStandard");
    QTest::newRow("listing") << 0 << false;
    QTest::newRow("form by standard") << 1 << true;
  }
  void layoutsToPdf() {
    QFETCH(int, type);
    QFETCH(bool, byStandard);
    auto r = open();
    child<QComboBox>(r.get(), "cboRepType")->setCurrentIndex(type);
    child<QCheckBox>(r.get(), "chkSumStd")->setChecked(byStandard);
    range(r.get(), "6A", "6B");
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    // Ticking chkSumStd folds 6A and 6B into one row for the standard; otherwise there is one row
    // for each next year's class.
    QCOMPARE(r->Summary()->RecordCount(), byStandard ? 1 : 2);
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*r, dir.filePath("nyc.pdf"));
    QStringList wanted{"Pelajar Zaki", "Pelajar Badrul", "RESULT SHEET (NEXT YEAR CLASS)", "Summary 6B : students"};
    // By class, 6A has 2 pupils and 6B has 1. By standard the single row is labelled 6B and counts
    // 2 + 1 = 3.
    if (!byStandard) wanted << "Summary 6A : students 2";
    else wanted << "Summary 6B : students 3";
    for (const QString& s : wanted) QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
  }

  // The listing prints each pupil's height, weight and standard position as the form does, and
  // every total as the report card prints it: 85, and 65.5 for a total with a fraction.
  void listingPrintsGrowthAndStandardPosition() {
    s_.exec("UPDATE ResultDef SET DefTest = ? WHERE Standard = '6'", {qvtest::kResultDefTest | (1 << 18) | (1 << 19)});
    s_.exec("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('5A', 2026, 1, 1, 'N1', 141.5, 36.2)");
    // Class and standard positions differ for both pupils (1 and 2, 2 and 3), so a listing that
    // printed the class position twice would lack " 2/" for N1 and " 3/" for N2.
    s_.Rank("StuRank1", "N1", "5A", 85, 1, 2);
    s_.Rank("StuRank1", "N2", "5A", 65, 2, 3);
    // A second test mark gives N2 a fraction: (65 + 66) / 2 = 65.5.
    s_.Mark("5A", "N2", "BM", 2, 66);
    // The check macros return from the function on failure, so the clean-up sits in a guard that
    // runs on that path too.
    auto restore = qScopeGuard([this] {
      s_.exec("UPDATE ResultDef SET DefTest = ? WHERE Standard = '6'", {qvtest::kResultDefTest});
      s_.exec("DELETE FROM StuGrowD");
      s_.exec("DELETE FROM StuRank1");
      s_.exec("DELETE FROM MarkShD WHERE StuID = 'N2' AND TestNo = 2");
    });
    auto r = open();
    range(r.get(), "6A", "6A");
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    qv::report::RenderedReport out;
    QVERIFY(r->ppReport.Render(out));
    QStringList n1, n2;
    for (int p = 0; p < out.pageCount(); ++p)
      for (const QString& line : out.pageLines(p)) {
        // Column padding shrinks to single spaces, which lets the figures below be matched with
        // one space on either side.
        if (line.contains(QStringLiteral("Pelajar Zaki"))) n1 << line.simplified();
        if (line.contains(QStringLiteral("Pelajar Aminah"))) n2 << line.simplified();
      }
    // One line for each pupil shows that the figures share a row, and makes the [0] accesses below
    // valid.
    QCOMPARE(n1.size(), 1);
    QCOMPARE(n2.size(), 1);
    const QString head = out.pageLines(0).join(u'\n');
    for (const char* title : {"Std Pos.", "Height", "Weight"}) QVERIFY2(head.contains(QLatin1String(title)), qPrintable(head));
    for (const char* figure : {" 85 85 ", " 1/", " 2/", " 141.5 ", " 36.2 "})
      QVERIFY2(n1[0].contains(QLatin1String(figure)), qPrintable(QLatin1String(figure) + QStringLiteral(" missing in: ") + n1[0]));
    for (const char* figure : {" 65.5 65.5 ", " 3/"})
      QVERIFY2(n2[0].contains(QLatin1String(figure)), qPrintable(QLatin1String(figure) + QStringLiteral(" missing in: ") + n2[0]));
    QVERIFY2(!n1[0].contains(QStringLiteral("85.00")) && !n2[0].contains(QStringLiteral("65.50")), qPrintable(n1[0] + u'\n' + n2[0]));
    const QStringList faults = qvtest::PrintingFaults(out);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }
};

QV_REGISTER_TEST(tst_SemRByNYCWindows)
#include "tst_SemRByNYCWindows.moc"
