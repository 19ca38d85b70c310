// The reading-programme points and the co-curricular mark, from tables of cases.
#include <QTest>

#include "framework/CcMarks.h"
#include "framework/kvReadFuc.h"
#include "tests/support/TestRegistry.h"

// Checks the arithmetic of the reading points, reading weeks and periods, reader marks and
// co-curricular marks by calling the functions with known inputs and comparing the results. A slot
// with a _data partner runs once for each row that partner adds, and QFETCH reads the columns by
// name and type, so a change to a column has to be made in both halves. The slots share no state,
// so each can be run alone and in any order.
class tst_ReadAndCcMarks : public QObject {
  Q_OBJECT
 private slots:
  // The five R weights add up to 150 and the five G weights to 15. Both weighted sums are added
  // before a single division by 10 that drops the remainder, so 165 gives 16 and a lone 5 gives 0.
  void nilamPoints_data() {
    QTest::addColumn<QList<int>>("r");
    QTest::addColumn<QList<int>>("g");
    QTest::addColumn<int>("points");
    QTest::newRow("nothing") << QList<int>{0, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 0} << 0;
    QTest::newRow("weights") << QList<int>{1, 1, 1, 1, 1} << QList<int>{1, 1, 1, 1, 1} << 16;  // (150 + 15) / 10
    QTest::newRow("truncated") << QList<int>{0, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 1} << 0;  // 5 / 10
    QTest::newRow("G only") << QList<int>{0, 0, 0, 0, 0} << QList<int>{2, 0, 0, 2, 0} << 1;  // (2 + 8) / 10
    QTest::newRow("R1_30") << QList<int>{0, 0, 3, 0, 0} << QList<int>{0, 0, 0, 0, 0} << 9;
  }
  void nilamPoints() {
    QFETCH(QList<int>, r);
    QFETCH(QList<int>, g);
    QFETCH(int, points);
    TNilamRecordSums sums;
    for (std::size_t i = 0; i < 5; ++i) {
      sums.R[i] = r[qsizetype(i)];
      sums.G[i] = g[qsizetype(i)];
    }
    QCOMPARE(NilamPoints(sums), points);
  }

  // The example of the weekly record: R1_10 2, R1_30 1, G2 3.
  void nilamTotals() {
    TNilamRecordSums sums;
    sums.R[0] = 2;
    sums.R[2] = 1;
    sums.G[1] = 3;
    // 2 at weight 10 and 1 at weight 30 make 50; 3 at weight 2 make 6. The points are then 56 /
    // 10, cut to 5.
    QCOMPARE(NilamTotalR1(sums), 50);
    QCOMPARE(NilamTotalG(sums), 6);
    QCOMPARE(NilamPoints(sums), 5);
  }

