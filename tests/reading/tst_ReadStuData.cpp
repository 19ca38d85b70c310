// Student Reading Info: every current student of the class in seat order, all of a student's
// readings of each month (also those entered for another class), loans by the settings, page
// counting; no student gives nothing to print; a standard without settings gives no rows.
#include <QTest>

#include "platform/data/Dataset.h"
#include "reading/ReadStuData.h"
#include "tests/reading/ReadRepTestSupport.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using readrep::Fixture;
using readrep::FieldRows;

class tst_ReadStuData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void studentsOfAClass() {
    READ_SCHOOL(school, "readstu.fdb");
    const Fixture f{main};
    f.def(QStringLiteral("3"), 1, 10, 1);
    f.read(QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S01"), {{"Mal_Bk", 25}, {"Chi_nBk", 4}});
    f.read(QStringLiteral("3B"), QStringLiteral("24125"), QStringLiteral("S01"), {{"Mal_Bk", 6}});  // another class, week 5
    f.read(QStringLiteral("3A"), QStringLiteral("23011"), QStringLiteral("S01"), {{"Mal_Bk", 50}});  // another year
    f.book(QStringLiteral("B1"), QStringLiteral("E"), false, 30);
    f.loan(QStringLiteral("S02"), QStringLiteral("B1"), QDateTime(QDate(2024, 5, 31), QTime(16, 0)));
    TReadStuData data;
    QVERIFY(data.Build(*main.db, {2024, QStringLiteral("3A")}));
    MemDataset& t = *data.Master();
    QCOMPARE(FieldRows(t, {"ItemNo", "StuName", "Sex", "CDesc"}),
             (QStringList{"1:Aminah:P:Tiga Amanah", "2:Bala:L:Tiga Amanah", "3:Chong:L:Tiga Amanah"}));
    t.First();
    QCOMPARE(t.FieldByName(QStringLiteral("BM1")).AsInteger(), 25);
    QCOMPARE(t.FieldByName(QStringLiteral("BM12")).AsInteger(), 6);
    QCOMPARE(t.FieldByName(QStringLiteral("BC1n")).AsInteger(), 4);
    QCOMPARE(t.FieldByName(QStringLiteral("TotBM")).AsInteger(), 31);
    QCOMPARE(t.FieldByName(QStringLiteral("TotBkM")).AsInteger(), 3);
    QCOMPARE(t.FieldByName(QStringLiteral("Total")).AsInteger(), 3);
    QCOMPARE(t.FieldByName(QStringLiteral("TotnBkC")).AsInteger(), 0);
    t.Next();
    QCOMPARE(t.FieldByName(QStringLiteral("BI5n")).AsInteger(), 30);  // the loan's pages
    QCOMPARE(t.FieldByName(QStringLiteral("Totn")).AsInteger(), 3);
    QCOMPARE(t.FieldByName(QStringLiteral("Standard")).AsString(), QStringLiteral("3"));

    QVERIFY(!data.Build(*main.db, {2024, QStringLiteral("9Z")}));  // no student: nothing to print
    f.exec(QStringLiteral("DELETE FROM NilamDef"));
    QVERIFY(data.Build(*main.db, {2024, QStringLiteral("3A")}));
    QVERIFY(t.IsEmpty());
  }
};
QV_REGISTER_TEST(tst_ReadStuData)
#include "tst_ReadStuData.moc"
