// The monthly attendance sheet of December on the school of a first term (FirstTermSchool: 4A of
// six pupils on roll all year, the weekends holidays, the register taken on 15 and 16 December
// with A6 absent on both, the work date 16 December), against the figures worked out by hand:
// only the days up to the work date are attended, and where every day needs its register only
// the register days; no day after the work date shows a mark or a figure.
#include <QTest>

#include "attendance/AttSheetData.h"
#include "attendance/AttSheetSumData.h"
#include "platform/data/Dataset.h"
#include "tests/attendance/AttRepTestSupport.h"
#include "tests/support/FirstTermSchool.h"
#include "tests/support/TestRegistry.h"

// A pupil's day marks ("." for an empty day; the weekends' holiday names run down their columns
// from the first line: "Sabtu", "Ahad").
using attrep::Days;

class tst_FirstTermAttendance : public QObject {
  Q_OBJECT
  qvtest::FirstTermSchool s_;

 private Q_SLOTS:
  void cleanup() { s_.school.reset(); }

  void decemberSheet_data() {
    QTest::addColumn<int>("absInit");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("present");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("a6");
    // Every day up to the work date: 1-4, 7-11, 14-16 December = 12 days of six pupils.
    QTest::newRow("every day") << 0 << 72 << 70 << "1111SA11111SA111..SA.....SA...." << "1111..11111..1SS...............";
    // Only the two register days.
    QTest::newRow("register days") << 1 << 12 << 10 << "....SA.....SA.11..SA.....SA...." << "..............SS...............";
  }
  void decemberSheet() {
    QFETCH(int, absInit);
    QFETCH(int, expected);
    QFETCH(int, present);
    QFETCH(QString, a1);
    QFETCH(QString, a6);
    QVERIFY2(s_.Create(true, absInit), qPrintable(qvtest::FbTestDb::SkipReason()));
    TAttSheetData data(s_.main());
    TAttSheetCriteria c;
    c.Class = QStringLiteral("4A");
    c.Month = 12;
    c.Year = 2026;
    c.TotalLines = 6;
    data.Build(c);
    QCOMPARE(data.MonthTally().Expected, expected);
    QCOMPARE(data.MonthTally().Present, present);
    QCOMPARE(data.MonthTally().Absent, 2);
    MemDataset& m = *data.Master();
    QCOMPARE(Days(m, QStringLiteral("A1")), a1);
    QCOMPARE(Days(m, QStringLiteral("A6")), a6);
    // The footer: the month's totals, and no figure for a day after the work date.
    MemDataset& f = *data.Footer();
    QCOMPARE(f.RecordCount(), 3);
    for (f.First(); !f.Eof(); f.Next()) {
      for (int d = 17; d <= 31; ++d) QVERIFY2(f.FieldValue(QStringLiteral("D%1").arg(d)).isNull(), qPrintable(QString::number(d)));
      QVERIFY(!f.FieldValue(QStringLiteral("D16")).isNull());
    }
    f.First();
    QCOMPARE(f.FieldValue(QStringLiteral("D16")).toInt(), 1);  // absent on the 16th
    QCOMPARE(f.FieldValue(QStringLiteral("CurrMth")).toInt(), 2);
    f.Next();
    QCOMPARE(f.FieldValue(QStringLiteral("D16")).toInt(), 5);
    QCOMPARE(f.FieldValue(QStringLiteral("CurrMth")).toInt(), present);
    f.Next();
    QCOMPARE(f.FieldValue(QStringLiteral("CurrMth")).toInt(), expected);
    // The summary's school days stop at the work date too.
    MemDataset& sum = *data.Summary();
    sum.First();
    QCOMPARE(sum.FieldValue(QStringLiteral("SchDays")).toInt(), 12);
  }

  // The summary of the class range counts the same month.
  void decemberSummary() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    TAttSheetSumData data(s_.main());
    TAttSheetSumCriteria c;
    c.FromClass = QStringLiteral("4A");
    c.ToClass = QStringLiteral("4A");
    c.Month = 12;
    c.Year = 2026;
    data.Build(c);
    MemDataset& sum = *data.Summary();
    QCOMPARE(sum.RecordCount(), 1);
    sum.First();
    QCOMPARE(sum.FieldValue(QStringLiteral("SchDays")).toInt(), 12);
    QCOMPARE(sum.FieldValue(QStringLiteral("PctAttd")).toDouble(), 70 * 100.0 / 72);
  }
};

QV_REGISTER_TEST(tst_FirstTermAttendance)
#include "tst_FirstTermAttendance.moc"
