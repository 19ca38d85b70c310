// The counts of the result charts, without a chart: mark grades per class and over a class range
// (marks by the mark bands, TP levels by the TP bands, grade subjects by their letter's place,
// subjects not set up counted nowhere), UPSR grades per class, range and year, the yearly passes
// from the latest year down, the year range kept within six years, and students per class by
// sex, race and in total. Also the fixed table of UPSR papers.
#include <QTest>

#include "framework/UpsrPapers.h"
#include "results/ChartCounts.h"
#include "tests/results/AnalysisFixture.h"
#include "tests/support/TestRegistry.h"

using namespace chartcounts;

// Checks the counting functions behind the charts by calling them directly on a few rows and
// comparing whole results with hand-worked values. The slots that count build their own database
// and share nothing, so they can run in any order; the paper table and year range slots need none.
// A count result is a label with a list of numbers whose position carries the meaning, so a
// reordered grade, sex or race would fail here even with the right totals. Where a function also
// reports a row count, that is checked apart from the groups, since rows can be read and yet fall
// in no group.
class tst_ChartCounts : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void papers() {
    QCOMPARE(UpsrPapers().size(), 8);
    QStringList fields, captions;
    for (const TUpsrPaper& p : UpsrPapers()) {
      fields << p.Field;
      captions << p.Caption;
      // Compares addresses, not contents: both the code and the caption must lead back to the very
      // entry in the table, so the table has to stay one lasting object rather than a copy made
      // per call.
      QCOMPARE(FindUpsrPaper(p.Code), &p);
      QCOMPARE(FindUpsrPaper(p.Caption), &p);
    }
    QCOMPARE(fields, (QStringList{"UPSRB1", "UPSRB2", "UPSRC1", "UPSRC2", "UPSRE1", "UPSRE", "UPSRM", "UPSRS"}));
    QCOMPARE(captions.first(), QStringLiteral("BM (Penulisan)"));
    QCOMPARE(captions.last(), QStringLiteral("Sains"));
    QVERIFY(FindUpsrPaper(QStringLiteral("UPSRX")) == nullptr);
    QVERIFY(FindUpsrPaper(QStringLiteral("UPSRB2"))->IsBM());
    QVERIFY(!FindUpsrPaper(QStringLiteral("UPSRM"))->IsBM());
  }

  void markGrades() {
    QV_ANALYSIS_SCHOOL(s, "chartmark.fdb");
    // Lower limits, highest band first: 85 and 80 both land in the first band, as a mark equal to
    // the limit belongs to it, and 10 falls to the fourth.
    s.Bands(QStringLiteral("GradeTbl"), QStringLiteral("1"), {80, 60, 40, 0});
    // TP levels go by their own limits: level 3 reaches the second band here, while by the mark
    // bands above it would drop to the fourth.
    s.Bands(QStringLiteral("TPGradeTbl"), QStringLiteral("1"), {5, 3, 1});
    s.StdSubj(QStringLiteral("1"), QStringLiteral("BM"), QStringLiteral("M"));
    s.StdSubj(QStringLiteral("1"), QStringLiteral("TP"), QStringLiteral("T"));
    s.StdSubj(QStringLiteral("1"), QStringLiteral("GR"), QStringLiteral("G"));
    s.Line(QStringLiteral("1A"), QStringLiteral("BM"), 2026, 1, 1, QStringLiteral("S1"), 85);
    s.Line(QStringLiteral("1A"), QStringLiteral("BM"), 2026, 1, 2, QStringLiteral("S2"), 80);
    s.Line(QStringLiteral("1A"), QStringLiteral("BM"), 2026, 1, 3, QStringLiteral("S3"), -1);  // absent
    s.Line(QStringLiteral("1B"), QStringLiteral("BM"), 2026, 1, 1, QStringLiteral("S4"), 10);
    s.Line(QStringLiteral("2A"), QStringLiteral("BM"), 2026, 1, 1, QStringLiteral("S5"), 90);  // standard 2: not set up
    s.Line(QStringLiteral("1A"), QStringLiteral("TP"), 2026, 1, 1, QStringLiteral("S1"), 3);
    s.Line(QStringLiteral("1A"), QStringLiteral("GR"), 2026, 1, 1, QStringLiteral("S1"), 0, QStringLiteral("C"));
    s.Line(QStringLiteral("1A"), QStringLiteral("GR"), 2026, 1, 2, QStringLiteral("S2"), 0, QStringLiteral("F"));  // no F band

    DbConnection& db = *s.main->db;
    QCOMPARE(MarkGradeByClass(db, QStringLiteral("1"), 2026, 1, QStringLiteral("BM")),
             (QList<TChartGroup>{{"1A", {2, 0, 0, 0, 0, 0}}, {"1B", {0, 0, 0, 1, 0, 0}}}));
    QCOMPARE(MarkGradeByClass(db, QStringLiteral("1"), 2026, 1, QStringLiteral("TP")), (QList<TChartGroup>{{"1A", {0, 1, 0, 0, 0, 0}}}));
    int rows = 0;
    // The row count takes in all five BM lines from 1A to 2Z, including the absent pupil and class
    // 2A, though only three of them reach a grade.
    QCOMPARE(MarkGradeTotal(db, QStringLiteral("1A"), QStringLiteral("2Z"), 2026, 1, QStringLiteral("BM"), &rows).Counts,
             (QList<int>{2, 0, 0, 1, 0, 0}));
    QCOMPARE(rows, 5);
    QCOMPARE(MarkGradeTotal(db, QStringLiteral("1A"), QStringLiteral("1Z"), 2026, 1, QStringLiteral("GR")).Counts,
             (QList<int>{0, 0, 1, 0, 0, 0}));
    // No line matches 2 here, so the result is a full list of six zeros, not an empty one, and the
    // row count left at 5 by the earlier call must be set back to 0.
    QCOMPARE(MarkGradeTotal(db, QStringLiteral("1A"), QStringLiteral("1Z"), 2026, 2, QStringLiteral("BM"), &rows).Counts,
             (QList<int>{0, 0, 0, 0, 0, 0}));
    QCOMPARE(rows, 0);
  }

  void upsrGrades() {
    QV_ANALYSIS_SCHOOL(s, "chartupsr.fdb");
    // The grades stand in the order of the paper fields checked in papers(), so the seventh entry
    // is UPSRM; six blanks come before it.
    s.UpsrStudent(QStringLiteral("A1"), QStringLiteral("6A"), 2001, QStringLiteral("1"), {"", "", "", "", "", "", "A"});
    s.UpsrStudent(QStringLiteral("A2"), QStringLiteral("6A"), 2001, QStringLiteral("1"), {"", "", "", "", "", "", "R"});
    s.UpsrStudent(QStringLiteral("A3"), QStringLiteral("6B"), 2001, QStringLiteral("1"), {"A"});  // no Matematik grade
    s.UpsrStudent(QStringLiteral("B1"), QStringLiteral("6A"), 2002, QStringLiteral("1"), {"", "", "", "", "", "", "D"});
    s.UpsrStudent(QStringLiteral("C1"), QStringLiteral("6A"), 2003, QStringLiteral("1"), {"", "", "", "", "", "", "C"});
    s.UpsrStudent(QStringLiteral("D1"), QStringLiteral("6A"), 2004, QStringLiteral("1"), {"", "", "", "", "", "", "b"});
    s.UpsrStudent(QStringLiteral("F1"), QStringLiteral("6A"), 2006, QStringLiteral("1"), {"", "", "", "", "", "", "T"});
    DbConnection& db = *s.main->db;
    const QString m = QStringLiteral("UPSRM");
    // 6B still gets a group of zeros, because its student exists even without a grade in this
    // paper. R counts in the seventh and last place.
    QCOMPARE(UpsrGradeByClass(db, QStringLiteral("6A"), QStringLiteral("6Z"), 2001, m),
             (QList<TChartGroup>{{"6A", {1, 0, 0, 0, 0, 0, 1}}, {"6B", {0, 0, 0, 0, 0, 0, 0}}}));
    QCOMPARE(UpsrGradeTotal(db, QStringLiteral("6A"), QStringLiteral("6Z"), 2001, m).Counts, (QList<int>{1, 0, 0, 0, 0, 0, 1}));

    const QList<TChartGroup> years = UpsrGradeByYear(db, 2001, 2004, m);
    QStringList labels;
    for (const TChartGroup& g : years) labels << g.Label;
    QCOMPARE(labels, (QStringList{"2001", "2002", "2003", "2004"}));
    QCOMPARE(years[1].Counts, (QList<int>{0, 0, 0, 1, 0, 0, 0}));
    QCOMPARE(years[3].Counts, (QList<int>{0, 0, 0, 0, 0, 0, 0}));  // "b" is no grade
    QCOMPARE(UpsrGradeByYear(db, 2004, 2006, m).size(), 2);       // 2005 has no students: no group

    // Unlike the grades by year, the passes keep a group for 2005, which has no students. A and C
    // count as passes here; D, R, T and the small "b" do not, so 2001 with A and R gives 1.
    QCOMPARE(UpsrPassesByYear(db, 2001, 2006, m),
             (QList<TChartGroup>{{"2006", {0}}, {"2005", {0}}, {"2004", {0}}, {"2003", {1}}, {"2002", {0}}, {"2001", {1}}}));
  }

  void yearRange_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("fromChanged");
    QTest::addColumn<int>("newFrom");
    QTest::addColumn<int>("newTo");
    // Six years count both ends, so the earliest start for 2004 is 2004 - 5 = 1999.
    QTest::newRow("From 1990 with To 2004") << 1990 << 2004 << true << 1999 << 2004;
    // When the range is upside down, the end that was just changed gives way: From drops to To
    // here, and in the "To below From" row To rises to From.
    QTest::newRow("From above To") << 2010 << 2004 << true << 2004 << 2004;
    // To is first cut to the work year 2026, and From then follows to 2026 - 5 = 2021. Measuring
    // the six years from 2030 would give 2025 instead.
    QTest::newRow("To beyond the work year") << 2020 << 2030 << false << 2021 << 2026;
    QTest::newRow("To below From") << 2020 << 2015 << false << 2020 << 2020;
    // A range that is too long is shortened at From even when To was the one changed: 2010 - 5 =
    // 2005.
    QTest::newRow("To raised past six years") << 2000 << 2010 << false << 2005 << 2010;
    QTest::newRow("six years kept") << 2000 << 2005 << false << 2000 << 2005;
  }
  void yearRange() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, fromChanged);
    // Both years are corrected in place, so the checks below read the same variables that were
    // passed in.
    KeepYearRange(from, to, 2026, fromChanged);
    QTEST(from, "newFrom");
    QTEST(to, "newTo");
  }

  void students() {
    QV_ANALYSIS_SCHOOL(s, "chartstu.fdb");
    s.Exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, Race, GYear) VALUES ('S1', 'a', '1A', 'M', 'C', 0)"));
    s.Exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, Race, GYear) VALUES ('S2', 'b', '1A', 'F', 'M', 0)"));
    s.Exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, Race, GYear) VALUES ('S3', 'c', '1A', 'F', '', 0)"));
    s.Exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, Race, GYear) VALUES ('S4', 'd', '2A', 'F', 'X', 0)"));
    s.Exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, Race, GYear) VALUES ('S5', 'e', '2A', 'M', 'I', 0)"));
    // S6 is the only row with a QDate, and it sets no GYear; it must stay out of every count, so
    // 2A has two students and not three.
    s.Exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, Race, QDate) VALUES ('S6', 'f', '2A', 'M', 'I', '2026-01-01')"));
    DbConnection& db = *s.main->db;
    int n = 0;
    // Males come first in each pair: 1A has one M and two F.
    QCOMPARE(StudentsBySex(db, QStringLiteral("1A"), QStringLiteral("2Z"), &n),
             (QList<TChartGroup>{{"1A", {1, 2}}, {"2A", {1, 1}}}));
    QCOMPARE(n, 5);
    // The unlisted-looking code X still has a place among the four, while an empty race has none,
    // so the groups add up to 4 against a count of 5.
    QCOMPARE(StudentsByRace(db, QStringLiteral("1A"), QStringLiteral("2Z"), &n),
             (QList<TChartGroup>{{"1A", {1, 1, 0, 0}}, {"2A", {0, 0, 1, 1}}}));
    QCOMPARE(n, 5);  // the student without race is in the footer count only
    QCOMPARE(StudentsInTotal(db, QStringLiteral("2A"), QStringLiteral("2Z"), &n), (QList<TChartGroup>{{"2A", {2}}}));
    QCOMPARE(n, 2);
  }
};

// The .moc include has to stay below the class: it holds the meta-object code for a Q_OBJECT class
// declared in a .cpp file and needs the full definition before it.
QV_REGISTER_TEST(tst_ChartCounts)
#include "tst_ChartCounts.moc"
