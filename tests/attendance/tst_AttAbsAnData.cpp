// The monthly head counts on a real school database: absent and truant students and student-days
// per standard with their percentages (a standard with nobody on roll gives 0), and one class's
// roll at each month's end by sex and race, with and without the students who had a counted
// absence in the month.
#include <QTest>
#include <cmath>

#include "attendance/AttAbsAnData.h"
#include "tests/attendance/AttRepTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using attrep::Seek;

namespace {
int Int(Dataset& ds, const char* f) { return ds.FieldValue(QLatin1String(f)).toInt(); }
double Val(Dataset& ds, const char* f) { return ds.FieldValue(QLatin1String(f)).toDouble(); }
}  // namespace

class tst_AttAbsAnData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  TdmMain& main() { return *school_.main; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("attabsan.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    const attrep::Fixture f{main()};
    f.clear({"AbsentD", "Absent", "Student", "Class", "Holiday"});
    f.schoolYear();
    f.cls(QStringLiteral("3A"));
    f.cls(QStringLiteral("3B"), 2);
    const QDate reg(2025, 1, 2);
    f.student(QStringLiteral("S1"), QStringLiteral("3A"), QStringLiteral("M"), reg);
    f.student(QStringLiteral("S2"), QStringLiteral("3A"), QStringLiteral("M"), reg, {}, {}, QStringLiteral("C"));
    f.student(QStringLiteral("S3"), QStringLiteral("3A"), QStringLiteral("F"), reg, {}, {}, QStringLiteral("I"));
    f.student(QStringLiteral("S4"), QStringLiteral("3A"), QStringLiteral("F"), QDate(2026, 6, 1), {}, {}, QStringLiteral("X"));
    f.student(QStringLiteral("S5"), QStringLiteral("3B"), QStringLiteral("M"), reg);
    // S1 sick three days of March; S2 truant once; S3 late every weekday.
    for (int d : {3, 4, 5}) f.mark(QStringLiteral("3A"), QDate(2026, 3, d), QStringLiteral("S1"), QStringLiteral("S"));
    f.mark(QStringLiteral("3A"), QDate(2026, 3, 9), QStringLiteral("S2"), QStringLiteral("P"));
    for (QDate d(2026, 3, 2); d.month() == 3; d = d.addDays(1))
      if (d.dayOfWeek() < 6) f.mark(QStringLiteral("3A"), d, QStringLiteral("S3"), QStringLiteral("L"));
    f.mark(QStringLiteral("3B"), QDate(2026, 2, 10), QStringLiteral("S5"), QStringLiteral("0"));
  }

  // Standard 3 in March: four on roll over 31 school days; S1 once as a student and three times as
  // days; the truant day only as truancy; standard 5 has nobody and gives 0 everywhere.
  void absentAndTruant() {
    TAttAbsAnData data(main());
    data.Build({3, 2026});
    MemDataset& m = *data.Master();
    QCOMPARE(attrep::Column(m, QStringLiteral("Standard")), (QStringList{"1", "2", "3", "4", "5", "6"}));
    QVERIFY(Seek(m, QStringLiteral("Standard"), QStringLiteral("3")));
    QCOMPARE(m.FieldValue(QStringLiteral("MonthTitle")).toString(), QStringLiteral("Mac, 2026"));
    QCOMPARE(Int(m, "TotalStu"), 4);
    QCOMPARE(Int(m, "Schday"), 31);
    QCOMPARE(Int(m, "Absent"), 1);
    QCOMPARE(Int(m, "DayAbs"), 3);
    QCOMPARE(Int(m, "Skip"), 1);
    QCOMPARE(Int(m, "DaySkip"), 1);
    QVERIFY(std::abs(Val(m, "AbsPcnt") - 25.0) < 1e-9);
    QVERIFY(std::abs(Val(m, "DayAbsPcnt") - 300.0 / 124) < 1e-9);
    QVERIFY(std::abs(Val(m, "DaySkipPcnt") - 100.0 / 124) < 1e-9);
    QVERIFY(Seek(m, QStringLiteral("Standard"), QStringLiteral("5")));
    QCOMPARE(Int(m, "TotalStu"), 0);
    QCOMPARE(Val(m, "AbsPcnt") + Val(m, "SkipPcnt") + Val(m, "DayAbsPcnt") + Val(m, "DaySkipPcnt"), 0.0);
    QCOMPARE(TAttAbsAnData::Title(3, 2026), QStringLiteral("Penyata Ketidakhadiran Dan Ponteng Bagi Bulan Mac, Tahun 2026"));
  }

  // 3A by month: boys M and C, girls I and, from June, another race; with the attendance check S1
  // drops out of March only, the girl late every day stays.
  void raceRoll() {
    TAttRaceAnData data(main());
    data.Build({QStringLiteral("3A"), 2026, false});
    MemDataset& m = *data.Master();
    QCOMPARE(m.RecordCount(), 12);
    QVERIFY(Seek(m, QStringLiteral("MonthTitle"), QStringLiteral("Mac")));
    QCOMPARE(QList<int>({Int(m, "LM"), Int(m, "LC"), Int(m, "PI"), Int(m, "PO"), Int(m, "JumL"), Int(m, "JumP"), Int(m, "JumLP")}),
             QList<int>({1, 1, 1, 0, 2, 1, 3}));
    QVERIFY(Seek(m, QStringLiteral("MonthTitle"), QStringLiteral("Jun")));
    QCOMPARE(Int(m, "PO"), 1);
    QCOMPARE(Int(m, "JumLP"), 4);
    data.Build({QStringLiteral("3A"), 2026, true});
    QVERIFY(Seek(m, QStringLiteral("MonthTitle"), QStringLiteral("Mac")));
    QCOMPARE(Int(m, "LM"), 0);
    QCOMPARE(Int(m, "LC"), 0);  // a truant day is a counted absence here
    QCOMPARE(Int(m, "PI"), 1);
    QCOMPARE(Int(m, "JumLP"), 1);
    QVERIFY(Seek(m, QStringLiteral("MonthTitle"), QStringLiteral("Februari")));
    QCOMPARE(Int(m, "LM"), 1);
    QCOMPARE(m.FieldValue(QStringLiteral("CLASS")).toString(), QStringLiteral("3A"));
    QCOMPARE(Int(m, "Year"), 2026);
  }
};

QV_REGISTER_TEST(tst_AttAbsAnData)
#include "tst_AttAbsAnData.moc"
