// The figures around the marks on the school of a first term (FirstTermSchool: Pass Level Mark 40,
// no Pass Grade, marks 45 to 100, one absent pupil, the register of two days, 4B not yet marked),
// each checked against the value worked out by hand: the pass and fail counts of the monthly and
// semester result sheets and of the analyses by grade, the pass categories, grade counts and GPI
// of a standard without examination subjects; the attendance of the report card up to the work
// date, by the register where every day needs one, and said missing without semester dates; the
// card's co-curricular line, test headings and positions; the sheets' headings, title and the
// chart's count axis.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <optional>

#include "framework/CodeCombo.h"
#include "framework/RbRepIO.h"
#include "framework/kvRBRep.h"
#include "results/ChartFrm.h"
#include "results/ResultsForms.h"
#include "results/kdMonResult.h"
#include "results/kdRepCrd.h"
#include "results/kdSemResult.h"
#include "results/MarkGradeData.h"
#include "results/RepCrdData.h"
#include "results/ResultGradeData.h"
#include "results/ResultSheetData.h"
#include "platform/data/Dataset.h"
#include "tests/results/ResultSchool.h"  // LineValue
#include "tests/support/Clerk.h"
#include "tests/support/FirstTermSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

using qvtest::LineValue;

namespace {
QVariantHash Row(const QList<QVariantHash>& rows, const QString& code) {
  for (const QVariantHash& r : rows)
    if (r.value("CODE").toString() == code) return r;
  return {};
}
QVariantHash Summary(const QList<QVariantHash>& rows, const QString& cls) {
  for (const QVariantHash& r : rows)
    if (r.value("CLASS").toString() == cls) return r;
  return {};
}
TStudentSelection Standard4() {
  TStudentSelection sel;
  sel.ToCode = QStringLiteral("ZZZZZZZZZZ");
  sel.FromClass = QStringLiteral("4A");
  sel.ToClass = QStringLiteral("4B");
  sel.NotGraduated = true;
  return sel;
}
}  // namespace

class tst_FirstTermFigures : public QObject {
  Q_OBJECT
  qvtest::FirstTermSchool s_;

  TSheetBuild sheet(TSheetOptions::Kind kind, bool recalc = true) {
    TSheetOptions o;
    o.Sheet = kind;
    o.Test = 1;
    o.Period = 1;
    o.Year = 2026;
    o.Recalc = recalc;
    o.WorkDate = qvtest::FirstTermSchool::WorkDate();
    return BuildResultSheet(s_.db(), Standard4(), o, {});
  }
  TRepCrdBuild cards(int period) {
    TRepCrdOptions o;
    o.Year = 2026;
    o.Period = period;
    o.WorkDate = qvtest::FirstTermSchool::WorkDate();
    return BuildReportCards(s_.db(), Standard4(), o, {});
  }

 private Q_SLOTS:
  void cleanup() { s_.school.reset(); }

