// The co-curricular marks: the attendance mark from meetings and absences (L and W not counted,
// MaxDays keeping the full ratio), the type marks under CcM110, the two best types and the bonus,
// the items and titles of the records scheme, and the grades on the mark's whole part.
#include <QTest>

#include "cocurricular/kdCcMarkCalc.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

// Lets a QVariant carry the row type, as the test data column of sheet rows requires. The macro
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TCcMarkCalc::TSheetRow)

namespace {
Currency C(double v) { return Currency::FromDouble(v); }

// Builds one sheet row from its type and six marks. The item codes default to blank, since only
// the test of the records scheme needs them.
TCcMarkCalc::TSheetRow Sheet(const char* type, std::array<double, 6> marks, std::array<QString, 4> km = {},
                             const QString& kd = {}) {
  TCcMarkCalc::TSheetRow r;
  r.CcType = QLatin1String(type);
  for (std::size_t i = 0; i < 6; ++i) r.Marks[i] = C(marks[i]);
  r.CodeKm = km;
  r.CodeKd = kd;
  return r;
}

// Group P01 met 20 times; S01 was absent 4 times, besides one leave (L) and one warning (W).
void AddMeetings(TdmMain& main) {
  Exec(main, QStringLiteral("DELETE FROM ExAbs"));
  Exec(main, QStringLiteral("DELETE FROM ExAbsD"));
  // Days 1 to 4 are stored as A, day 5 as L and day 6 as W. Six absence rows thus leave 4 that
  // count, and 16 of 20 meetings attended.
  for (int d = 1; d <= 20; ++d) {
    Exec(main, QStringLiteral("INSERT INTO ExAbs (Class, AbsDate) VALUES ('P01', ?)"), {QDate(2025, 1, d)});
    if (d <= 6)
      Exec(main, QStringLiteral("INSERT INTO ExAbsD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('P01', ?, 1, 'S01', ?)"),
           {QDate(2025, 1, d), d == 5 ? "L" : d == 6 ? "W" : "A"});
  }
}
}  // namespace

