// Six years of reading: the calendar year of each school year, week 5 of December counted, pages
// divided per count, loans of the year by language (other languages left out), earlier years'
// totals as stored, the six-year totals and the award (empty below the first level); no student
// gives nothing to print; a standard without settings gives no rows.
#include <QTest>

#include "platform/data/Dataset.h"
#include "reading/RdYrData.h"
#include "tests/reading/ReadRepTestSupport.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using readrep::Fixture;
using readrep::FieldRows;

class tst_RdYrData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void sixYears() {
    READ_SCHOOL(school, "rdyr.fdb");
    const Fixture f{main};
    f.def(QStringLiteral("3"), 1, 10, 1);
    f.rew(QStringLiteral("NilamRew"), QStringLiteral("3"), QStringLiteral("1"), 10, 20);
    f.read(QStringLiteral("1A"), QStringLiteral("22011"), QStringLiteral("S01"), {{"Mal_Bk", 25}});
    f.history(QStringLiteral("S01"), 2023, {{"Ing_Bk", 7}});
    f.read(QStringLiteral("3A"), QStringLiteral("24125"), QStringLiteral("S01"), {{"Mal_Bk", 10}});  // week 5 of December
    f.book(QStringLiteral("B1"), QStringLiteral("E"), false, 30);
    f.book(QStringLiteral("BX"), QStringLiteral("X"), true, 30);
    f.loan(QStringLiteral("S01"), QStringLiteral("B1"), QDateTime(QDate(2024, 12, 31), QTime(15, 0)));
    f.loan(QStringLiteral("S01"), QStringLiteral("BX"), QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    TRdYrData data;
    QVERIFY(data.Build(*main.db, {2024, QStringLiteral("3A")}));
    MemDataset& t = *data.Master();
    QCOMPARE(FieldRows(t, {"ItemNo", "Column1", "Column2", "Column3", "Column4", "Column6"}),
             (QStringList{"1:2022:2023:2024:2025:2027", "2:2022:2023:2024:2025:2027", "3:2022:2023:2024:2025:2027"}));
    t.First();
    QCOMPARE(FieldRows(t, {"Year1", "Year2", "Year3", "Year4", "Year5", "Year6", "BM1", "BI2", "BM3", "BI3n", "TotBM", "TotBI", "TotnBI",
                      "Total", "Reward"})
                 .first(),
             QStringLiteral("2:7:4:0:0:0:2:7:1:3:3:7:3:13:GANGSA"));
    t.Next();
    QCOMPARE(t.FieldByName(QStringLiteral("Total")).AsInteger(), 0);
    QCOMPARE(t.FieldByName(QStringLiteral("Reward")).AsString(), QString());

    QVERIFY(!data.Build(*main.db, {2024, QStringLiteral("9Z")}));
    f.exec(QStringLiteral("DELETE FROM NilamDef"));
    QVERIFY(data.Build(*main.db, {2024, QStringLiteral("3A")}));
    QVERIFY(t.IsEmpty());
  }
};
QV_REGISTER_TEST(tst_RdYrData)
#include "tst_RdYrData.moc"
