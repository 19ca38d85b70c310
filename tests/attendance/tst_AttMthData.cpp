// The monthly attendance analyses on a real school database: one class's twelve months (averages,
// percentage, a month without school days, a month not begun counted as attended), each class's
// monthly percentages with the total line (classes at 95.5 and 97.25 give 96.375, a class without
// pupils on roll that month is left out), and the total line's year figure when the classes
// counted different months.
#include <QTest>
#include <cmath>

#include "attendance/AttMthData.h"
#include "platform/core/Errors.h"
#include "tests/attendance/AttRepTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using attrep::Seek;

namespace {
bool Near(double a, double b) { return std::abs(a - b) < 0.00005; }
double MthVal(Dataset& ds, const char* f) { return ds.FieldValue(QLatin1String(f)).toDouble(); }
}  // namespace

class tst_AttMthData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  TdmMain& main() { return *school_.main; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("attmth.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    main().Session.WorkDate = QDate(2026, 4, 30);
    const attrep::Fixture f{main()};
    f.clear({"AbsentD", "Absent", "Student", "Class", "Holiday"});
    f.schoolYear();
    // March 2026 has 20 school days in standard 4: its weekends and the 30th and 31st are holidays.
    for (QDate d(2026, 3, 1); d.month() == 3; d = d.addDays(1))
      if (d.dayOfWeek() >= 6 || d.day() >= 30) f.holiday(QStringLiteral("4"), d);
    for (const char* c : {"4A", "4B", "4C"}) f.cls(QLatin1String(c));
    // The school days of March from the 2nd on, in order.
    QList<QDate> schoolDays;
    for (QDate d(2026, 3, 2); d.day() < 30; d = d.addDays(1))
      if (d.dayOfWeek() < 6) schoolDays << d;
    // 4A: 10 students, 9 counted absences in March (and a late mark that does not count): 95.5.
    for (int i = 1; i <= 10; ++i) f.student(QStringLiteral("A%1").arg(i), QStringLiteral("4A"), QStringLiteral("M"), QDate(2025, 1, 2));
    for (int i = 0; i < 9; ++i) f.mark(QStringLiteral("4A"), schoolDays[i], QStringLiteral("A1"), QStringLiteral("S"));
    f.mark(QStringLiteral("4A"), QDate(2026, 3, 2), QStringLiteral("A2"), QStringLiteral("L"));
    // 4B: 20 students, 11 counted absences: 97.25.
    for (int i = 1; i <= 20; ++i) f.student(QStringLiteral("B%1").arg(i), QStringLiteral("4B"), QStringLiteral("F"), QDate(2025, 1, 2));
    for (int i = 0; i < 11; ++i) f.mark(QStringLiteral("4B"), schoolDays[i], QStringLiteral("B%1").arg(i + 1), QStringLiteral("0"));
    // 4C: nobody before April.
    f.student(QStringLiteral("C1"), QStringLiteral("4C"), QStringLiteral("M"), QDate(2026, 4, 1));
  }

  // March: 200 student-days, 191 attended over 20 days; December lies after the school year; June
  // lies after the work date: no school day of it has been attended yet.
  void classTwelveMonths() {
    TAttMthAnData data(main());
    data.Build({QStringLiteral("4A"), 2026});
    MemDataset& m = *data.Master();
    QCOMPARE(m.RecordCount(), 12);
    QCOMPARE(attrep::Column(m, QStringLiteral("MonthTitle")).first(), QStringLiteral("Januari"));
    QVERIFY(Seek(m, QStringLiteral("MonthTitle"), QStringLiteral("Mac")));
    QCOMPARE(m.FieldValue(QStringLiteral("Schday")).toInt(), 20);
    QCOMPARE(m.FieldValue(QStringLiteral("TotalStu")).toInt(), 200);
    QCOMPARE(m.FieldValue(QStringLiteral("Attendance")).toInt(), 191);
    QVERIFY(Near(MthVal(m, "AvTotalStu"), 10.0));
    QVERIFY(Near(MthVal(m, "AvAttendance"), 9.55));
    QVERIFY(Near(MthVal(m, "AttPcnt"), 95.5));
    QVERIFY(Seek(m, QStringLiteral("MonthTitle"), QStringLiteral("Disember")));
    QCOMPARE(m.FieldValue(QStringLiteral("Schday")).toInt(), 0);
    QCOMPARE(MthVal(m, "AvTotalStu") + MthVal(m, "AvAttendance") + MthVal(m, "AttPcnt"), 0.0);
    QVERIFY(Seek(m, QStringLiteral("MonthTitle"), QStringLiteral("Jun")));
    QCOMPARE(m.FieldValue(QStringLiteral("Schday")).toInt(), 0);
    QCOMPARE(MthVal(m, "TotalStu") + MthVal(m, "Attendance") + MthVal(m, "AttPcnt"), 0.0);
    // A class nobody is in before April: 0 per cent in March.
    data.Build({QStringLiteral("4C"), 2026});
    QVERIFY(Seek(m, QStringLiteral("MonthTitle"), QStringLiteral("Mac")));
    QCOMPARE(MthVal(m, "AttPcnt"), 0.0);
  }