// The attendance and item tests work from records, the typeMarksAndTotal cases from sheet rows
// built in memory, and the grade test from bands it stores itself.
class tst_kdCcMarkCalc : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void attendanceFromRecords_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("maxDays");
    QTest::addColumn<int>("ccm110");
    QTest::addColumn<double>("markHd");
    QTest::addColumn<int>("days");
    // The full attendance mark is 40 with CcM110 on and 50 with it off. Here 16 / 20 x 40 = 32.
    QTest::newRow("16 of 20, no limit") << "P01" << 0 << 1 << 32.0 << 20;
    // Attending 16 times reaches the limit of 15, so the mark is the full 40, while the day count
    // still reports all 20 meetings.
    QTest::newRow("16 reach the limit 15") << "P01" << 15 << 1 << 40.0 << 20;
    // Below the limit the ratio stays over all meetings: 16 / 20 x 50 = 40. Dividing by the limit
    // would give about 47 instead.
    QTest::newRow("16 below the limit 17, of 50") << "P01" << 17 << 0 << 40.0 << 20;
    // A group without meetings gets the full mark, so the ratio is never taken over zero days.
    QTest::newRow("no meetings: full") << "P99" << 0 << 1 << 40.0 << 0;
  }
  void attendanceFromRecords() {
    QFETCH(QString, group);
    QFETCH(int, maxDays);
    QFETCH(int, ccm110);
    QFETCH(double, markHd);
    QFETCH(int, days);
    CC_SCHOOL(school, "ccmarkcalc_att.fdb");
    AddMeetings(main);
    TCcMarkCalc calc(*main.db);
    // Turns on marking from records before Calculate, because the school's own setting is to use
    // the sheets.
    calc.SetByRecords(true);
    TCcMarkCalc::TStudent s;
    s.Code = QStringLiteral("S01");
    // Index 0 is the uniform type, so the group, the MaxDays_U limit and the result in Types[0]
    // must go together.
    s.Group[0] = group;
    TStandardSettings st;
    st.CcM110 = ccm110;
    st.MaxDays_U = maxDays;
    const TCcStudentMarks r = calc.Calculate(s, st);
    QCOMPARE(r.Types[0].Hd, C(markHd));
    QCOMPARE(r.Types[0].TDays, days);
    QCOMPARE(r.Types[0].Absent, days ? 4 : 0);
  }

  void typeMarksAndTotal_data() {
    QTest::addColumn<int>("ccm110");
    QTest::addColumn<QList<TCcMarkCalc::TSheetRow>>("rows");
    QTest::addColumn<int>("bonus");
    QTest::addColumn<QList<double>>("marks");  // U, C, S, A, T
    // The sums are 70, 30 + 20 + 10 = 60 and 40 + 20 + 10 + 5 + 3 + 2 = 80. The best two average
    // (70 + 80) / 2 = 75, and the bonus of 3 makes 78.
    QTest::newRow("70 60 80, bonus 3") << 0
                                       << QList<TCcMarkCalc::TSheetRow>{Sheet("U", {70, 0, 0, 0, 0, 0}),
                                                                        Sheet("C", {30, 20, 10, 0, 0, 0}),
                                                                        Sheet("S", {40, 20, 10, 5, 3, 2})}
                                       << 3 << QList<double>{70, 60, 80, 75, 78};
    // The six marks add up to 110 and come out as 100. The average still divides by two with a
    // single type present, so it is 100 / 2 = 50.
    QTest::newRow("110 scheme: 110 is 100") << 1 << QList<TCcMarkCalc::TSheetRow>{Sheet("S", {40, 20, 20, 10, 10, 10})}
                                            << 0 << QList<double>{0, 0, 100, 50, 50};
    QTest::newRow("no sheet: the bonus") << 0 << QList<TCcMarkCalc::TSheetRow>{} << 2 << QList<double>{0, 0, 0, 0, 2};
    // The second U row replaces the first, giving 20 and not 30, and type X is ignored. The
    // average is (20 + 0) / 2 = 10.
    QTest::newRow("a later row of a type wins; others passed over")
        << 0
        << QList<TCcMarkCalc::TSheetRow>{Sheet("U", {10, 0, 0, 0, 0, 0}), Sheet("X", {50, 0, 0, 0, 0, 0}),
                                         Sheet("U", {20, 0, 0, 0, 0, 0})}
        << 0 << QList<double>{20, 0, 0, 10, 10};
  }
  void typeMarksAndTotal() {
    QFETCH(int, ccm110);
    QFETCH(QList<TCcMarkCalc::TSheetRow>, rows);
    QFETCH(int, bonus);
    QFETCH(QList<double>, marks);
    CC_SCHOOL(school, "ccmarkcalc_sheet.fdb");
    TCcMarkCalc calc(*main.db);
    QVERIFY(!calc.ByRecords());  // CcAsses 0: from the sheets
    TCcMarkCalc::TStudent s;
    s.Rows = rows;
    s.ExBonus = bonus;
    TStandardSettings st;
    st.CcM110 = ccm110;
    const TCcStudentMarks r = calc.Calculate(s, st);
    QCOMPARE((QList<double>{r.Mark[0].ToDouble(), r.Mark[1].ToDouble(), r.Mark[2].ToDouble(), r.MarkA.ToDouble(),
                            r.MarkT.ToDouble()}),
             marks);
  }

  void itemsAndTitlesFromRecords() {
    CC_SCHOOL(school, "ccmarkcalc_items.fdb");
    // Stored before the calculator is created, which then reports ByRecords without a call to
    // SetByRecords.
    Exec(main, QStringLiteral("UPDATE SysConfig SET CcAsses = 1"));
    Exec(main, QStringLiteral("INSERT INTO ExStage (Code, Description, Mark) VALUES ('K', 'Kebangsaan', 12)"));
    Exec(main, QStringLiteral("INSERT INTO ExClassP (Code, Description, Mark) VALUES ('PR', 'Presiden', 9)"));
    Exec(main, QStringLiteral("INSERT INTO ExTitle (Code, Description, Mark) VALUES ('T1', 'Pengakap Raja', 4)"));
    Exec(main, QStringLiteral("INSERT INTO ExTitle (Code, Description, Mark) VALUES ('T2', 'Tunas', 2)"));
    TCcMarkCalc calc(*main.db);
    QVERIFY(calc.ByRecords());
    TCcMarkCalc::TStudent s;
    s.Code = QStringLiteral("S02");
    s.Group[1] = QStringLiteral("K01");
    s.Stage[1] = QStringLiteral("K");
    s.Achiv[1] = QStringLiteral("XX");  // not on file: 0
    s.Position[1] = QStringLiteral("PR");
    // Holds a blank and a code not on file among the known titles. Neither may disturb the largest
    // mark or shift a description away from its code's index.
    s.Titles = {QStringLiteral("T2"), QString(), QStringLiteral("T1"), QStringLiteral("ZZ")};
    s.ExBonus = 9;  // the sheets' bonus: not this scheme's
    // The six marks must not be used here, as they would bring the type to its maximum. Only the
    // item codes count, and the blanks between them must leave no empty parts in KmDesc.
    s.Rows = {Sheet("C", {50, 20, 20, 10, 10, 10}, {QString(), QStringLiteral("KM1"), QString(), QStringLiteral("KM2")},
                    QStringLiteral("KD1"))};
    TStandardSettings st;
    const TCcStudentMarks r = calc.Calculate(s, st);
    const TCcTypeParts& p = r.Types[1];
    QCOMPARE(p.Hd, C(50));  // no meetings recorded
    QCOMPARE(p.Lb, C(12));
    QCOMPARE(p.Cp, C(0));
    QCOMPARE(p.Jw, C(9));
    QCOMPARE(p.Km, C(8));  // 3 + 5
    QCOMPARE(p.Kd, C(4));
    QCOMPARE(p.KmDesc, QStringLiteral("KM1; KM2"));
    QCOMPARE(p.KdDesc, QStringLiteral("Khidmat"));
    QCOMPARE(p.Pc, QStringLiteral("Kebangsaan"));
    // Adds up the parts checked above: 50 + 12 + 0 + 9 + 8 + 4 = 83.
    QCOMPARE(r.Mark[1], C(83));
    // The titles are worth 2 and 4. The result is neither their sum, 6, nor the sheets' bonus of
    // 9.
    QCOMPARE(r.MarkB, 4);  // the largest title mark
    QCOMPARE(r.Title[2], QStringLiteral("Pengakap Raja"));
  }

  void grades_data() {
    QTest::addColumn<double>("mark");
    QTest::addColumn<QString>("grade");
    QTest::newRow("72") << 72.0 << "B";
    // The bands hold whole numbers, so 79.9 lies between B, which ends at 79, and A, which starts
    // at 80. Cutting it to 79 gives B, where rounding would give A.
    QTest::newRow("79.9 is 79") << 79.9 << "B";
    QTest::newRow("80") << 80.0 << "A";
    QTest::newRow("0") << 0.0 << "E";
    // A mark above the top band matches none and gives an empty grade, not the highest one.
    QTest::newRow("over 100") << 101.0 << "";
  }
  void grades() {
    QFETCH(double, mark);
    QFETCH(QString, grade);
    CC_SCHOOL(school, "ccmarkcalc_grade.fdb");
    Exec(main, QStringLiteral("DELETE FROM GrdTblCc"));
    const std::pair<const char*, std::pair<int, int>> bands[] = {
        {"A", {80, 100}}, {"B", {60, 79}}, {"C", {40, 59}}, {"D", {20, 39}}, {"E", {0, 19}}};
    for (const auto& [g, range] : bands)
      Exec(main, QStringLiteral("INSERT INTO GrdTblCc (Standard, Grade, MarkFrom, MarkTo) VALUES ('3', ?, ?, ?)"),
           {g, range.first, range.second});
    const TCcMarkCalc calc(*main.db);
    QCOMPARE(calc.Grade(QStringLiteral("3"), C(mark)), grade);
    // Ordinals count from 1 at the best grade, so A is 1 and B is 2.
    QCOMPARE(calc.GradeOrdinal(QStringLiteral("3"), QStringLiteral("B")), 2);
  }
};

QV_REGISTER_TEST(tst_kdCcMarkCalc)
#include "tst_kdCcMarkCalc.moc"
