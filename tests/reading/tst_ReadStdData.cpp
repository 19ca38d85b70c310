// Reading Habit By Standard: pages in books by the standard's page total, week 5 in its month,
// only current students, the standard rows, the half-year's months and names, library loans by
// the standard's settings, and books per student (0 without students).
#include <QTest>

#include "platform/data/Dataset.h"
#include "reading/ReadStdData.h"
#include "tests/reading/ReadRepTestSupport.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using readrep::Fixture;
using readrep::FieldRows;

class tst_ReadStdData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void pagesInBooks() {
    READ_SCHOOL(school, "readstd_pages.fdb");
    const Fixture f{main};
    f.def(QStringLiteral("1"));
    f.def(QStringLiteral("2"));
    f.def(QStringLiteral("3"), 1, 20);
    f.def(QStringLiteral("5"));  // after a gap: no row
    f.read(QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S01"), {{"Mal_Bk", 100}, {"Ing_nBk", 7}});
    f.read(QStringLiteral("3A"), QStringLiteral("24035"), QStringLiteral("S02"), {{"Mal_Bk", 30}});  // week 5 of March
    f.read(QStringLiteral("3A"), QStringLiteral("24021"), QStringLiteral("S04"), {{"Mal_Bk", 50}});  // left
    f.read(QStringLiteral("3A"), QStringLiteral("24021"), QStringLiteral("S05"), {{"Mal_Bk", 50}});  // graduated
    f.read(QStringLiteral("3A"), QStringLiteral("24071"), QStringLiteral("S01"), {{"Mal_Bk", 50}});  // other half
    TReadStdData data;
    data.Build(*main.db, {2024, QStringLiteral("1-6"), {}});
    MemDataset& t = *data.Master();
    QCOMPARE(FieldRows(t, {"Standard", "TotStu"}), (QStringList{"1:0", "2:0", "3:4"}));
    QVERIFY(t.Locate(QStringLiteral("Standard"), QStringLiteral("3")));
    QCOMPARE(t.FieldByName(QStringLiteral("BM1")).AsInteger(), 100);
    QCOMPARE(t.FieldByName(QStringLiteral("BM3")).AsInteger(), 30);
    QCOMPARE(t.FieldByName(QStringLiteral("BI1n")).AsInteger(), 7);
    QCOMPARE(t.FieldByName(QStringLiteral("TotBM")).AsInteger(), 130);
    QCOMPARE(t.FieldByName(QStringLiteral("TotBkM")).AsInteger(), 6);
    QCOMPARE(t.FieldByName(QStringLiteral("TotnBI")).AsInteger(), 7);
    QCOMPARE(t.FieldByName(QStringLiteral("TotnBkI")).AsInteger(), 0);
    QCOMPARE(t.FieldByName(QStringLiteral("Total")).AsInteger(), 6);
    QCOMPARE(t.FieldByName(QStringLiteral("Averg")).AsFloat(), 1.5);
    QVERIFY(t.Locate(QStringLiteral("Standard"), QStringLiteral("1")));
    QVERIFY(t.FieldByName(QStringLiteral("Averg")).IsNull());  // no students: no average
    QCOMPARE(data.MonthNames.first(), QStringLiteral("Januari"));

    // "7-12": July is the first month.
    data.Build(*main.db, {2024, QStringLiteral("7-12"), {}});
    QCOMPARE(data.MonthNames, (QStringList{"Julai", "Ogos", "September", "Oktober", "November", "Disember"}));
    QVERIFY(t.Locate(QStringLiteral("Standard"), QStringLiteral("3")));
    QCOMPARE(t.FieldByName(QStringLiteral("BM1")).AsInteger(), 50);
    QCOMPARE(t.FieldByName(QStringLiteral("TotBkM")).AsInteger(), 2);
  }

  // Library loans of the month join the counts by language when the standard counts them: as
  // pages in page mode (divided with the total), one each otherwise.
  void loans_data() {
    QTest::addColumn<int>("cntPage");
    QTest::addColumn<int>("pageTot");
    QTest::addColumn<int>("impLib");
    QTest::addColumn<int>("bm3");
    QTest::addColumn<int>("totBkM");
    QTest::newRow("no loans") << 1 << 20 << 0 << 30 << 6;
    QTest::newRow("pages") << 1 << 20 << 1 << 70 << 8;
    QTest::newRow("books") << 0 << 0 << 1 << 31 << 131;
    QTest::newRow("pages without a total") << 1 << 0 << 1 << 31 << 131;
  }
  void loans() {
    QFETCH(int, cntPage);
    QFETCH(int, pageTot);
    QFETCH(int, impLib);
    READ_SCHOOL(school, "readstd_loans.fdb");
    const Fixture f{main};
    f.def(QStringLiteral("1"));
    f.def(QStringLiteral("2"));
    f.def(QStringLiteral("3"), cntPage, pageTot, impLib);
    f.read(QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S01"), {{"Mal_Bk", 100}});
    f.read(QStringLiteral("3A"), QStringLiteral("24032"), QStringLiteral("S01"), {{"Mal_Bk", 30}});
    f.book(QStringLiteral("B1"), QStringLiteral("M"), true, 40);
    f.loan(QStringLiteral("S02"), QStringLiteral("B1"), QDateTime(QDate(2024, 3, 31), QTime(15, 0)));
    TReadStdData data;
    data.Build(*main.db, {2024, QStringLiteral("1-6"), {}});
    MemDataset& t = *data.Master();
    QVERIFY(t.Locate(QStringLiteral("Standard"), QStringLiteral("3")));
    QTEST(t.FieldByName(QStringLiteral("BM3")).AsInteger(), "bm3");
    QTEST(t.FieldByName(QStringLiteral("TotBkM")).AsInteger(), "totBkM");
  }

  void booksPerStudent() {
    READ_SCHOOL(school, "readstd_frac.fdb");
    const Fixture f{main};
    f.def(QStringLiteral("1"));
    for (int i = 0; i < 8; ++i) f.book(QStringLiteral("B%1").arg(i), QStringLiteral("M"), true, 10);
    TReadStdData data;
    data.Build(*main.db, {2024, QStringLiteral("1-6"), {}});
    QCOMPARE(data.TotalBk, 8);
    QCOMPARE(data.TotalStu, 4);
    QCOMPARE(data.BkFrac, 2.0);
    // A school without current students: 0, not a division by zero.
    f.exec(QStringLiteral("DELETE FROM Student"));
    data.Build(*main.db, {2024, QStringLiteral("1-6"), {}});
    QCOMPARE(data.TotalStu, 0);
    QCOMPARE(data.BkFrac, 0.0);
  }
};
QV_REGISTER_TEST(tst_ReadStdData)
#include "tst_ReadStdData.moc"
