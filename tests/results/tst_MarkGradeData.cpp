// The data of Mark Analyse By Grade on a real school: per mark sheet the grades of current
// students in total and by sex, passes by PassGrd, percentages; absent marks, TP levels outside
// 1..6, lower-case or blank letters and students who quit counted nowhere; a sex other than M/F
// counted in the totals only; subjects not set up or left out of the analyses skipped; a standard
// without result settings stopping the analysis and named; the five orders and the picked set.
#include <QTest>

#include "platform/core/Errors.h"
#include "results/MarkGradeData.h"
#include "tests/results/AnalysisFixture.h"
#include "tests/support/TestRegistry.h"

namespace {
// Reads the row the cursor is on, so a test must place it first, with Find or through a single-row
// result. A null field also comes back as 0 here, so a test that has to tell null from zero asks
// isNull() on the field itself.
int N(Dataset& ds, const char* f) { return ds.FieldValue(QString::fromLatin1(f)).toInt(); }
double F(Dataset& ds, const char* f) { return ds.FieldValue(QString::fromLatin1(f)).toDouble(); }
// Leaves the cursor on the first row with this class and subject for N and F to read. Test number
// and year are not compared, so the key is unique only while the result holds one test. Without a
// match the cursor ends at Eof, which is why the calls sit inside QVERIFY.
bool Find(Dataset& ds, const QString& cls, const QString& subject) {
  for (ds.First(); !ds.Eof(); ds.Next())
    if (ds.FieldValue(QStringLiteral("Class")).toString() == cls && ds.FieldValue(QStringLiteral("Subject")).toString() == subject)
      return true;
  return false;
}
}  // namespace

// Each test builds its own school, and the expected figures are worked out by hand from the lines
// in Setup. Changing a mark, a sex or a quit date there shifts counts, sums and percentages in
// several tests at once.
class tst_MarkGradeData : public QObject {
  Q_OBJECT

