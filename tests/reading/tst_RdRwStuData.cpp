// The award standing per student: the dense-rank Top N of "Total#,Class" (equal totals share a
// place), every row in the other orders, "View qualify student only", the language columns and
// the sums (a loan of another language only in the sums), the current year without earlier
// years, the award labels of both schemes.
#include <QTest>

#include "platform/data/Dataset.h"
#include "reading/RdRwStuData.h"
#include "tests/reading/ReadRepTestSupport.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using readrep::Fixture;
using readrep::FieldRows;

class tst_RdRwStuData : public QObject {
  Q_OBJECT

  static void seed(TdmMain& main) {
    const Fixture f{main};
    f.stu(QStringLiteral("S06"), QStringLiteral("3A"), 6);
    f.def(QStringLiteral("3"), 0, 0, 1);
    for (const char* t : {"NilamRew", "Nilam2020Rew"}) {
      f.rew(QLatin1String(t), QStringLiteral("3"), QStringLiteral("1"), 10, 11);
      f.rew(QLatin1String(t), QStringLiteral("3"), QStringLiteral("2"), 12, 20);
    }
    f.read(QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S01"), {{"Mal_Bk", 12}});
    f.read(QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S02"), {{"Ing_Bk", 5}});
    f.history(QStringLiteral("S02"), 2023, {{"Ing_Bk", 7}});
    f.read(QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S03"), {{"Chi_nBk", 9}});
    f.book(QStringLiteral("BX"), QStringLiteral("X"), true, 10);
    f.loan(QStringLiteral("S03"), QStringLiteral("BX"), QDateTime(QDate(2024, 2, 1), QTime(10, 0)));
    f.read(QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S06"), {{"Oth_Bk", 9}});
  }
  static TRdRwCriteria criteria(int order, int top) {
    TRdRwCriteria c;
    c.FromClass = QStringLiteral("3A");
    c.ToClass = QStringLiteral("3B");
    c.Year = 2024;
    c.EndMonth = 12;
    c.Order = order;
    c.Top = top;
    return c;
  }

 private Q_SLOTS:
  void topAndOrders_data() {
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("top");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("printed");
    const QStringList byTotal{"S01:12:PERAK", "S02:12:PERAK", "S03:10:GANGSA", "S06:9:-"};
    QTest::newRow("Total#,Class top 2") << 0 << 2 << byTotal << 3;
    QTest::newRow("Total#,Class top 1") << 0 << 1 << byTotal << 2;
    QTest::newRow("Total#,Class top 3") << 0 << 3 << byTotal << 4;
    QTest::newRow("Class,StuID top 2") << 2 << 2 << byTotal << 4;
    QTest::newRow("Class,SeqNo") << 3 << 2 << QStringList{"S01:12:PERAK", "S02:12:PERAK", "S03:10:GANGSA", "S06:9:-"} << 4;
  }
  void topAndOrders() {
    QFETCH(int, order);
    QFETCH(int, top);
    READ_SCHOOL(school, "rdrwstu_top.fdb");
    seed(main);
    TRdRwStuData data(TRewardScheme::Jauhari);
    QVERIFY(data.Build(*main.db, criteria(order, top)));
    QTEST(FieldRows(*data.Master(), {"StuID", "Total", "Reward"}), "rows");
    QTEST(data.PrintCount, "printed");
  }

  void columnsAndOptions() {
    READ_SCHOOL(school, "rdrwstu_cols.fdb");
    seed(main);
    TRdRwStuData data(TRewardScheme::Nilam2020);
    TRdRwCriteria c = criteria(2, 10);
    QVERIFY(data.Build(*main.db, c));
    MemDataset& t = *data.Master();
    QVERIFY(t.Locate(QStringLiteral("StuID"), QStringLiteral("S03")));
    // Chinese non-fiction 9, and a fiction loan of another language in the sums only.
    QCOMPARE(FieldRows(t, {"StuID", "TotBkM", "TotBkC", "TotBkI", "TotBkO", "TotalBk", "TotnBkC", "TotnBk", "Total", "Reward", "Sex", "BCert"}),
             (QStringList{"S01:12:0:0:0:12:0:0:12:2 Bintang:P:", "S02:0:0:12:0:12:0:0:12:2 Bintang:L:",
                          "S03:0:0:0:0:1:9:9:10:1 Bintang:L:", "S06:0:0:0:9:9:0:0:9:-:L:BCS06"}));
    // The current year leaves the earlier years out; qualify only drops those below every level.
    c.CurrentYear = true;
    c.FromYear = c.ToYear = 2024;
    c.FromMonth = 1;
    c.ToMonth = 12;
    c.QualifyOnly = true;
    QVERIFY(data.Build(*main.db, c));
    QCOMPARE(FieldRows(t, {"StuID", "Total"}), (QStringList{"S01:12", "S03:10"}));
  }
};
QV_REGISTER_TEST(tst_RdRwStuData)
#include "tst_RdRwStuData.moc"
