// The one-day views on a real school database: the check list per open class (roll without the
// quit year, present, absent and late when the register was taken, 0 without it), its monthly form
// ("H" on a holiday, "0" without a register, the number present otherwise), and the daily analysis
// by sex, race and citizenship with the students who came and left that day.
#include <QScopeGuard>
#include <QTest>

#include "attendance/AttChkData.h"
#include "platform/core/Errors.h"
#include "tests/attendance/AttRepTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using attrep::Seek;

namespace {
const QDate kDay(2026, 3, 4);
int ChkInt(Dataset& ds, const char* f) { return ds.FieldValue(QLatin1String(f)).toInt(); }
}  // namespace

class tst_AttChkData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  TdmMain& main() { return *school_.main; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("attchk.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    const attrep::Fixture f{main()};
    f.clear({"AbsentD", "Absent", "Student", "Class", "Holiday"});
    f.schoolYear();
    f.cls(QStringLiteral("4B"), 2);
    f.cls(QStringLiteral("4A"), 1);
    f.cls(QStringLiteral("1A"), 1);
    f.cls(QStringLiteral("5A"), 1, 1);  // closed
    const QDate reg(2025, 1, 2);
    const QString none;
    f.student(QStringLiteral("A01"), QStringLiteral("4A"), QStringLiteral("F"), reg);
    f.student(QStringLiteral("A06"), QStringLiteral("4A"), QStringLiteral("F"), reg);
    f.student(QStringLiteral("A02"), QStringLiteral("4A"), QStringLiteral("M"), reg);
    f.student(QStringLiteral("A03"), QStringLiteral("4A"), QStringLiteral("M"), reg, {}, {}, QStringLiteral("C"),
              QStringLiteral("SINGAPURA"));
    f.student(QStringLiteral("A04"), QStringLiteral("4A"), QStringLiteral("M"), reg, {}, {}, QStringLiteral("C"),
              QStringLiteral("MALAYSIA"), 0, 2025);  // of a quit year
    f.student(QStringLiteral("A05"), QStringLiteral("4A"), QStringLiteral("M"), kDay.addDays(1));
    // T01 moves from 4A to 4B on the day: the copy left in 4A quits that day.
    f.student(QStringLiteral("Q01"), QStringLiteral("4A"), QStringLiteral("F"), reg, kDay);
    f.student(QStringLiteral("T01"), QStringLiteral("4B"), QStringLiteral("F"), reg, {}, kDay, QStringLiteral("I"));
    f.student(QStringLiteral("C01"), QStringLiteral("1A"), QStringLiteral("M"), kDay);
    f.mark(QStringLiteral("4A"), kDay, QStringLiteral("A01"), QStringLiteral("S"));
    f.mark(QStringLiteral("4A"), kDay, QStringLiteral("A06"), QStringLiteral("L"));
    f.mark(QStringLiteral("4A"), kDay.addDays(-1), QStringLiteral("A01"), QStringLiteral("0"));
    f.holiday(QStringLiteral("4"), QDate(2026, 3, 6));
  }

  // Open classes in standard and position order; the register of 4A taken, that of 4B not.
  void dailyCheckList() {
    TAttChkData data(main());
    data.Build({kDay, false});
    MemDataset& m = *data.Master();
    QVERIFY(data.Monthly()->IsEmpty());
    QCOMPARE(attrep::Column(m, QStringLiteral("CLASS")), (QStringList{"1A", "4A", "4B"}));
    QVERIFY(Seek(m, QStringLiteral("CLASS"), QStringLiteral("4A")));
    QCOMPARE(ChkInt(m, "TotStu"), 4);  // A01, A06, A02, A03: not the quit year, the later one or the copy
    QCOMPARE(ChkInt(m, "Absent"), 1);
    QCOMPARE(ChkInt(m, "Late"), 1);
    QCOMPARE(ChkInt(m, "Present"), 3);
    QCOMPARE(m.FieldValue(QStringLiteral("RepDate")).toDate(), kDay);
    QCOMPARE(m.FieldValue(QStringLiteral("CDesc")).toString(), QStringLiteral("Kelas 4A"));
    QVERIFY(Seek(m, QStringLiteral("CLASS"), QStringLiteral("4B")));
    QCOMPARE(ChkInt(m, "TotStu"), 1);
    QCOMPARE(ChkInt(m, "Present") + ChkInt(m, "Absent") + ChkInt(m, "Late"), 0);
  }

