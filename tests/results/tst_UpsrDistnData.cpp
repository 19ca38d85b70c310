// The data of UPSR Distinction Analysis: grade patterns that reach the minimum distinctions (the
// defaults C 8), the students of each who passed all eight papers, listed from the most A down;
// D passing only with standard 6's PassGrd; per paper the grade tallies, the BM papers counting
// the chosen code group except in the (ALL) type; percentages over an empty divisor give 0;
// without standard 6's result settings empty tables and a message.
#include <QTest>

#include "results/UpsrDistnData.h"
#include "tests/results/AnalysisFixture.h"
#include "tests/support/TestRegistry.h"

namespace {
using Counts = std::array<int, 5>;

// Joins a pattern and its student count, as in "0 A, 0 B, 8 C, 0 D, 0 E=2", so one string list
// comparison checks content, counts and order together.
QString Pattern(Dataset& m) {
  return m.FieldValue(QStringLiteral("Category")).toString() + u'=' + m.FieldValue(QStringLiteral("TotCnt")).toString();
}
// Leaves the dataset on the row it found, and the N and F calls after it read that row; on false
// the cursor stands past the last row.
bool FindPaper(Dataset& t, const QString& caption) {
  for (t.First(); !t.Eof(); t.Next())
    if (t.FieldValue(QStringLiteral("Subject")).toString() == caption) return true;
  return false;
}
// A null field also reads as 0 here, so a test that cares about the difference has to ask isNull
// itself.
int N(Dataset& ds, const char* f) { return ds.FieldValue(QString::fromLatin1(f)).toInt(); }
double F(Dataset& ds, const char* f) { return ds.FieldValue(QString::fromLatin1(f)).toDouble(); }
}  // namespace

// The rules MinimumError and Qualifies are tested on bare counts without a database; the remaining
// tests call Build on a school and read its Master, Detail and SubjectAnalysis tables. Students
// and Crit supply the common pupils and criteria, and the expected figures are counted from those
// pupils, so changing one grade there shifts several tests.
class tst_UpsrDistnData : public QObject {
  Q_OBJECT

  static void Students(resultstest::AnalysisSchool& s) {
    const QString c = QStringLiteral("6A");
    //                                                   B1   B2   C1   C2   E1   E    M    S
    s.UpsrStudent(QStringLiteral("D1"), c, 2026, QStringLiteral("1"), {"C", "C", "C", "C", "C", "C", "C", "D"});
    // Has an A but seven D, so this pupil counts only where D is a pass.
    s.UpsrStudent(QStringLiteral("D2"), c, 2026, QStringLiteral("1"), {"A", "D", "D", "D", "D", "D", "D", "D"});
    // The only pupil of code group 2, and the reason the BM tallies differ between the report
    // types.
    s.UpsrStudent(QStringLiteral("D3"), c, 2026, QStringLiteral("2"), {"C", "C", "C", "C", "C", "C", "C", "C"});
    s.UpsrStudent(QStringLiteral("D4"), c, 2026, QStringLiteral("1"), {"C", "C", "C", "C", "C", "C", "C", "C"});
    // The T in the last paper keeps this pupil from passing all eight, despite five A.
    s.UpsrStudent(QStringLiteral("D5"), c, 2026, QStringLiteral("1"), {"A", "A", "A", "A", "A", "B", "B", "T"});
    s.UpsrStudent(QStringLiteral("D6"), c, 2026, QStringLiteral("1"), {"A", "A", "A", "A", "A", "A", "A", "A"});
    s.UpsrStudent(QStringLiteral("D7"), c, 2025, QStringLiteral("1"), {"A", "A", "A", "A", "A", "A", "A", "A"});  // other year
  }
  // CodeGroup keeps its default, which the listing case of paperTallies shows to be group 1.
  static TUpsrDistnCriteria Crit(int type = TUpsrDistnCriteria::Listing) {
    TUpsrDistnCriteria c;
    c.FromClass = QStringLiteral("6A");
    c.ToClass = QStringLiteral("6Z");
    c.Year = 2026;
    c.Type = type;
    return c;
  }

