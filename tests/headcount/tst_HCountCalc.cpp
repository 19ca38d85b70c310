// The head-count arithmetic from case tables: increase and target, the starting mark by the
// settings' test code, the tracked tests, the intermediate targets, the paper a subject maps to,
// the tally keys and the scaled distributions.
#include <QTest>

#include "headcount/HCountCalc.h"
#include "tests/support/TestRegistry.h"

namespace {
// Tests 1-3 count in semester 1, 4-6 in semester 2, all six in the year.
TResultDef SplitYear() {
  TResultDef d;
  // Six bits per period, lowest bit the first test: bits 0-5 semester 1, 6-11 semester 2, 12-17
  // the year. Shifting 0x7 by 9 therefore sets tests 4-6 in the semester 2 group.
  d.DefTest = 0x7 | (0x7 << 9) | (0x3F << 12);
  return d;
}
// Averages under SplitYear: tests 1-3 give 180/3 = 60, tests 4-6 give 210/3 = 70, all six 390/6 =
// 65. The starting mark and tracked test tables expect these figures, so a changed mark moves rows
// in both.
TTestMarks SixMarks() { return {40.0, 60.0, 80.0, 50.0, 70.0, 90.0}; }

// Settings that take the starting mark from this year's marks; a test wanting the stored result
// sets UseCurY back to 0 and gives a LastYear.
THeadCountDef Current(const QString& testNo) {
  THeadCountDef d;
  d.Found = true;
  d.UseCurY = 1;
  d.TestNo = testNo;
  return d;
}
}  // namespace