  // Weeks run Monday to Sunday and belong to the month of their Thursday.
  void readingWeek_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("week");
    // The Thursday of this week is 3 April, the first Thursday of its month, so a date in March
    // gives week 1. In the next row 1 March belongs to Thursday 27 February, the fourth of that
    // month.
    QTest::newRow("Mon 31 Mar 2025, week of 3 Apr") << QDate(2025, 3, 31) << 1;
    QTest::newRow("Sat 1 Mar 2025, last week of Feb") << QDate(2025, 3, 1) << 4;
    QTest::newRow("Mon 3 Mar 2025") << QDate(2025, 3, 3) << 1;
    QTest::newRow("Sun 9 Mar 2025") << QDate(2025, 3, 9) << 1;
    QTest::newRow("Thu 30 Jan 2025, fifth week") << QDate(2025, 1, 30) << 5;
    QTest::newRow("Wed 1 Jan 2025, first week") << QDate(2025, 1, 1) << 1;
    QTest::newRow("Thu 14 Mar 2024") << QDate(2024, 3, 14) << 2;
    // A null date gives 0, which no real week has.
    QTest::newRow("invalid date") << QDate() << 0;
  }
  void readingWeek() {
    QFETCH(QDate, date);
    QFETCH(int, week);
    QCOMPARE(ReadingWeekOfMonth(date), week);
  }

  void readingPeriod_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("week");
    QTest::addColumn<QString>("period");
    // The text is two digits of the year, two of the month and one of the week, padded with zeros
    // so that it is five characters long: 2009, 10, 5 gives "09105".
    QTest::newRow("2024/3/2") << 2024 << 3 << 2 << "24032";
    QTest::newRow("2024/12/4") << 2024 << 12 << 4 << "24124";
    QTest::newRow("2025/1/1") << 2025 << 1 << 1 << "25011";
    QTest::newRow("2009/10/5") << 2009 << 10 << 5 << "09105";
  }
  void readingPeriod() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, week);
    QFETCH(QString, period);
    QCOMPARE(ReadingPeriod(year, month, week), period);
    // The text has lost the century, so the way back needs a date from the same century as the
    // year; any day of that year will do.
    const TReadingPeriod back = SplitPeriod(period, QDate(year, 6, 1));
    QVERIFY(back.Valid);
    QCOMPARE(back.Year, year);
    QCOMPARE(back.Month, month);
    QCOMPARE(back.Week, week);
  }

  // The year's century is the work date's; texts that are no period are not valid.
  void splitPeriod() {
    QCOMPARE(SplitPeriod(QStringLiteral("99121"), QDate(2025, 3, 31)).Year, 2099);
    QCOMPARE(SplitPeriod(QStringLiteral("99121"), QDate(1999, 3, 31)).Year, 1999);
    // Refused are the wrong lengths (0, 4 and 6 characters), month 13, month 00 and a letter among
    // the digits.
    for (const char* bad : {"", "2403", "24132", "24006", "2403x", "240320"})
      QVERIFY2(!SplitPeriod(QLatin1String(bad), QDate(2025, 1, 1)).Valid, bad);
  }

  void pagesToBooks_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("cntPage");
    QTest::addColumn<int>("pageTot");
    QTest::addColumn<int>("books");
    // An unfinished book does not count: 10 pages at 3 a book are 3 books, and 2 pages are none.
    QTest::newRow("pages 10 of 3") << 10 << 1 << 3 << 3;
    QTest::newRow("pages 2 of 3") << 2 << 1 << 3 << 0;
    QTest::newRow("pages 120 of 50") << 120 << 1 << 50 << 2;
    QTest::newRow("books, no page counting") << 120 << 0 << 50 << 120;
    // With a page total of 0 the count comes back unchanged, even with page counting on, since
    // there is nothing to divide by.
    QTest::newRow("PageTot 0 with CntPage") << 130 << 1 << 0 << 130;
  }
  void pagesToBooks() {
    QFETCH(int, count);
    QFETCH(int, cntPage);
    QFETCH(int, pageTot);
    QFETCH(int, books);
    QCOMPARE(PagesToBooks(count, cntPage, pageTot), books);
  }

  // The mark is the number of sessions times the smaller of listener and marks: 2 * min(5, 3) = 6
  // and 4 * min(3, 5) = 12. An activity worth 0 therefore gives 0.
  void readerMark_data() {
    QTest::addColumn<int>("listener");
    QTest::addColumn<int>("numSess");
    QTest::addColumn<int>("marks");
    QTest::addColumn<int>("points");
    QTest::newRow("listener above marks") << 5 << 2 << 3 << 6;
    QTest::newRow("listener below marks") << 2 << 2 << 3 << 4;
    QTest::newRow("listener 3, 4 sessions, worth 5") << 3 << 4 << 5 << 12;
    QTest::newRow("listener 6, 4 sessions, worth 5") << 6 << 4 << 5 << 20;
    QTest::newRow("unknown activity") << 6 << 4 << 0 << 0;
  }
  void readerMark() {
    QFETCH(int, listener);
    QFETCH(int, numSess);
    QFETCH(int, marks);
    QFETCH(int, points);
    QCOMPARE(ReaderMark(listener, numSess, marks), points);
  }

  // Attending at least maxDays meetings counts as full attendance: 20 - 5 = 15 reaches 12 and
  // gives 1.0. Below the limit, or with a limit of 0, the plain share counts: 16 / 20 = 0.8.
  void attendanceRatio_data() {
    QTest::addColumn<int>("meetings");
    QTest::addColumn<int>("absent");
    QTest::addColumn<int>("maxDays");
    QTest::addColumn<double>("ratio");
    QTest::newRow("attended 15 of 20, limit 12") << 20 << 5 << 12 << 1.0;
    QTest::newRow("attended 15 of 20, no limit") << 20 << 5 << 0 << 0.75;
    QTest::newRow("attended 16 of 20, limit 15") << 20 << 4 << 15 << 1.0;
    QTest::newRow("attended 16 of 20, limit 17") << 20 << 4 << 17 << 0.8;
    // No meetings at all gives the full ratio instead of a division by zero.
    QTest::newRow("never met") << 0 << 0 << 0 << 1.0;
  }
  void attendanceRatio() {
    QFETCH(int, meetings);
    QFETCH(int, absent);
    QFETCH(int, maxDays);
    QFETCH(double, ratio);
    QCOMPARE(CcAttendanceRatio(meetings, absent, maxDays), ratio);
  }

  void attendanceMark() {
    // The ratio scales a full mark of 50, or of 40 when the flag is set.
    QCOMPARE(CcAttendanceMark(1.0, false), 50.0);
    QCOMPARE(CcAttendanceMark(1.0, true), 40.0);
    QCOMPARE(CcAttendanceMark(0.8, true), 32.0);  // 16 of 20 meetings
  }

  // The total is the average of the two best kinds plus the bonus, and the lowest kind is left
  // out: (45 + 30) / 2 + 2 = 39.5. The rows change which kind is lowest.
  void studentMark_data() {
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("c");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("bonus");
    QTest::addColumn<bool>("ccm110");
    QTest::addColumn<double>("total");
    QTest::newRow("U 30, C 45, S 20, bonus 2") << 30.0 << 45.0 << 20.0 << 2.0 << false << 39.5;
    QTest::newRow("70, 60, 80, bonus 3") << 70.0 << 60.0 << 80.0 << 3.0 << false << 78.0;
    QTest::newRow("U best, S second") << 80.0 << 10.0 << 60.0 << 0.0 << false << 70.0;
    QTest::newRow("C best, S second") << 10.0 << 80.0 << 60.0 << 0.0 << false << 70.0;
    QTest::newRow("all equal") << 50.0 << 50.0 << 50.0 << 1.0 << false << 51.0;
    // The division by 1.1 comes before the average and leaves the bonus alone: 49.5 becomes 45, 33
    // becomes 30, and 37.5 + 2 is 39.5.
    QTest::newRow("110 scheme divides each kind") << 33.0 << 49.5 << 22.0 << 2.0 << true << (49.5 / 1.1 + 33.0 / 1.1) / 2 + 2;
  }
  void studentMark() {
    QFETCH(double, u);
    QFETCH(double, c);
    QFETCH(double, s);
    QFETCH(double, bonus);
    QFETCH(bool, ccm110);
    QFETCH(double, total);
    TCcMark m;
    m.Ccm110 = ccm110;
    m.Bonus = bonus;
    // A kind's mark is the sum of its parts, so one filled part stands for the whole mark. Each
    // kind uses a different part, which also shows that the part chosen does not matter.
    m.Types[0].Hd = u;
    m.Types[1].Lb = c;
    m.Types[2].Kd = s;
    QCOMPARE(m.Total(), total);
  }

  void typeMarkAddsTheSixParts() {
    // Under the 110-mark scheme six parts of 40, 20, 20, 10, 10 and 10 make a kind's mark of 100.
    TCcMark m;
    m.Ccm110 = true;
    // The parts add up to 110, which the scheme's divisor of 1.1 brings back to 100.
    m.Types[1] = {40, 20, 20, 10, 10, 10};
    QCOMPARE(m.TypeMark(1), 110.0 / 1.1);
    QCOMPARE(CcTypeIndex("U"), 0);
    QCOMPARE(CcTypeIndex("S"), 2);
    // An unknown kind gives -1, so the result has to be checked before it is used as an index into
    // Types.
    QCOMPARE(CcTypeIndex("X"), -1);
  }
};

QV_REGISTER_TEST(tst_ReadAndCcMarks)
#include "tst_ReadAndCcMarks.moc"