 private Q_SLOTS:
  void minimums_data() {
    QTest::addColumn<Counts>("minimum");
    QTest::addColumn<bool>("refused");
    QTest::newRow("default C 8") << Counts{0, 0, 8, 0, 0} << false;
    // 2 + 2 + 2 + 1 + 1 = 8 is still accepted, so the limit itself is allowed and 9 is the first
    // sum refused.
    QTest::newRow("8 in all") << Counts{2, 2, 2, 1, 1} << false;
    QTest::newRow("9") << Counts{5, 3, 1, 0, 0} << true;
  }
  void minimums() {
    QFETCH(Counts, minimum);
    QFETCH(bool, refused);
    QCOMPARE(TUpsrDistnData::MinimumError(minimum),
             refused ? QStringLiteral("A + B + C + D + E must not greater than 8") : QString());
  }

  void qualifying_data() {
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<Counts>("minimum");
    QTest::addColumn<bool>("qualifies");
    const Counts def{0, 0, 8, 0, 0};
    QTest::newRow("7 C 1 D left out") << Counts{0, 0, 7, 1, 0} << def << false;
    // No C at all against a minimum of 8 C: one A, better than anything asked for, is enough.
    QTest::newRow("1 A 7 D qualifies") << Counts{1, 0, 0, 7, 0} << def << true;
    QTest::newRow("8 C qualifies") << Counts{0, 0, 8, 0, 0} << def << true;
    // Meeting the minimum of 5 A decides it; having no B against the 3 asked for does not count
    // against the pupil.
    QTest::newRow("A 5 B 3: 5 A 0 B qualifies") << Counts{5, 0, 3, 0, 0} << Counts{5, 3, 0, 0, 0} << true;
    // One A short, and the spare B (4 against 3) does not make up for it.
    QTest::newRow("A 5 B 3: 4 A left out") << Counts{4, 4, 0, 0, 0} << Counts{5, 3, 0, 0, 0} << false;
  }
  void qualifying() {
    QFETCH(Counts, counts);
    QFETCH(Counts, minimum);
    QFETCH(bool, qualifies);
    QCOMPARE(TUpsrDistnData::Qualifies(counts, minimum), qualifies);
  }

  void patterns_data() {
    QTest::addColumn<QString>("passGrd");
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<int>("passes");
    // D6 has 8 A, D3 and D4 have 8 C, which makes 3 passes. D2's seven D fail here.
    QTest::newRow("ABC") << "ABC" << QStringList{"8 A, 0 B, 0 C, 0 D, 0 E=1", "0 A, 0 B, 8 C, 0 D, 0 E=2"} << 3;
    // D1 and D2 pass as well, giving 5, yet the patterns hold only 4 pupils: D1 passes with 7 C
    // and 1 D but stays below the minimum.
    QTest::newRow("ABCD: 8 D-or-better passes")
        << "ABCD" << QStringList{"8 A, 0 B, 0 C, 0 D, 0 E=1", "1 A, 0 B, 0 C, 7 D, 0 E=1", "0 A, 0 B, 8 C, 0 D, 0 E=2"} << 5;
  }
  void patterns() {
    QFETCH(QString, passGrd);
    QFETCH(QStringList, patterns);
    QFETCH(int, passes);
    QV_ANALYSIS_SCHOOL(s, "distn.fdb");
    s.ResultDef(QStringLiteral("6"), passGrd);
    Students(s);
    TUpsrDistnData d(*s.main);
    d.Build(Crit());
    // D7's year is 2025, so six of the seven pupils are found.
    QCOMPARE(d.StudentsFound(), 6);
    Dataset& m = *d.Master();
    QStringList got;
    for (m.First(); !m.Eof(); m.Next()) got << Pattern(m);
    QCOMPARE(got, patterns);
    m.First();
    // The top row's number falls as patterns are added: 998 with two, 997 with three.
    QCOMPARE(N(m, "ItemNo"), 1000 - patterns.size());
    QCOMPARE(N(m, "Total"), 6);
    QCOMPARE(N(m, "Passes"), passes);
    // The first pattern is D6 alone, so 1 of 6 pupils, and below 1 of the 3 or 5 who passed.
    QCOMPARE(F(m, "PctOvrTotal"), 100.0 / 6);
    QCOMPARE(F(m, "PctOvrPasses"), 100.0 / passes);
    // Every student is in the detail, by pattern, class and name.
    QCOMPARE(resultstest::Column(*d.Detail(), QStringLiteral("CODE")), (QStringList{"D1", "D3", "D4", "D2", "D5", "D6"}));
  }