  static void Setup(resultstest::AnalysisSchool& s) {
    s.ResultDef(QStringLiteral("1"), QStringLiteral("ABC"));
    // Lower bounds of grades A to E. 80 is still an A, 79.5 is not rounded up and stays a B, 40 is
    // the lowest D and 0 falls to E.
    s.Bands(QStringLiteral("GradeTbl"), QStringLiteral("1"), {80, 65, 50, 40, 0});
    // The last argument is the subject's order number. PS has 1 and BM 2, while the 0 of PJ means
    // no order and sorts after both.
    s.Subject(QStringLiteral("BM"), QStringLiteral("Bahasa"), 2);
    s.Subject(QStringLiteral("PJ"), QStringLiteral("Pendidikan"), 0);
    s.Subject(QStringLiteral("PS"), QStringLiteral("Pendidikan Seni"), 1);
    s.Subject(QStringLiteral("XX"), QStringLiteral("Left out"), 3);
    // MT gets a Subject row, a sheet and a mark but no StdSubj row, so it must not appear in the
    // result.
    s.Subject(QStringLiteral("MT"), QStringLiteral("Not set up"), 4);
    // The last letter picks how a line is graded: M by its mark against the bands, T by a level
    // from 1 to 6, G by the letter stored on the line. The trailing 1 on XX leaves that subject
    // out of the analysis.
    s.StdSubj(QStringLiteral("1"), QStringLiteral("BM"), QStringLiteral("M"));
    s.StdSubj(QStringLiteral("1"), QStringLiteral("PJ"), QStringLiteral("T"));
    s.StdSubj(QStringLiteral("1"), QStringLiteral("PS"), QStringLiteral("G"));
    s.StdSubj(QStringLiteral("1"), QStringLiteral("XX"), QStringLiteral("M"), 1);
    // Standard 2 has a subject and a sheet but no ResultDef, which makes it the standard the
    // analysis stops at.
    s.StdSubj(QStringLiteral("2"), QStringLiteral("BM"), QStringLiteral("M"));
    s.Exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName, Sex) VALUES ('T1', 'Cikgu Ali', 'Ali', 'M')"));
    s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassPos) VALUES ('1A', 'Satu A', 'T1', 1)"));
    // Only BM has a subject teacher. PS and PJ therefore have a blank one, which the teacher order
    // in orders() relies on.
    s.Exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('1A', 'BM', 'T1')"));
    s.Exec(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc) VALUES ('1', 1, 'Ujian 1')"));
    s.Student(QStringLiteral("S1"), QStringLiteral("1A"), QStringLiteral("M"));
    s.Student(QStringLiteral("S2"), QStringLiteral("1A"), QStringLiteral("F"));
    s.Student(QStringLiteral("S3"), QStringLiteral("1A"), QStringLiteral("X"));
    s.Student(QStringLiteral("S4"), QStringLiteral("1A"), QStringLiteral("F"), QDate(2026, 3, 1));
    s.Student(QStringLiteral("S5"), QStringLiteral("1A"), QStringLiteral("M"));
    for (const char* subj : {"BM", "PJ", "PS", "XX", "MT"}) s.Sheet(QStringLiteral("1A"), QString::fromLatin1(subj), 2026, 1);
    s.Sheet(QStringLiteral("2A"), QStringLiteral("BM"), 2026, 1);
    const QString bm = QStringLiteral("BM");
    s.Line(QStringLiteral("1A"), bm, 2026, 1, 1, QStringLiteral("S1"), 80);
    s.Line(QStringLiteral("1A"), bm, 2026, 1, 2, QStringLiteral("S2"), 79.5);
    s.Line(QStringLiteral("1A"), bm, 2026, 1, 3, QStringLiteral("S3"), 40);
    s.Line(QStringLiteral("1A"), bm, 2026, 1, 4, QStringLiteral("S4"), 90);  // quit
    s.Line(QStringLiteral("1A"), bm, 2026, 1, 5, QStringLiteral("S5"), -1);  // absent
    s.Line(QStringLiteral("1A"), bm, 2026, 1, 6, QStringLiteral("S9"), 0);   // no student row
    const QString pj = QStringLiteral("PJ");
    s.Line(QStringLiteral("1A"), pj, 2026, 1, 1, QStringLiteral("S1"), 6);
    s.Line(QStringLiteral("1A"), pj, 2026, 1, 2, QStringLiteral("S2"), 3);
    s.Line(QStringLiteral("1A"), pj, 2026, 1, 3, QStringLiteral("S3"), 9);  // not a level
    const QString ps = QStringLiteral("PS");
    // The mark of 0 plays no part for a letter subject; only the last argument decides the grade.
    s.Line(QStringLiteral("1A"), ps, 2026, 1, 1, QStringLiteral("S1"), 0, QStringLiteral("A"));
    s.Line(QStringLiteral("1A"), ps, 2026, 1, 2, QStringLiteral("S2"), 0, QStringLiteral("a"));
    s.Line(QStringLiteral("1A"), ps, 2026, 1, 3, QStringLiteral("S3"), 0, QString());
    s.Line(QStringLiteral("1A"), ps, 2026, 1, 5, QStringLiteral("S5"), 0, QStringLiteral("F"));
    s.Line(QStringLiteral("1A"), QStringLiteral("XX"), 2026, 1, 1, QStringLiteral("S1"), 90);
    s.Line(QStringLiteral("1A"), QStringLiteral("MT"), 2026, 1, 1, QStringLiteral("S1"), 90);
    s.Line(QStringLiteral("2A"), bm, 2026, 1, 1, QStringLiteral("S1"), 90);
  }
  // Covers the classes, subjects and year of Setup and leaves the tests, the order and the picked
  // set at their defaults. Tests change single fields of the copy they get.
  static TMarkGradeCriteria All() {
    TMarkGradeCriteria c;
    c.FromClass = QStringLiteral("1A");
    c.ToClass = QStringLiteral("6Z");
    c.FromSubj = QStringLiteral("A");
    c.ToSubj = QStringLiteral("ZZ");
    c.Year = 2026;
    return c;
  }

 private Q_SLOTS:
  void countsPerSheet() {
    QV_ANALYSIS_SCHOOL(s, "markgrade.fdb");
    Setup(s);
    TMarkGradeData data(*s.main);
    data.Build(All());
    Dataset& g = *data.Master();
    QCOMPARE(resultstest::Column(g, QStringLiteral("Subject")), (QStringList{"PS", "BM", "PJ"}));  // by OrdSeq, none last
    // Stopping at standard 2 does not discard standard 1: its three rows are in the table, and the
    // stop is reported beside them instead of being thrown.
    QCOMPARE(data.StoppedStandard(), QStringLiteral("2"));
    QVERIFY(data.StoppedMessage().contains(QStringLiteral("Standard 2")));

    QVERIFY(Find(g, QStringLiteral("1A"), QStringLiteral("BM")));
    QCOMPARE(N(g, "AGrade"), 1);   // 80
    QCOMPARE(N(g, "BGrade"), 1);   // 79.5
    QCOMPARE(N(g, "DGrade"), 1);   // 40, sex X
    QCOMPARE(N(g, "EGrade"), 1);   // 0, no student row
    QCOMPARE(N(g, "Total"), 4);    // the quit student and the absent mark are not counted
    // S1 is the one boy and S2 the one girl. S3 with sex X and S9 without a Student row make up
    // the rest of the 4, so the two sexes need not add up to Total.
    QCOMPARE(N(g, "TotalM"), 1);
    QCOMPARE(N(g, "TotalF"), 1);
    QCOMPARE(N(g, "AGradeM"), 1);
    QCOMPARE(N(g, "BGradeF"), 1);
    // Marks pass from the pass level 40, whatever the pass grades: 40 (a D) passes, 0 fails.
    QCOMPARE(N(g, "Pass"), 3);
    QCOMPARE(N(g, "Fail"), 1);
    QCOMPARE(N(g, "FailM") + N(g, "FailF"), 0);  // the failure had no M/F sex
    // Percentages are taken of the 4 counted marks: one A gives 25, three passes give 75.
    QCOMPARE(F(g, "APcnt"), 25.0);
    QCOMPARE(F(g, "PassPcnt"), 75.0);
    QCOMPARE(F(g, "FailPcnt"), 25.0);
    // 80 + 79.5 + 40 + 0. The 90 of the student who quit and the -1 of the absent one stay out of
    // the sum.
    QCOMPARE(F(g, "TotalMark"), 199.5);
    QCOMPARE(N(g, "TotStu"), 4);
    QCOMPARE(N(g, "SubjOrd"), 2);
    // T1 is form teacher of 1A through Class and subject teacher of BM through ClassD, so both
    // fields expect the same name.
    QCOMPARE(g.FieldValue(QStringLiteral("TchName")).toString(), QStringLiteral("Cikgu Ali"));
    QCOMPARE(g.FieldValue(QStringLiteral("SubjTName")).toString(), QStringLiteral("Cikgu Ali"));
    QCOMPARE(g.FieldValue(QStringLiteral("TestDesc")).toString(), QStringLiteral("Ujian 1"));

    QVERIFY(Find(g, QStringLiteral("1A"), QStringLiteral("PJ")));
    QCOMPARE(N(g, "AGrade"), 1);  // level 6
    QCOMPARE(N(g, "DGrade"), 1);  // level 3
    QCOMPARE(N(g, "Total"), 2);   // level 9 counts nowhere
    QCOMPARE(N(g, "Fail"), 0);    // levels pass from the pass level 3, whatever the pass grades
    // A subject without an order number gets 99, which puts PJ behind PS and BM.
    QCOMPARE(N(g, "SubjOrd"), 99);

    QVERIFY(Find(g, QStringLiteral("1A"), QStringLiteral("PS")));
    QCOMPARE(N(g, "AGrade"), 1);
    QCOMPARE(N(g, "FGrade"), 1);
    QCOMPARE(N(g, "Total"), 2);  // "a" and a blank grade count nowhere
    // The F belongs to S5, a boy, and is not among the pass grades ABC.
    QCOMPARE(N(g, "FailM"), 1);
  }

  void sheetWithoutMarksLeavesPercentagesEmpty() {
    QV_ANALYSIS_SCHOOL(s, "markgrade0.fdb");
    Setup(s);
    s.Sheet(QStringLiteral("1A"), QStringLiteral("BM"), 2026, 2);
    TMarkGradeCriteria c = All();
    // Keeps the test 1 sheets out, so the new sheet without lines is the only row.
    c.FromTest = c.ToTest = 2;
    TMarkGradeData data(*s.main);
    data.Build(c);
    QCOMPARE(data.Master()->RecordCount(), 1);
    // With a Total of 0 there is nothing to divide by, so the percentage stays null while the
    // counts read 0.
    QVERIFY(data.Master()->FieldValue(QStringLiteral("APcnt")).isNull());
    QCOMPARE(N(*data.Master(), "Total"), 0);
  }

  void orders_data() {
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("subjects");
    QTest::newRow("Std,Subject,Class,Test#") << 0 << QStringList{"PS", "BM", "PJ"};
    // The blank teacher of PS and PJ sorts before T1 of BM; between those two the subject order
    // decides, 1 before 99.
    QTest::newRow("SubjTch first: none first") << 4 << QStringList{"PS", "PJ", "BM"};
  }
  void orders() {
    QFETCH(int, order);
    QFETCH(QStringList, subjects);
    QV_ANALYSIS_SCHOOL(s, "markgradeord.fdb");
    Setup(s);
    TMarkGradeCriteria c = All();
    c.Order = order;
    TMarkGradeData data(*s.main);
    data.Build(c);
    QCOMPARE(resultstest::Column(*data.Master(), QStringLiteral("Subject")), subjects);
    QCOMPARE(TMarkGradeData::Orders().size(), 5);
  }

  void pickedSubjects() {
    QV_ANALYSIS_SCHOOL(s, "markgradepick.fdb");
    Setup(s);
    TMarkGradeCriteria c = All();
    // Backwards on purpose: with MultiSel set, this range must neither raise the range message nor
    // filter anything.
    c.FromSubj = QStringLiteral("ZZ");  // the range is not looked at
    c.ToSubj = QStringLiteral("A");
    c.MultiSel = true;
    c.Subjects = {QStringLiteral("PJ"), QStringLiteral("PS")};
    TMarkGradeData data(*s.main);
    data.Build(c);
    // The rows follow the subject order, not the order of the pick, which named PJ first.
    QCOMPARE(resultstest::Column(*data.Master(), QStringLiteral("Subject")), (QStringList{"PS", "PJ"}));

    c.Subjects.clear();
    try {
      data.Build(c);
      // QFAIL leaves the test function, so the message is compared only when Build has thrown.
      QFAIL("an empty pick was accepted");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("No Record to print !!!"));
    }
  }

  void rangeFaults_data() {
    QTest::addColumn<QString>("fromSubj");
    QTest::addColumn<QString>("fromClass");
    QTest::addColumn<int>("fromTest");
    QTest::addColumn<QString>("message");
    // Each row spoils one field and keeps the others valid, so only one check can answer. ZZZ
    // sorts after the upper bound ZZ, which inverts the subject range.
    QTest::newRow("subject") << "ZZZ" << "1A" << 1 << "Invalid Range For Subject";
    QTest::newRow("class blank") << "A" << "" << 1 << "Starting Class Cannot Be Blank !";
    QTest::newRow("test") << "A" << "1A" << 7 << "Invalid Range For Test#";
  }
  void rangeFaults() {
    QFETCH(QString, fromSubj);
    QFETCH(QString, fromClass);
    QFETCH(int, fromTest);
    QFETCH(QString, message);
    // Setup is not called: the ranges are refused before any school data is needed.
    QV_ANALYSIS_SCHOOL(s, "markgraderng.fdb");
    TMarkGradeCriteria c = All();
    c.FromSubj = fromSubj;
    c.FromClass = fromClass;
    c.FromTest = fromTest;
    TMarkGradeData data(*s.main);
    try {
      data.Build(c);
      QFAIL("a faulty range was accepted");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), message);
    }
  }
};

QV_REGISTER_TEST(tst_MarkGradeData)
#include "tst_MarkGradeData.moc"