  // The total line averages each month over the classes of the range that had pupils on roll on
  // its school days: 4C, empty until April, brings neither March nor January (every pupil of 4A
  // and 4B came every day) down. Its year figure divides the sum of those averages by the months
  // any class counted, not by the months the last class counted.
  void byClassWithTotalLine() {
    TAttMthCData data(main());
    data.Build({QStringLiteral("4A"), QStringLiteral("4C"), 2026, QDate(2026, 4, 30)});
    MemDataset& m = *data.Master();
    QCOMPARE(attrep::Column(m, QStringLiteral("CLASS")), (QStringList{"4A", "4B", "4C", "Tt"}));
    QVERIFY(Seek(m, QStringLiteral("CLASS"), QStringLiteral("4A")));
    QVERIFY(Near(MthVal(m, "AttPcnt3"), 95.5));
    QVERIFY(Near(MthVal(m, "AttPcnt5"), 0.0));  // May has not begun on 30/04
    QVERIFY(Seek(m, QStringLiteral("CLASS"), QStringLiteral("4B")));
    QVERIFY(Near(MthVal(m, "AttPcnt3"), 97.25));
    QVERIFY(Seek(m, QStringLiteral("CLASS"), QStringLiteral("4C")));
    QVERIFY(Near(MthVal(m, "AttPcnt3"), 0.0));
    QVERIFY(Near(MthVal(m, "AttPcnt4"), 100.0));
    QVERIFY(Near(MthVal(m, "AttPcnt13"), 100.0));  // April alone
    QVERIFY(Seek(m, QStringLiteral("CLASS"), QStringLiteral("Tt")));
    QVERIFY2(Near(MthVal(m, "AttPcnt3"), 96.375), qPrintable(QString::number(MthVal(m, "AttPcnt3"))));
    QVERIFY2(Near(MthVal(m, "AttPcnt1"), 100.0), qPrintable(QString::number(MthVal(m, "AttPcnt1"))));
    QVERIFY2(Near(MthVal(m, "AttPcnt4"), 100.0), qPrintable(QString::number(MthVal(m, "AttPcnt4"))));
    double sum = 0;
    for (int i = 1; i <= 12; ++i) sum += m.FieldValue(QStringLiteral("AttPcnt%1").arg(i)).toDouble();
    // January to April counted: four months, whatever 4C (the last class) counted.
    QVERIFY2(std::abs(MthVal(m, "AttPcnt13") - sum / 4) < 0.0001, qPrintable(QString::number(MthVal(m, "AttPcnt13"))));
    QCOMPARE(m.FieldValue(QStringLiteral("Year")).toInt(), 2026);
    QCOMPARE(TAttMthCData::Title(2026), QStringLiteral("Peratus Kehadiran Murid Mengikut Kelas Tahun 2026"));
  }

  // A range outside the classes gives no line at all; a reversed range the range message.
  void emptyAndReversedRange() {
    TAttMthCData data(main());
    data.Build({QStringLiteral("6A"), QStringLiteral("6Z"), 2026, QDate(2026, 4, 30)});
    QVERIFY(data.Master()->IsEmpty());
    try {
      data.Build({QStringLiteral("4C"), QStringLiteral("4A"), 2026, {}});
      QFAIL("a reversed range was taken");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Invalid Range For Class ID"));
    }
  }
};

QV_REGISTER_TEST(tst_AttMthData)
#include "tst_AttMthData.moc"