// Pure arithmetic on values built in each test, with no database. Qt runs a slot once per row of
// the _data slot of the same name, so column names and types there must match the QFETCH lines.
// Negative marks are codes throughout: -1 for no mark, -2 for a test that is not counted.
class tst_HCountCalc : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void increaseAndTarget_data() {
    QTest::addColumn<double>("tov");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("increase");
    QTest::addColumn<double>("etr");
    // 10 % of 55 is 5.5, rounded up to 6, and 55 + 6 = 61.
    QTest::newRow("55 rounds up") << 55.0 << 10 << 6 << 61.0;
    // 9.5 rounds to 10 and the sum of 105 is cut to 100; the increase itself stays 10 and is not
    // reduced to the 5 points left.
    QTest::newRow("95 limited") << 95.0 << 10 << 10 << 100.0;
    // The codes -1 and -2 must not enter the sum: both give increase 0 and target 0, not a
    // negative target.
    QTest::newRow("no mark") << -1.0 << 10 << 0 << 0.0;
    QTest::newRow("not counted") << -2.0 << 10 << 0 << 0.0;
    QTest::newRow("whole") << 50.0 << 10 << 5 << 55.0;
    QTest::newRow("no rate") << 42.5 << 0 << 0 << 42.5;
  }
  void increaseAndTarget() {
    QFETCH(double, tov);
    QFETCH(int, rate);
    QFETCH(int, increase);
    QFETCH(double, etr);
    QCOMPARE(HCIncrease(tov, rate), increase);
    QCOMPARE(HCTarget(tov, HCIncrease(tov, rate)), etr);
  }

  void startingMark_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("defTest");
    QTest::addColumn<double>("tov");  // -99: none
    const int split = SplitYear().DefTest;
    QTest::newRow("T2 first semester") << "T2" << split << 60.0;
    QTest::newRow("T5 second semester") << "T5" << split << 70.0;
    // Clears test 5 in the semester 2 group only. Its year bit is still set, yet the result is -2,
    // so the year's flags do not stand in for the semester's.
    QTest::newRow("T5 not counted in semester 2") << "T5" << (split & ~(1 << 10)) << -2.0;
    QTest::newRow("S1") << "S1" << split << 60.0;
    QTest::newRow("S2") << "S2" << split << 70.0;
    QTest::newRow("S3 the year") << "S3" << split << 65.0;
    // X2 gives the semester 2 average of 70 like S2, while T2 above gives test 2's own 60.
    QTest::newRow("only the digit counts") << "X2" << split << 70.0;
    QTest::newRow("S9 no mark") << "S9" << split << -99.0;
  }
  void startingMark() {
    QFETCH(QString, code);
    QFETCH(int, defTest);
    QFETCH(double, tov);
    TResultDef def;
    def.DefTest = defTest;
    THCMarkInput in;
    in.Def = &def;
    in.Marks = SixMarks();
    in.Subject = QStringLiteral("MATH");
    const std::optional<double> got = HCStartingMark(Current(code), in);
    // An unknown code such as S9 yields an empty optional; -99 stands for that because -1 and -2
    // are real results.
    QCOMPARE(got.value_or(-99), tov);
  }

  // UseCurY 0: the stored result of TestNo in LastYear, -1 when there is none.
  void startingMarkFromStoredYear() {
    THeadCountDef d = Current(QStringLiteral("S2"));
    d.UseCurY = 0;
    d.LastYear = 2008;
    THCMarkInput in;
    QString asked;
    // No marks or Def are supplied, so 58 can only come through this callback; asked keeps the
    // column and year it was called with.
    in.Stored = [&](const QString& column, int year) {
      asked = column + u'/' + QString::number(year);
      return 58.0;
    };
    QCOMPARE(HCStartingMark(d, in).value_or(-99), 58.0);
    QCOMPARE(asked, QStringLiteral("S2/2008"));
    // The stored -1 must come back as a value; an empty optional would show as -99.
    in.Stored = [](const QString&, int) { return -1.0; };
    QCOMPARE(HCStartingMark(d, in).value_or(-99), -1.0);
  }

  void trackedTests_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("mark");
    QTest::newRow("ATI1 T2") << 1 << "T2" << 60.0;
    QTest::newRow("ATI2 T4 second semester") << 2 << "T4" << 50.0;
    QTest::newRow("ATI2 S1 average") << 2 << "S1" << 60.0;
    // The same code depends on the tracked test: S2 is test 2's mark (60) for ATI3 but the
    // semester 2 average (70) for ATI4.
    QTest::newRow("ATI3 S2 reads test 2") << 3 << "S2" << 60.0;
    QTest::newRow("ATI3 T6") << 3 << "T6" << 90.0;
    QTest::newRow("ATI4 S2 semester 2") << 4 << "S2" << 70.0;
    QTest::newRow("ATI4 S3 the year") << 4 << "S3" << 65.0;
    QTest::newRow("ATI4 T6") << 4 << "T6" << 90.0;
    // Test 2 has its bit in semester 1 and the year but not in semester 2, which ATI4 looks at,
    // hence -2 where ATI1 reads 60.
    QTest::newRow("ATI4 T2 not counted in semester 2") << 4 << "T2" << -2.0;
  }
  void trackedTests() {
    QFETCH(int, k);
    QFETCH(QString, code);
    QFETCH(double, mark);
    const TResultDef def = SplitYear();
    THCMarkInput in;
    in.Def = &def;
    in.Marks = SixMarks();
    in.Subject = QStringLiteral("MATH");
    QCOMPARE(HCTrackedMark(k, code, in), mark);
  }

  void trackedTestWithoutMark() {
    const TResultDef def = SplitYear();
    THCMarkInput in;
    in.Def = &def;
    in.Marks = SixMarks();
    // Index 1 is test 2. It is still counted in semester 1, so the missing mark gives -1 and not
    // -2.
    in.Marks[1].reset();
    QCOMPARE(HCTrackedMark(1, QStringLiteral("T2"), in), -1.0);
  }

  void intermediateTargets() {
    // One third, then two thirds, of the way from start to target: 40 to 70 is a gap of 30, so 50
    // and 60. A start of -1 gives 0 for both.
    QCOMPARE(HCIntermediate(40, 70, false), 50.0);
    QCOMPARE(HCIntermediate(40, 70, true), 60.0);
    QCOMPARE(HCIntermediate(41, 50, false), 44.0);
    QCOMPARE(HCIntermediate(41, 50, true), 47.0);
    QCOMPARE(HCIntermediate(-1, 0, false), 0.0);
    QCOMPARE(HCIntermediate(-1, 0, true), 0.0);
  }

  // The first mapped paper in the caller's order: a subject mapped to two papers gives the first.
  void firstPaper() {
    THeadCountDef d;
    for (const TUpsrPaper& p : UpsrPapers()) {
      THCPaperDef pd;
      pd.Paper = p.Code;
      d.Papers.insert(p.Code, pd);
    }
    // The other papers keep an empty subject. BM sits on two papers so that the order alone
    // decides: Sheet meets B1 first, Advance B2.
    d.Papers[QStringLiteral("B1")].Subject = QStringLiteral("BM");
    d.Papers[QStringLiteral("B2")].Subject = QStringLiteral("BM");
    d.Papers[QStringLiteral("M")].Subject = QStringLiteral("MATH");
    QCOMPARE(FirstPaper(d, QStringLiteral("BM"), hcorder::Sheet)->Paper, QStringLiteral("B1"));
    QCOMPARE(FirstPaper(d, QStringLiteral("BM"), hcorder::Advance)->Paper, QStringLiteral("B2"));
    QCOMPARE(FirstPaper(d, QStringLiteral("MATH"), hcorder::Listing)->Paper, QStringLiteral("M"));
    QVERIFY(!FirstPaper(d, QStringLiteral("SAINS"), hcorder::Sheet));
    QVERIFY(!FirstPaper(d, QString(), hcorder::Sheet));  // an unmapped paper's empty subject
  }

  void paperColumns() {
    const TUpsrPaper* e = FindUpsrPaper(QStringLiteral("E"));
    QCOMPARE(e->SettingColumn(QStringLiteral("S")), QStringLiteral("UPSRES"));
    QCOMPARE(e->TovColumn(QStringLiteral("PR")), QStringLiteral("TOVEPR"));
    QCOMPARE(FindUpsrPaper(QStringLiteral("C1"))->TotStuColumn(), QStringLiteral("TotStuC1"));
  }

  void tallyKeys() {
    THCTally t;
    // The "x" is in the total but in no grade: E stays at 0 % and the percentages divide by 8.
    // Passes are A to C, 6 of 8 = 75 %, and D makes the seventh when it counts as a pass.
    for (const char* g : {"A", "A", "A", "A", "B", "C", "D", "x"}) t.Add(QLatin1String(g));
    QCOMPARE(t.Total, 8);
    QCOMPARE(t.Passes(false), 6);
    QCOMPARE(t.Passes(true), 7);
    THCKeyList keys;
    WriteTallyKeys(keys, QStringLiteral("TOV"), t, t.Passes(false));
    QCOMPARE(keys.Value(QStringLiteral("TOVTotS")), QStringLiteral("8"));
    QCOMPARE(keys.Value(QStringLiteral("TOVGrdAp")), QStringLiteral("50"));
    QCOMPARE(keys.Value(QStringLiteral("TOVGrdBp")), QStringLiteral("12.5"));
    QCOMPARE(keys.Value(QStringLiteral("TOVGrdEp")), QStringLiteral("0"));
    QCOMPARE(keys.Value(QStringLiteral("TOVTotPp")), QStringLiteral("75"));
    QCOMPARE(keys.Value(QStringLiteral("TOVTotGP")), QStringLiteral("1.625"));  // (4+2+3+4)/8
    QCOMPARE(keys.Count(), 14);

    THCTally third;
    for (const char* g : {"A", "B", "C"}) third.Add(QLatin1String(g));
    THCKeyList c;
    WriteTallyKeys(c, QStringLiteral("ETR"), third, third.Passes(false), QStringLiteral("_C"));
    QCOMPARE(c.Value(QStringLiteral("ETRGrdAp_C")), QStringLiteral("33.3333333333333"));
    // Order and line ends matter here: each count is followed by its percentage, the suffix comes
    // after the p, and lines end in CR LF.
    QVERIFY(c.Text().startsWith(QStringLiteral("ETRGrdA_C=1\r\nETRGrdAp_C=33.3333333333333\r\n")));

    THCKeyList none;
    WriteTallyKeys(none, QStringLiteral("AT1"), THCTally{}, 0);
    // With a total of 0 the percentages and the grade point, which would divide by it, are left
    // out; 7 of the 14 keys remain.
    QCOMPARE(none.Count(), 7);
    QVERIFY(!none.Has(QStringLiteral("AT1GrdAp")));
    QVERIFY(!none.Has(QStringLiteral("AT1TotGP")));
    QCOMPARE(none.Value(QStringLiteral("AT1TotS")), QStringLiteral("0"));
  }

  void scaledDistribution_data() {
    QTest::addColumn<QList<int>>("counts");  // A B C D E
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("scaled");
    QTest::newRow("thirds to 10") << QList<int>{1, 1, 1, 0, 0} << 10 << QList<int>{3, 3, 3, 1, 0};
    // Each share is cut to a whole number and D takes the remainder: 2*30/7 = 8.57 gives 8, 1*30/7
    // = 4.28 gives 4, and D gets 30-8-8-4-4 = 6. In the row above, D becomes 1 though nobody had a
    // D.
    QTest::newRow("7 to 30") << QList<int>{2, 2, 1, 1, 1} << 30 << QList<int>{8, 8, 4, 6, 4};
    QTest::newRow("same total") << QList<int>{4, 3, 2, 1, 0} << 10 << QList<int>{4, 3, 2, 1, 0};
    QTest::newRow("to 0") << QList<int>{4, 3, 2, 1, 0} << 0 << QList<int>{0, 0, 0, 0, 0};
  }
  void scaledDistribution() {
    QFETCH(QList<int>, counts);
    QFETCH(int, total);
    QFETCH(QList<int>, scaled);
    THCTally t;
    for (int g = 0; g < 5; ++g) t.Count[g] = counts[g];
    // Counts are filled directly and not through Add, so the total the scaling divides by has to
    // be set by hand.
    t.Total = counts[0] + counts[1] + counts[2] + counts[3] + counts[4];
    const THCTally s = ScaleDistribution(t, total);
    QList<int> got;
    int sum = 0;
    for (int v : s.Count) {
      got << v;
      sum += v;
    }
    QCOMPARE(got, scaled);
    QCOMPARE(sum, total);
    QCOMPARE(ScaledPasses(s, true), total - s.Count[4]);
    QCOMPARE(ScaledPasses(s, false), s.Count[0] + s.Count[1] + s.Count[2]);
  }

  void intermediateDistribution() {
    THCTally start, target;
    start.Count = {1, 2, 3, 2, 2};
    start.Total = 10;
    target.Count = {4, 4, 2, 1, 1};
    target.Total = 12;
    const THCTally o1 = IntermediateDistribution(start, target, false);
    const THCTally o2 = IntermediateDistribution(start, target, true);
    QCOMPARE(o1.Count, (std::array<int, 5>{2, 2, 2, 5, 1}));  // 1+1, 2+0.67, 3-0.33, rest, 2-0.33
    // Two thirds of the way, cut to whole numbers: A 1+2 = 3, B 2+1.33 gives 3, C 3-0.67 gives 2,
    // E 2-0.67 gives 1, and D takes 12-9 = 3. The total is the target's 12, not the start's 10.
    QCOMPARE(o2.Count, (std::array<int, 5>{3, 3, 2, 3, 1}));
    QCOMPARE(o1.Total, 12);
  }
};
QV_REGISTER_TEST(tst_HCountCalc)
#include "tst_HCountCalc.moc"