  // Marks of 45 to 100 against Pass Level Mark 40: every marked pupil passes every subject, on the
  // monthly and on the semester sheet; A6, absent, is graded in none.
  void resultSheetsCountPassesByThePassLevel_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("monthly") << int(TSheetOptions::Monthly);
    QTest::newRow("semester") << int(TSheetOptions::PeriodSheet);
  }
  void resultSheetsCountPassesByThePassLevel() {
    QFETCH(int, kind);
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    const TSheetBuild b = sheet(TSheetOptions::Kind(kind));
    const QVariantHash sum = Summary(b.Summary, "4A");
    const QString lines = sum.value("SubjStr").toString();
    for (const char* subject : {"BM", "BI", "MT"}) {
      const QString s = QLatin1String(subject);
      QCOMPARE(LineValue(lines, s + "_T"), "5");
      QCOMPARE(LineValue(lines, s + "_P"), "5");
      QCOMPARE(LineValue(lines, s + "_FAIL"), "0");
      QCOMPARE(LineValue(lines, s + "_PP"), "100");
      QCOMPARE(LineValue(lines, s + "_FAILP"), "0");
    }
    // BM: 45, 50, 55 C, 80 and 100 A.
    QCOMPARE(LineValue(lines, "BM_A"), "2");
    QCOMPARE(LineValue(lines, "BM_C"), "3");
    // Pass categories over the subjects counted in the totals: five passed all, A6 ungraded.
    QCOMPARE(sum.value("TotStu").toInt(), 6);
    QCOMPARE(sum.value("PassAll").toInt(), 5);
    QCOMPARE(sum.value("PassFail").toInt(), 0);
    QCOMPARE(sum.value("FailAll").toInt(), 0);
    QCOMPARE(sum.value("PassAllP").toDouble(), 83.33);
    // A1: 45 C, 60 B, 100 A; A4: 80, 75, 95 = 2 A and 1 B.
    const QVariantHash a1 = Row(b.Rows, "A1");
    QCOMPARE(a1.value("AGrade").toInt(), 1);
    QCOMPARE(a1.value("BGrade").toInt(), 1);
    QCOMPARE(a1.value("CGrade").toInt(), 1);
    QCOMPARE(a1.value("GPI").toDouble(), 2.0);
    QCOMPARE(a1.value("PassAll").toInt(), 1);
    QCOMPARE(Row(b.Rows, "A4").value("GPI").toDouble(), 1.3333);
    QVERIFY(!Row(b.Rows, "A6").contains("GPI"));
  }

  // Stored results keep a failing mark starred: "*35" fails, "45" passes, by the pass level.
  void storedMarksPassByThePassLevel() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    for (const auto& [stu, mark, grade] : {std::tuple{"A1", "45", "C"}, std::tuple{"A2", "*35", "D"}})
      s_.exec("INSERT INTO Marksheet (StuID, Subject, SmesYear, T1M, T1G) VALUES (?, 'BM', 2026, ?, ?)",
              {QLatin1String(stu), QLatin1String(mark), QLatin1String(grade)});
    const TSheetBuild b = sheet(TSheetOptions::Monthly, false);
    const QString lines = Summary(b.Summary, "4A").value("SubjStr").toString();
    QCOMPARE(LineValue(lines, "BM_T"), "2");
    QCOMPARE(LineValue(lines, "BM_P"), "1");
    QCOMPARE(LineValue(lines, "BM_FAIL"), "1");
  }

  // The semester analysis by grade and the mark analysis by grade count the same five passes.
  void analysesByGradeCountPassesByThePassLevel() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    TResultGradeData semester(&s_.db());
    TResultGradeCriteria c;
    c.FromClass = "4A";
    c.ToClass = "4A";
    c.FromSubj = "BI";
    c.ToSubj = "MT";
    c.Year = 2026;
    c.Period = 0;
    QVERIFY(semester.Build(c));
    MemDataset& g = *semester.Master();
    int rows = 0;
    for (g.First(); !g.Eof(); g.Next()) {
      if (g.FieldValue("Subject").toString().isEmpty()) continue;
      ++rows;
      QCOMPARE(g.FieldValue("Pass").toInt(), 5);
      QCOMPARE(g.FieldValue("Fail").toInt(), 0);
      QCOMPARE(g.FieldValue("Total").toInt(), 5);
    }
    QVERIFY(rows >= 2);

    TMarkGradeData marks(s_.main());
    TMarkGradeCriteria m;
    m.FromClass = "4A";
    m.ToClass = "4A";
    m.FromSubj = "BI";
    m.ToSubj = "MT";
    m.FromTest = 1;
    m.ToTest = 1;
    m.Year = 2026;
    marks.Build(m);
    MemDataset& t = *marks.Master();
    QCOMPARE(t.RecordCount(), 3);
    for (t.First(); !t.Eof(); t.Next()) {
      QCOMPARE(t.FieldValue("Pass").toInt(), 5);
      QCOMPARE(t.FieldValue("Fail").toInt(), 0);
    }
  }

  // Semester 2 runs from 15 June to 31 December; the work date is 16 December. School days: 15
  // June to 16 December (185 days) less the weekends of 5, 6, 12 and 13 December = 181; A6 was
  // absent on the two register days. Semester 1 (5 January to 29 May): 145 days.
  void cardAttendanceCountsUpToTheWorkDate() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    const TRepCrdBuild b = cards(2);
    QCOMPARE(Row(b.Rows, "A1").value("HADIR_S1").toString(), "145/145");
    QCOMPARE(Row(b.Rows, "A1").value("HADIR_S2").toString(), "181/181");
    QCOMPARE(Row(b.Rows, "A6").value("HADIR_S2").toString(), "179/181");
    QCOMPARE(Row(b.Rows, "A6").value("HADIR_S3").toString(), "324/326");
    QCOMPARE(Row(b.Rows, "A6").value("TDKHADIR_S2").toInt(), 2);
    QVERIFY(b.UndatedSemesters.isEmpty());
    // The semester sheet of semester 2 and the stored results count the same days.
    TSheetOptions o;
    o.Sheet = TSheetOptions::PeriodSheet;
    o.Period = 2;
    o.Year = 2026;
    o.WorkDate = qvtest::FirstTermSchool::WorkDate();
    const TSheetBuild sheet = BuildResultSheet(s_.db(), Standard4(), o, {});
    QCOMPARE(Row(sheet.Rows, "A6").value("HADIR").toString(), "179/181");
  }

  // Where every day needs its register, the two register days are the school days.
  void cardAttendanceByTheRegisterWhereItIsNeeded() {
    QVERIFY2(s_.Create(true, 1), qPrintable(qvtest::FbTestDb::SkipReason()));
    const TRepCrdBuild b = cards(2);
    QCOMPARE(Row(b.Rows, "A1").value("HADIR_S2").toString(), "2/2");
    QCOMPARE(Row(b.Rows, "A6").value("HADIR_S2").toString(), "0/2");
    QCOMPARE(Row(b.Rows, "B1").value("HADIR_S2").toString(), "0/0");
  }

  // Without semester dates no figure is printed and the build says which semesters lack them.
  void cardAttendanceSaysMissingSemesterDates() {
    QVERIFY2(s_.Create(false), qPrintable(qvtest::FbTestDb::SkipReason()));
    const TRepCrdBuild b = cards(2);
    for (const char* f : {"HADIR_S1", "HADIR_S2", "HADIR_S3", "TDKHADIR_S1", "TDKHADIR_S2"})
      QVERIFY2(!Row(b.Rows, "A1").contains(QLatin1String(f)), f);
    QCOMPARE(b.UndatedSemesters, (QList<int>{1, 2}));
    const TSheetBuild m = sheet(TSheetOptions::Monthly);
    QVERIFY(!Row(m.Rows, "A1").contains("HADIR"));
    QCOMPARE(m.UndatedSemesters, QList<int>{1});
  }

  // No co-curricular record: nothing but a dash, no grade. Two tests defined: no third heading.
  // Test 2 is unmarked: no position; 4B has no marks yet: no standard position, the class one.
  void cardExtras() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    const TRepCrdBuild b = cards(1);
    const QVariantHash a4 = Row(b.Rows, "A4");
    QCOMPARE(a4.value("CcText").toString(), "-");
    QCOMPARE(a4.value("CcTotal").toString(), "-");
    for (const char* f : {"Grade", "Grade_U", "Mark_U", "Mark_T"}) QVERIFY2(!a4.contains(QLatin1String(f)), f);
    QCOMPARE(a4.value("TestDesc1").toString(), "Ujian 1");
    QCOMPARE(a4.value("TestDesc2").toString(), "Test 2");
    QVERIFY(!a4.contains("TestDesc3"));
    QCOMPARE(a4.value("CLSRNK_T1").toString(), "1/5");
    QVERIFY(!a4.contains("CLSRNK_T2"));
    QVERIFY(!a4.contains("STDRNK_T1"));
    QVERIFY(!Row(b.Rows, "A6").contains("CLSRNK_T1"));
    // Once 4B is ranked too, the standard position counts both classes.
    s_.exec("INSERT INTO StuTsRnk1 (StuID, Standard, Class, SeqNo, Mark, ClsRank, StdRank) VALUES ('B1', '4', '4B', 0, 90, 1, 1)");
    s_.exec("UPDATE StuTsRnk1 SET StdRank = StdRank + 1 WHERE Class = '4A'");
    QCOMPARE(Row(cards(1).Rows, "A4").value("STDRNK_T1").toString(), "2/6");
  }

  // A pupil with a co-curricular group and marks gets his line and grade.
  void cardCoCurricularLineWithMarks() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    s_.exec("UPDATE Student SET ExBonus = 2 WHERE Code = 'A1'");
    s_.exec("INSERT INTO ExClass (Code, Description) VALUES ('PKR', 'Pengakap')");
    s_.exec("UPDATE Student SET EXC1 = 'PKR' WHERE Code = 'A1'");
    const QVariantHash a1 = Row(cards(1).Rows, "A1");
    QVERIFY(a1.value("CcText").toString() != "-");
    QVERIFY(a1.value("CcText").toString().startsWith("Pengakap "));
    QVERIFY(a1.contains("Grade"));
    QVERIFY(a1.value("CcTotal").toString().contains("bonus 2"));
  }

  // Counts are whole numbers: a count axis has whole-number gridlines only.
  void countAxisHasWholeNumberTicks_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("max");
    QTest::newRow("two") << 2 << 1 << 3;
    QTest::newRow("five") << 5 << 1 << 6;
    QTest::newRow("twelve") << 12 << 2 << 14;
    QTest::newRow("forty") << 40 << 5 << 45;
    QTest::newRow("none") << 0 << 1 << 1;
  }
  void countAxisHasWholeNumberTicks() {
    QFETCH(int, top);
    QFETCH(int, step);
    QFETCH(int, max);
    QValueAxis axis;
    SetCountAxis(axis, top);
    QCOMPARE(axis.tickType(), QValueAxis::TicksDynamic);
    QCOMPARE(axis.tickInterval(), double(step));
    QCOMPARE(axis.tickAnchor(), 0.0);
    QCOMPARE(axis.min(), 0.0);
    QCOMPARE(axis.max(), double(max));
    QVERIFY(axis.max() / axis.tickInterval() <= 10);
  }
};

