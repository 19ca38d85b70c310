// The top-ranking windows on a real school database: opened from their menu items; the report key
// and factory layout following the type; the range and "no record" messages; each factory layout
// rendered to PDF with only the listed students.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QScopeGuard>
#include <QSpinBox>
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
#include "platform/report/ReportOutputs.h"
#include "results/ResultsForms.h"
#include "results/kdMonTop.h"
#include "results/kdSemTop.h"
#include "shell/FormRegistry.h"
#include "tests/results/ResultSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

// Runs the monthly and semester top lists, repMonTop and repSemTop, through their common type
// TrepTopRank, so most tests take the form name as test data. initTestCase seeds one shared
// database: S1, S2 and S3 in class 4A with marks 85, 70 and 30 and positions 1, 2 and 3. A test
// opens a window, sets the class range and often the Top value, calls PrepareData and checks
// Master, the messages or the printed text. Rows a test adds are taken out by a scope guard,
// because later tests count on the seeded state.
class tst_TopRankWindows : public QObject {
  Q_OBJECT
  qvtest::ResultSchool s_;
  // Lives from init to cleanup of one test. Besides the separate lists, its joined Texts serve as
  // the failure text when PrepareData refuses, which shows why it did.
  std::optional<qvtest::MessageRecorder> msgs_;
  TdmMain& main() { return *s_.school->main; }

  // Both forms are handled through the base type, so a test needs only the registered name to
  // switch between them.
  std::unique_ptr<TrepTopRank> open(const QString& form) { return qvtest::OpenForm<TrepTopRank>(main(), form); }
  template <class W>
  static W* child(QObject* w, const char* name) {
    return w->findChild<W*>(QLatin1String(name));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(s_.db(), QString());
    RegisterResultsForms();
    main().Session.WorkDate = QDate(2026, 6, 20);
    // Bits 24 and 25 are the ones tst_TopRankData sets to have positions kept. Without them every
    // student with a positive total is listed, and Top 2 would no longer leave out S3.
    s_.exec("UPDATE ResultDef SET DefTest = ? WHERE Standard = '4'",
            {qvtest::kResultDefTest | (1 << 18) | (1 << 19) | (1 << 24) | (1 << 25)});
    s_.Subject("4", "BM", "M", 1, 1);
    // 1A has no pupils and serves the "No record to print !" case.
    for (const char* c : {"1A", "4A"}) s_.exec("INSERT INTO Class (Code, CDesc) VALUES (?, ?)", {QLatin1String(c), QLatin1String(c)});
    const struct {
      const char* code;
      double mark;
      int rank;
    } rows[] = {{"S1", 85, 1}, {"S2", 70, 2}, {"S3", 30, 3}};
    int seq = 0;
    for (const auto& r : rows) {
      s_.Student(r.code, "4A", ++seq);
      s_.exec("UPDATE Student SET Name = ? WHERE Code = ?", {QStringLiteral("Pelajar ") + r.code, QLatin1String(r.code)});
      s_.Mark("4A", r.code, "BM", 1, r.mark);
      // The same positions go into both tables, since the monthly list takes them from StuTsRnk1
      // and the semester list from StuRank1.
      s_.Rank("StuTsRnk1", r.code, "4A", r.mark, r.rank, r.rank);
      s_.Rank("StuRank1", r.code, "4A", r.mark, r.rank, r.rank);
    }
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  void opensFromItsMenuItem_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::newRow("monthly") << "repMonTop" << "Top Ranking (Monthly)";
    QTest::newRow("semester") << "repSemTop" << "Top Ranking (Semester)";
  }
  void opensFromItsMenuItem() {
    QFETCH(QString, form);
    QFETCH(QString, title);
    s_.OpensFromMenu(form, QStringLiteral("topmenu.fdb"), title);
  }

  // The key and the factory layout follow the type; the criteria defaults.
  void keysAndDefaults() {
    auto r = open("repSemTop");
    QVERIFY2(r, "repSemTop is not registered");
    QCOMPARE(r->ReportKey, "Top Ranking (Semester) - Listing");
    QCOMPARE(r->ppReport.TemplateName, "*Top Ranking (Semester) - Listing");
    // Changing the type alone must move both the report key and the layout name; no PrepareData is
    // called in between.
    child<QComboBox>(r.get(), "cboRepType")->setCurrentIndex(1);
    QCOMPARE(r->ReportKey, "Top Ranking (Semester) - Form");
    QCOMPARE(r->ppReport.TemplateName, "*Top Ranking (Semester) - Form");
    QCOMPARE(child<QSpinBox>(r.get(), "spnTop")->value(), 10);
    QVERIFY(child<QCheckBox>(r.get(), "chkCalc")->isChecked());
    QVERIFY(child<QCheckBox>(r.get(), "chkGrade")->isChecked());
    QCOMPARE(child<QComboBox>(r.get(), "cboOrderBy")->currentText(), "Class Rank");
    auto m = open("repMonTop");
    // The default differs by window: grades are on for the semester list and off for the monthly
    // one.
    QVERIFY(!child<QCheckBox>(m.get(), "chkGrade")->isChecked());
    QCOMPARE(m->ReportKey, "Top Ranking (Monthly) - Listing");
  }

