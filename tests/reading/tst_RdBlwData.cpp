// Below satisfactory: each language's pages divided apart, a total equal to the threshold not
// listed, a current student without any reading or loan of the year not listed, loans only, a
// loan during the last day counted, week 5 of December in the year, the orders, a standard
// without settings passed over (the classes after it still count), the year text.
#include <QTest>

#include "platform/data/Dataset.h"
#include "reading/RdBlwData.h"
#include "tests/reading/ReadRepTestSupport.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using readrep::Fixture;
using readrep::FieldRows;

class tst_RdBlwData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void belowThreshold_data() {
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("Total#,Class") << 0 << QStringList{"3A:S01:2", "3B:S11:2", "3A:S06:1", "5A:S51:1"};
    QTest::newRow("Class,Total#") << 1 << QStringList{"3A:S01:2", "3A:S06:1", "3B:S11:2", "5A:S51:1"};
    QTest::newRow("Class,StuID") << 2 << QStringList{"3A:S01:2", "3A:S06:1", "3B:S11:2", "5A:S51:1"};
  }
  void belowThreshold() {
    QFETCH(int, order);
    READ_SCHOOL(school, "rdblw.fdb");
    const Fixture f{main};
    f.stu(QStringLiteral("S06"), QStringLiteral("3A"), 6);
    f.cls(QStringLiteral("4A"), QStringLiteral("4"), 1);
    f.cls(QStringLiteral("5A"), QStringLiteral("5"), 1);
    f.stu(QStringLiteral("S51"), QStringLiteral("5A"), 1);
    f.def(QStringLiteral("3"), 1, 10, 1, 3);
    f.def(QStringLiteral("5"), 0, 0, 0, 3);
    f.read(QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S01"), {{"Mal_Bk", 25}, {"Ing_nBk", 9}});
    f.read(QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S02"), {{"Mal_Bk", 30}});  // at the threshold
    f.read(QStringLiteral("3A"), QStringLiteral("23011"), QStringLiteral("S03"), {{"Mal_Bk", 5}});   // another year only: not listed
    f.book(QStringLiteral("B1"), QStringLiteral("M"), true, 10);
    f.loan(QStringLiteral("S06"), QStringLiteral("B1"), QDateTime(QDate(2024, 3, 31), QTime(15, 0)));
    f.loan(QStringLiteral("S06"), QStringLiteral("B1"), QDateTime(QDate(2024, 4, 1), QTime(8, 0)));  // after the month
    f.read(QStringLiteral("3B"), QStringLiteral("24125"), QStringLiteral("S11"), {{"Mal_Bk", 20}});   // week 5 of December
    f.read(QStringLiteral("5A"), QStringLiteral("24011"), QStringLiteral("S51"), {{"Mal_Bk", 1}});    // after standard 4, which has no settings
    TRdBlwData data;
    TRdBlwCriteria c{QStringLiteral("3A"), QStringLiteral("5A"), 2024, 1, 3, order};
    QVERIFY(data.Build(*main.db, c));
    QTEST(FieldRows(*data.Master(), {"Class", "StuID", "TotalBk"}), "rows");
    QCOMPARE(TRdBlwData::YearText(c), QStringLiteral("1-3/2024"));
    data.Master()->First();
    QCOMPARE(data.Master()->FieldByName(QStringLiteral("Reward")).AsString(), QString());
    QCOMPARE(data.Master()->FieldByName(QStringLiteral("CDesc")).AsString(), QStringLiteral("Tiga Amanah"));
    QVERIFY(!data.Build(*main.db, {QStringLiteral("6A"), QStringLiteral("6Z"), 2024, 1, 12, 0}));
  }
};
QV_REGISTER_TEST(tst_RdBlwData)
#include "tst_RdBlwData.moc"