QV_REGISTER_TEST(tst_FirstTermFigures)

// The same school printed through the windows and their factory layouts, rendered to PDF (kept in
// $QV_PDF_DIR when it is set, to be looked at).
class tst_FirstTermReports : public QObject {
  Q_OBJECT
  qvtest::FirstTermSchool s_;
  std::optional<QTemporaryDir> tmp_;
  TdmMain& main() { return s_.main(); }
  QString pdf(const QString& name) {
    const QString keep = qEnvironmentVariable("QV_PDF_DIR");
    return keep.isEmpty() ? tmp_->filePath(name) : QDir(keep).filePath(name);
  }
  template <class W>
  static W* child(QObject* w, const char* name) {
    return w->findChild<W*>(QLatin1String(name));
  }
  bool school(bool semesterDates = true) {
    if (!s_.Create(semesterDates, 0, qvtest::School::RecordMessages)) return false;
    SeedReportLayouts(s_.db(), QString());
    return true;
  }

 private Q_SLOTS:
  void initTestCase() { RegisterResultsForms(); }
  void init() { tmp_.emplace(); }
  void cleanup() {
    s_.school.reset();
    tmp_.reset();
  }

  // The semester 1 card of A4: two test columns, the attendance to the work date, a dash for the
  // co-curriculum, no standard position while 4B is unranked.
  void card() {
    QVERIFY2(school(), qPrintable(qvtest::FbTestDb::SkipReason()));
    auto r = qvtest::OpenForm<TrepRepCrd>(main(), "repRepCrd");
    QVERIFY(r);
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4A");
    QVERIFY2(r->PrepareData(), qPrintable(s_.school->msgs->Texts.join(u';')));
    QVERIFY(s_.school->msgs->Texts.isEmpty());
    const QString text = qvtest::RenderToPdf(*r, pdf("card.pdf"));
    for (const QString& s : {QStringLiteral("Ujian 1"), QStringLiteral("Test 2"), QStringLiteral("Attendance : Semester 1 145/145"),
                             QStringLiteral("Co-curriculum : -"), QStringLiteral("Co-curricular mark : -")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    for (const QString& s : {QStringLiteral("Test 3"), QStringLiteral("0/0"), QStringLiteral("(F)"), QStringLiteral("(D)")})
      QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" found in:\n") + text));
    QCOMPARE(qvtest::OverlappingTexts(*r), QStringList());
  }

  // Without semester dates the card says so before it prints, and prints no attendance figure.
  void cardWithoutSemesterDates() {
    QVERIFY2(school(false), qPrintable(qvtest::FbTestDb::SkipReason()));
    auto r = qvtest::OpenForm<TrepRepCrd>(main(), "repRepCrd");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4A");
    QVERIFY(r->PrepareData());
    QCOMPARE(s_.school->msgs->others, QStringList{"Semester 1 has no dates in the System Settings ! Its attendance is not printed."});
    const QString text = qvtest::RenderToPdf(*r, pdf("card-undated.pdf"));
    QVERIFY2(!text.contains("0/0"), qPrintable(text));
  }

  // Both sheets: the headings clear of the class line, the pass counts, the semester's title.
  void sheets_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::newRow("monthly") << "repMonResult" << "";
    QTest::newRow("semester") << "repSemResult" << "RESULT SHEET - SEMESTER 1 2026";
  }
  void sheets() {
    QFETCH(QString, form);
    QFETCH(QString, title);
    QVERIFY2(school(), qPrintable(qvtest::FbTestDb::SkipReason()));
    auto r = qvtest::OpenForm<TrepResultSheet>(main(), form);
    QVERIFY(r);
    QVERIFY2(r->PrepareData(), qPrintable(s_.school->msgs->Texts.join(u';')));
    const QString text = qvtest::RenderToPdf(*r, pdf(form + QStringLiteral(".pdf")));
    QStringList want{QStringLiteral("passed all 5"), QStringLiteral("passed some 0"), QStringLiteral("failed all 0"),
                     QStringLiteral("passed 5 (100%), failed 0 (0%)"), QStringLiteral("1A1B1C")};
    if (!title.isEmpty()) want << title;
    for (const QString& s : want) QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    QVERIFY2(!text.contains("0/0"), qPrintable(text));
    QCOMPARE(qvtest::OverlappingTexts(*r), QStringList());
  }

  // A report window printed to a PDF file as the clerk prints it: Print with "Print to file".
  std::unique_ptr<TrepRbRep> printedToFile(const QString& form) {
    auto r = qvtest::OpenForm<TrepRbRep>(main(), form);
    if (!r) return r;
    r->show();
    r->chkPrnToFile->setChecked(true);
    r->SaveDialogHook = [file = pdf(form + QStringLiteral(".pdf"))](QString& name, int& type) {
      name = file;
      type = int(TrepRbRep::SaveFileTypes().indexOf(QStringLiteral("Portable Document Format (*.pdf)")));
      return true;
    };
    if (!qvtest::clerk::Click(r->btnPrint)) return nullptr;
    return r;
  }

  // Mark Analyse By Grade: the boys' and the girls' counts on lines of their own, "L" and "P" (not
  // "L/P" over the boys alone), before the line of both.
  void markGradeHeadings() {
    QVERIFY2(school(), qPrintable(qvtest::FbTestDb::SkipReason()));
    auto r = printedToFile(QStringLiteral("repMarkGrade"));
    QVERIFY(r);
    QVERIFY2(s_.school->msgs->Texts.isEmpty(), qPrintable(s_.school->msgs->Texts.join(u';')));
    const QString text = qvtest::RenderToPdf(*r, pdf(QStringLiteral("markgrade-check.pdf")));
    QVERIFY2(text.contains(QStringLiteral("Sex n % n % n % n % n % n % n % n % Total Stu.")), qPrintable(text));
    const QStringList lines = text.split(u'\n');
    const qsizetype girls = lines.indexOf(QRegularExpression(QStringLiteral("^P( \\d+){9}$")));
    QVERIFY2(girls > 0 && lines[girls - 1].contains(QRegularExpression(QStringLiteral(" L( \\d+){10}$"))), qPrintable(text));
    QVERIFY2(lines.value(girls + 1).startsWith(QStringLiteral("Total ")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("L/P")), qPrintable(text));
  }

  // The analyses by class and subject and the semester analysis by grade: the headings "Std",
  // "Class" and "Subject" each in its own place, not run together as "ClassSubject".
  void analysisHeadings_data() {
    QTest::addColumn<QString>("form");
    for (const char* f : {"repMarkClass", "repMarkClassStd", "repMarkClassSch", "repMarkSubject", "repMarkSubjStd", "repResultGrade"})
      QTest::newRow(f) << QString::fromLatin1(f);
  }
  void analysisHeadings() {
    QFETCH(QString, form);
    QVERIFY2(school(), qPrintable(qvtest::FbTestDb::SkipReason()));
    auto r = printedToFile(form);
    QVERIFY(r);
    QVERIFY2(s_.school->msgs->Texts.isEmpty(), qPrintable(s_.school->msgs->Texts.join(u';')));
    const QStringList over = qvtest::OverflowingTexts(*r) + qvtest::OverlappingTexts(*r);
    QVERIFY2(over.isEmpty(), qPrintable(over.join(u'\n')));
  }
};

QV_REGISTER_TEST(tst_FirstTermReports)
#include "tst_FirstTermFigures.moc"