  // Each step first repairs the field the step before had blanked, so the next message can only
  // come from the next check.
  void messages() {
    auto r = open("repMonTop");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->errors.last(), "Starting Class Cannot Be Blank !");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToCode")->SetCode("");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->errors.last(), "Ending Student ID Cannot Be Blank !");
    // ZZZ sorts after the S codes, so the empty result that follows is due to class 1A and not to
    // the student range.
    child<TCodeCombo>(r.get(), "cboToCode")->SetCode("ZZZ");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("1A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("1A");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->others.last(), "No record to print !");
  }

  // A pupil left out of the ranking of the test or period (highest marks, no position) is in no
  // top list: Top 2 lists the two placed first, not him besides.
  void excludedPupilNotListed_data() {
    QTest::addColumn<QString>("form");
    QTest::newRow("monthly") << "repMonTop";
    QTest::newRow("semester") << "repSemTop";
  }
  void excludedPupilNotListed() {
    QFETCH(QString, form);
    s_.Student("S4", "4A", 4);
    s_.Mark("4A", "S4", "BM", 1, 95);
    // SeqNo and Mark are filled but no position is given. A positive total with a null position
    // normally passes the top filter (see "null rank" in tst_TopRankData), so S4 would be listed
    // if nothing else kept him out.
    for (const char* table : {"StuTsRnk1", "StuRank1"})
      s_.exec(QStringLiteral("INSERT INTO %1 (StuID, Standard, Class, SeqNo, Mark) VALUES ('S4', '4', '4A', 4, 95)").arg(QLatin1String(table)));
    // Semester 1 and test 1 are both flagged in the one row, so it covers the semester and the
    // monthly form alike.
    s_.exec("INSERT INTO OmitRnk (StuID, SmesYear, SmesNo1, SmesNo2, SmesNo3, TestNo1, TestNo2, TestNo3, TestNo4, TestNo5, TestNo6) "
            "VALUES ('S4', 2026, 1, 0, 0, 1, 0, 0, 0, 0, 0)");
    // This test runs once for each form, so S4 must be gone before the second run inserts him
    // again. The guard is declared before the window and therefore fires after the window is
    // destroyed, also when a check fails.
    const auto drop = qScopeGuard([this] {
      for (const char* sql : {"DELETE FROM OmitRnk", "DELETE FROM StuTsRnk1 WHERE StuID = 'S4'", "DELETE FROM StuRank1 WHERE StuID = 'S4'",
                              "DELETE FROM MarkShD WHERE StuID = 'S4'", "DELETE FROM Student WHERE Code = 'S4'"})
        s_.exec(QLatin1String(sql));
    });
    auto r = open(form);
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToCode")->SetCode("ZZZ");
    child<QSpinBox>(r.get(), "spnTop")->setValue(2);
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    QStringList listed;
    for (r->Master()->First(); !r->Master()->Eof(); r->Master()->Next()) listed << r->Master()->FieldByName("CODE").AsString();
    // S4's 95 beats S1's 85, so his absence cannot come from a low mark; the two places go to
    // positions 1 and 2.
    QCOMPARE(listed, (QStringList{"S1", "S2"}));
  }