  void monthlyCheckList() {
    TAttChkData data(main());
    data.Build({kDay, true});
    QVERIFY(data.Master()->IsEmpty());
    MemDataset& t = *data.Monthly();
    QVERIFY(Seek(t, QStringLiteral("CLASS"), QStringLiteral("4A")));
    QCOMPARE(t.FieldValue(QStringLiteral("RepDate")).toDate(), QDate(2026, 3, 1));
    QCOMPARE(t.FieldValue(QStringLiteral("D3")).toString(), QStringLiteral("4"));   // A01 absent of 5 on roll
    QCOMPARE(t.FieldValue(QStringLiteral("D4")).toString(), QStringLiteral("3"));
    QCOMPARE(t.FieldValue(QStringLiteral("D5")).toString(), QStringLiteral("0"));   // no register
    QCOMPARE(t.FieldValue(QStringLiteral("D6")).toString(), QStringLiteral("H"));
    QCOMPARE(t.FieldValue(QStringLiteral("D31")).toString(), QStringLiteral("0"));
  }

  // 4A by sex: the quit year counts here; the non-citizen only as such; the girl marked late is
  // present; the copy left by the transfer has left that day, and the transfer came to 4B.
  void dailyAnalysis() {
    TAttDailyData data(main());
    data.Build(kDay);
    MemDataset& m = *data.Master();
    QCOMPARE(m.RecordCount(), 3);
    QVERIFY(Seek(m, QStringLiteral("CLASS"), QStringLiteral("4A")));
    QCOMPARE(m.FieldValue(QStringLiteral("RepDay")).toString(), QStringLiteral("Wednesday"));
    QCOMPARE(m.FieldValue(QStringLiteral("Standard")).toString(), QStringLiteral("4"));
    const QList<QPair<const char*, int>> expected{
        {"LM", 1},   {"LC", 1},   {"LI", 0},    {"LO", 0},   {"LWNA", 1}, {"LReg", 3},   {"PM", 2},    {"PC", 0},
        {"PWNA", 0}, {"PReg", 2}, {"LAbs", 0},  {"PAbs", 1}, {"LLate", 0}, {"PLate", 1}, {"LTotal", 3}, {"PTotal", 1},
        {"LPTotal", 4}, {"LIn", 0}, {"PIn", 0}, {"LOut", 0}, {"POut", 1}};
    for (const auto& [field, n] : expected) QVERIFY2(ChkInt(m, field) == n, qPrintable(QStringLiteral("%1 = %2").arg(QLatin1String(field)).arg(ChkInt(m, field))));
    QVERIFY(Seek(m, QStringLiteral("CLASS"), QStringLiteral("4B")));
    QCOMPARE(ChkInt(m, "PIn"), 1);
    QCOMPARE(ChkInt(m, "PI"), 1);
    QCOMPARE(ChkInt(m, "PReg"), 1);
    // Registered that day without a transfer: came that day.
    QVERIFY(Seek(m, QStringLiteral("CLASS"), QStringLiteral("1A")));
    QCOMPARE(ChkInt(m, "LIn"), 1);
    QCOMPARE(ChkInt(m, "LReg"), 1);
  }

  // A class description as long as the class table holds is carried whole into the check lists
  // and the daily analysis, never refused.
  void longClassDescription_data() {
    QTest::addColumn<int>("view");  // 0 daily check list, 1 monthly check list, 2 daily analysis
    QTest::newRow("daily check list") << 0;
    QTest::newRow("monthly check list") << 1;
    QTest::newRow("daily analysis") << 2;
  }
  void longClassDescription() {
    QFETCH(int, view);
    const QString desc = QStringLiteral("Empat Bestari Cemerlang Gemilang Terbilang Dinamik");
    main().db->ExecuteNonQuery(QStringLiteral("UPDATE Class SET CDesc = ? WHERE Code = '4A'"), {desc});
    auto restore = qScopeGuard(
        [this] { main().db->ExecuteNonQuery(QStringLiteral("UPDATE Class SET CDesc = 'Kelas 4A' WHERE Code = '4A'")); });
    TAttChkData checks(main());
    TAttDailyData daily(main());
    if (view < 2) checks.Build({kDay, view == 1});
    else daily.Build(kDay);
    MemDataset& m = view == 0 ? *checks.Master() : view == 1 ? *checks.Monthly() : *daily.Master();
    QVERIFY(Seek(m, QStringLiteral("CLASS"), QStringLiteral("4A")));
    QCOMPARE(m.FieldValue(QStringLiteral("CDesc")).toString(), desc);
  }
};

QV_REGISTER_TEST(tst_AttChkData)
#include "tst_AttChkData.moc"
