// The co-curricular roll statistic: the month's last day, the roll at that day (registered, not
// yet left, transferred), the cells by sex, race and citizenship, one row per group and standard,
// and the factory layout rendered to PDF.
#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "cocurricular/CCRaceStdData.h"
#include "cocurricular/kdCCRaceStdLs.h"
#include "framework/CodeRange.h"
#include "framework/RbRepIO.h"
#include "platform/data/Dataset.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

namespace {
// Group P01 (uniformed): S01 F Malay citizen; S02 M citizen of race K; S03 M non-citizen; S04 M
// Chinese citizen who left on 15 March; S05 M Indian citizen who left on 1 April; S11 (3B) M Malay
// registered on 10 April. P02 has nobody.
void AddRoll(TdmMain& main) {
  Exec(main, QStringLiteral("DELETE FROM ExClass"));
  const QString group = QStringLiteral("INSERT INTO ExClass (Code, Description, CDesc, ExType) VALUES (?, ?, '', ?)");
  Exec(main, group, {"P01", "Pengakap", "U"});
  Exec(main, group, {"P02", "Bulan Sabit Merah", "U"});
  Exec(main, group, {"K01", "Catur", "C"});
  const QString stu = QStringLiteral("UPDATE Student SET ExC1 = 'P01', Nation = ?, Race = ?, RegDate = ?, QDate = ? WHERE Code = ?");
  const QVariant none{QMetaType(QMetaType::QDate)};
  const QDate reg(2020, 1, 6);
  Exec(main, stu, {"MALAYSIA", "M", reg, none, "S01"});
  Exec(main, stu, {"MALAYSIA", "K", reg, none, "S02"});
  Exec(main, stu, {"INDONESIA", "C", reg, none, "S03"});
  Exec(main, stu, {"MALAYSIA", "C", reg, QDate(2025, 3, 15), "S04"});
  Exec(main, stu, {"MALAYSIA", "I", reg, QDate(2025, 4, 1), "S05"});
  Exec(main, stu, {"MALAYSIA", "M", QDate(2025, 4, 10), none, "S11"});
}
}  // namespace

class tst_kdCCRaceStdLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void rollDay_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("day");
    QTest::newRow("February of a leap year") << 2 << 2024 << QDate(2024, 2, 29);
    QTest::newRow("February") << 2 << 2025 << QDate(2025, 2, 28);
    QTest::newRow("December") << 12 << 2025 << QDate(2025, 12, 31);
  }
  void rollDay() {
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QDate, day);
    QCOMPARE(CcRollDay(month, year), day);
  }

  void rollCounts() {
    CC_SCHOOL(school, "ccroll.fdb");
    AddRoll(main);
    TCcRollCounts march;
    march.PM = 1;    // S01
    march.LO = 1;    // S02, race K
    march.LWNA = 1;  // S03
    march.LI = 1;    // S05 leaves on 1 April; S04 left on 15 March
    QCOMPARE(CountCcRoll(*main.db, CcRollDay(3, 2025), QStringLiteral("3"), QStringLiteral("U"), QStringLiteral("P01")), march);
    TCcRollCounts april;
    april.PM = april.LO = april.LWNA = 1;
    april.LM = 1;  // S11 registered in April
    QCOMPARE(CountCcRoll(*main.db, CcRollDay(4, 2025), QStringLiteral("3"), QStringLiteral("U"), QStringLiteral("P01")), april);
    QCOMPARE(CountCcRoll(*main.db, CcRollDay(4, 2025), QStringLiteral("3"), QStringLiteral("C"), QStringLiteral("P01")),
             TCcRollCounts{});  // another type's group column
    QCOMPARE(CountCcRoll(*main.db, CcRollDay(4, 2025), QStringLiteral("4"), QStringLiteral("U"), QStringLiteral("P01")),
             TCcRollCounts{});
    // No nationality: nowhere.
    Exec(main, QStringLiteral("UPDATE Student SET Nation = NULL WHERE Code = 'S01'"));
    march.PM = 0;
    QCOMPARE(CountCcRoll(*main.db, CcRollDay(3, 2025), QStringLiteral("3"), QStringLiteral("U"), QStringLiteral("P01")), march);
  }

  void rowsPerGroupAndStandard() {
    CC_SCHOOL(school, "ccrollrows.fdb");
    AddRoll(main);
    TCCRaceStdData data(main.db);
    data.Build({3, 2025, QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("U"), {}});
    Dataset& m = *data.Master();
    QCOMPARE(m.RecordCount(), 12);  // two groups, six standards each
    QStringList keys;
    for (m.First(); !m.Eof(); m.Next()) {
      keys << m.FieldByName(QStringLiteral("ExClass")).AsString() + m.FieldByName(QStringLiteral("Standard")).AsString();
      QCOMPARE(m.FieldByName(QStringLiteral("JumLP")).AsInteger(),
               m.FieldByName(QStringLiteral("JUMWN")).AsInteger() + m.FieldByName(QStringLiteral("JUMWNA")).AsInteger());
    }
    QCOMPARE(keys.first(), QStringLiteral("P011"));
    QCOMPARE(keys.last(), QStringLiteral("P026"));
    QVERIFY(m.Locate(QStringLiteral("ExClass;Standard"), QVariantList{"P01", "3"}));
    const auto v = [&](const char* f) { return m.FieldByName(QLatin1String(f)).AsInteger(); };
    QCOMPARE((QList<int>{v("LWN"), v("PWN"), v("JUMWN"), v("JUMWNA"), v("JumL"), v("JumP"), v("JumLP"), v("OJum")}),
             (QList<int>{2, 1, 3, 1, 3, 1, 4, 1}));
    QCOMPARE(m.FieldByName(QStringLiteral("MonthTitle")).AsString(), QStringLiteral("Mac, 2025"));
    // A first code above the last: no group, an empty table.
    data.Build({3, 2025, QStringLiteral("Z"), QStringLiteral("A"), QStringLiteral("U"), {}});
    QVERIFY(m.IsEmpty());
  }

  void windowPrintsLayout() {
    CC_SCHOOL(school, "ccrollwin.fdb");
    AddRoll(main);
    SeedReportLayouts(*main.db, QString());
    TrepCCRaceStdLs rep(main);
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(rep.windowTitle(), QStringLiteral("Co-Curriculum Statistic By Standard (Race)"));
    QCOMPARE(rep.spnMonth->value(), main.Session.Today().month());
    QCOMPARE(rep.cboType->currentText(), QStringLiteral("Uniform"));
    QCOMPARE(rep.Criteria().FromGroup, QStringLiteral("K01"));
    QCOMPARE(rep.Criteria().ToGroup, QStringLiteral("P02"));
    rep.spnMonth->setValue(3);
    rep.spnYear->setValue(2025);
    QVERIFY(rep.PrepareData());
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(rep, dir.filePath(QStringLiteral("ccroll.pdf")));
    const QStringList wide = qvtest::OverflowingTexts(rep);
    QVERIFY2(wide.isEmpty(), qPrintable(wide.join(u'\n')));
    for (const QString& s : {QStringLiteral("Pengakap"), QStringLiteral("Mac, 2025"), QStringLiteral("Statistik Ko-Kurrikulum")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
  }
};

QV_REGISTER_TEST(tst_kdCCRaceStdLs)
#include "tst_kdCCRaceStdLs.moc"