  // Every type of both windows renders to PDF; Top 2 leaves out the third student.
  void layoutsToPdf_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("type");
    QTest::newRow("monthly listing") << "repMonTop" << 0;
    QTest::newRow("monthly form") << "repMonTop" << 1;
    QTest::newRow("semester listing") << "repSemTop" << 0;
    QTest::newRow("semester form") << "repSemTop" << 1;
  }
  void layoutsToPdf() {
    QFETCH(QString, form);
    QFETCH(int, type);
    auto r = open(form);
    child<QComboBox>(r.get(), "cboRepType")->setCurrentIndex(type);
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4A");
    child<QSpinBox>(r.get(), "spnTop")->setValue(2);
    QVERIFY(r->ppReport.TemplateName.startsWith(u"*Top Ranking"));
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    // Positions 1 and 2 are within Top 2, while S3 at position 3 is beyond it.
    QCOMPARE(r->Master()->RecordCount(), 2);
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*r, dir.filePath("top.pdf"));
    for (const QString& s : {QStringLiteral("Pelajar S1"), QStringLiteral("Pelajar S2"), QStringLiteral("TOP RANKING")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    QVERIFY(!text.contains("Pelajar S3"));
    // Totals print as the report card prints them: a whole total without decimals (85, not 85.00).
    QVERIFY2(!text.contains(QStringLiteral("85.00")) && !text.contains(QStringLiteral("70.00")), qPrintable(text));
    // Only the form type prints the "Total :" label. The blank after the figure matters: it rules
    // out 85.0 as well as 85.00.
    if (type == 1)
      QVERIFY2(text.contains(QStringLiteral("Total : 85 ")) && text.contains(QStringLiteral("Total : 70 ")), qPrintable(text));
  }

  // The semester list prints each pupil's height and weight of the period in both types; the
  // monthly listing prints the whole grade string, the F count too.
  void heightWeightAndGrades_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("wanted");
    // Heights and weights keep one decimal, so S2's stored 128 is expected as 128.0, unlike
    // totals, which drop a zero fraction.
    QTest::newRow("semester listing") << "repSemTop" << 0 << QStringList{"Height", "Weight", "132.5", "30.8", "128.0", "27.4"};
    QTest::newRow("semester form") << "repSemTop" << 1
                                   << QStringList{"Height : 132.5 cm", "Weight : 30.8 kg", "Height : 128.0 cm", "Weight : 27.4 kg"};
    // One paper in each of the six grades; a string cut short in its column would lose the closing
    // 1F.
    QTest::newRow("monthly listing") << "repMonTop" << 0 << QStringList{"1A1B1C1D1E1F"};
  }
  void heightWeightAndGrades() {
    QFETCH(QString, form);
    QFETCH(int, type);
    QFETCH(QStringList, wanted);
    s_.exec("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('4A', 2026, 1, 1, 'S1', 132.5, 30.8)");
    s_.exec("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('4A', 2026, 1, 2, 'S2', 128, 27.4)");
    // S1 graded in every band of six papers: A, B, C, D, E and F.
    s_.exec("UPDATE GradeTbl SET MarkFrom = 20 WHERE Standard = '4' AND Grade = 'D'");
    // Raising D to start at 20 has freed the marks 0 to 19, which E (10 to 19) and F (0 to 9) now
    // share without overlap.
    s_.exec("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', 'E', 10, 19)");
    s_.exec("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', 'F', 0, 9)");
    // Together with the seeded BM mark of 85 (A) these give B for 65, C for 45, D for 30, E for 15
    // and F for 5.
    const struct {
      const char* subject;
      double mark;
    } papers[] = {{"BI", 65}, {"MT", 45}, {"SN", 30}, {"PJ", 15}, {"PM", 5}};
    for (const auto& p : papers) {
      s_.Subject("4", QLatin1String(p.subject), "M", 1, 1);
      s_.Mark("4A", "S1", QLatin1String(p.subject), 1, p.mark);
    }
    // The deletes by Subject <> 'BM' rely on BM being the only subject initTestCase sets up; a
    // further seeded subject would be wiped here and be missing from later tests.
    auto restore = qScopeGuard([this] {
      s_.exec("DELETE FROM StuGrowD");
      s_.exec("DELETE FROM MarkShD WHERE Subject <> 'BM'");
      s_.exec("DELETE FROM StdSubj WHERE Subject <> 'BM'");
      s_.exec("DELETE FROM GradeTbl WHERE Standard = '4' AND Grade IN ('E', 'F')");
      s_.exec("UPDATE GradeTbl SET MarkFrom = 0 WHERE Standard = '4' AND Grade = 'D'");
    });
    auto r = open(form);
    child<QComboBox>(r.get(), "cboRepType")->setCurrentIndex(type);
    // Top is left at its default of 10, so all three pupils are within it; only S1 and S2 have
    // growth rows.
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4A");
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*r, dir.filePath("top.pdf"));
    for (const QString& s : wanted) QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    qv::report::RenderedReport out;
    // A second rendering, this time into pages in memory, because PrintingFaults examines those
    // and not the PDF text.
    QVERIFY(r->ppReport.Render(out));
    const QStringList faults = qvtest::PrintingFaults(out);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }
};

QV_REGISTER_TEST(tst_TopRankWindows)
#include "tst_TopRankWindows.moc"