  void paperTallies_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bmC");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("visible");
    // In the first paper D1, D3 and D4 have a C. Group 1 counts D1 and D4, the (ALL) type adds D3,
    // and the single-paper type drops D3 from the total too, 5 instead of 6.
    QTest::newRow("listing: BM counts code group 1") << int(TUpsrDistnCriteria::Listing) << 2 << 6 << 8;
    QTest::newRow("all: both code groups") << int(TUpsrDistnCriteria::SubjectAll) << 3 << 6 << 8;
    QTest::newRow("one BM paper: group 2 left out of the totals") << int(TUpsrDistnCriteria::Subject) << 2 << 5 << 1;
  }
  void paperTallies() {
    QFETCH(int, type);
    QFETCH(int, bmC);
    QFETCH(int, total);
    QFETCH(int, visible);
    QV_ANALYSIS_SCHOOL(s, "distnsubj.fdb");
    s.ResultDef(QStringLiteral("6"), QStringLiteral("ABC"));
    Students(s);
    TUpsrDistnData d(*s.main);
    d.Build(Crit(type));
    Dataset& t = *d.SubjectAnalysis();
    QCOMPARE(t.RecordCount(), visible);
    QVERIFY(FindPaper(t, QStringLiteral("BM (Penulisan)")));
    QCOMPARE(N(t, "GrdC"), bmC);
    QCOMPARE(N(t, "GrdA"), 3);
    QCOMPARE(t.FieldValue(QStringLiteral("UPSRKod")).toString(), QStringLiteral("011 & 012"));
    QCOMPARE(N(t, "Total"), total);
    // The single-paper type shows one row only, so there is no Sains row to check.
    if (visible == 1) return;
    QVERIFY(FindPaper(t, QStringLiteral("Sains")));
    QCOMPARE(N(t, "GrdT"), 1);  // tallied, never a pass
    // T is measured against all 6 pupils, whereas the pass percentage below divides by the 5
    // graded A to E.
    QCOMPARE(F(t, "GrdTPct"), 100.0 / 6);
    QCOMPARE(F(t, "PassPct"), 60.0);  // A 1 + C 2 of A-E 5
    QVERIFY(t.FieldValue(QStringLiteral("UPSRKod")).isNull());
  }

  void emptyDivisorsGiveZero() {
    QV_ANALYSIS_SCHOOL(s, "distnzero.fdb");
    s.ResultDef(QStringLiteral("6"), QStringLiteral("ABC"));
    s.UpsrStudent(QStringLiteral("Z1"), QStringLiteral("6A"), 2026, QStringLiteral("1"), {"C", "C", "C", "C", "C", "C", "C", "C"});
    TUpsrDistnCriteria c = Crit(TUpsrDistnCriteria::Subject);
    c.CodeGroup = QStringLiteral("2");  // nobody of group 2: Total and Passes 0
    TUpsrDistnData d(*s.main);
    d.Build(c);
    Dataset& m = *d.Master();
    QCOMPARE(m.RecordCount(), 1);
    // The pattern still counts its pupil, so the percentages below are 1 over 0, and must come out
    // as 0.
    QCOMPARE(N(m, "TotCnt"), 1);
    QCOMPARE(F(m, "PctOvrPasses"), 0.0);
    QCOMPARE(F(m, "PctOvrTotal"), 0.0);
    Dataset& t = *d.SubjectAnalysis();
    // The single-paper type hides the other papers behind a filter. With it off, Sains can be
    // reached, and the missing BM paper is shown to be absent and not merely hidden.
    t.SetFiltered(false);
    QVERIFY(FindPaper(t, QStringLiteral("Sains")));
    QCOMPARE(F(t, "GrdCPct"), 0.0);
    QVERIFY(!FindPaper(t, QStringLiteral("BM (Penulisan)")));  // group 1 is not tallied
  }

  // ResultDef is deliberately not called. The pupils are still found and counted, but without the
  // pass grades no table gets a row, and the message names the standard.
  void withoutStandardSixSettings() {
    QV_ANALYSIS_SCHOOL(s, "distnnodef.fdb");
    Students(s);
    TUpsrDistnData d(*s.main);
    d.Build(Crit());
    QCOMPARE(d.StudentsFound(), 6);
    QCOMPARE(d.Master()->RecordCount(), 0);
    QCOMPARE(d.Detail()->RecordCount(), 0);
    QCOMPARE(d.SubjectAnalysis()->RecordCount(), 0);
    QVERIFY(d.MissingMessage().contains(QStringLiteral("Standard 6")));
  }
};

QV_REGISTER_TEST(tst_UpsrDistnData)
#include "tst_UpsrDistnData.moc"
