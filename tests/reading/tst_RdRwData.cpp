// The award periods and the award counts per class: the whole schooling or the current year,
// week 5 of the until-month counted, pages in books per language, earlier years undivided, a
// loan during the last day counted, a reader by loans only, a standard without settings passed
// over, the school's counters.
#include <QTest>

#include "platform/data/Dataset.h"
#include "reading/RdRwData.h"
#include "tests/reading/ReadRepTestSupport.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using readrep::Fixture;
using readrep::FieldRows;

class tst_RdRwData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void periods() {
    TRdRwCriteria c;
    c.Year = 2024;
    c.EndMonth = 3;
    c.FromYear = 2023;
    c.FromMonth = 11;
    c.ToYear = 2024;
    c.ToMonth = 2;
    TRdRwPeriod p = RewardPeriod(c, TRewardScheme::Jauhari);
    QCOMPARE(p.Reads.Lower, QStringLiteral("01011"));
    QCOMPARE(p.Reads.Upper, QStringLiteral("24035"));
    QCOMPARE(p.Loans.First, QDate(2019, 1, 1));
    QCOMPARE(p.Loans.After, QDate(2024, 4, 1));
    QVERIFY(p.History);
    c.CurrentYear = true;
    p = RewardPeriod(c, TRewardScheme::Jauhari);
    QCOMPARE(p.Reads.Lower, QStringLiteral("24011"));
    QCOMPARE(p.Reads.Upper, QStringLiteral("24035"));
    QCOMPARE(p.Loans.First, QDate(2024, 1, 1));
    QVERIFY(!p.History);
    // Nilam 2020: the readings of the Year/Mon. run, the loans of the year.
    p = RewardPeriod(c, TRewardScheme::Nilam2020);
    QCOMPARE(p.Reads.Lower, QStringLiteral("23111"));
    QCOMPARE(p.Reads.Upper, QStringLiteral("24025"));
    QCOMPARE(p.Loans.First, QDate(2024, 1, 1));
    QCOMPARE(p.Loans.After, QDate(2024, 4, 1));
    QCOMPARE(RewardYearText(c), QStringLiteral("3/2024"));
  }

  void byStandard() {
    READ_SCHOOL(school, "rdrw_std.fdb");
    const Fixture f{main};
    f.cls(QStringLiteral("4A"), QStringLiteral("4"), 1);
    f.cls(QStringLiteral("5A"), QStringLiteral("5"), 1);
    f.def(QStringLiteral("3"), 1, 100, 1);
    f.def(QStringLiteral("5"));
    f.rew(QStringLiteral("NilamRew"), QStringLiteral("3"), QStringLiteral("1"), 1, 3);
    f.rew(QStringLiteral("NilamRew"), QStringLiteral("3"), QStringLiteral("2"), 4, 6);
    f.read(QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S01"), {{"Mal_Bk", 200}, {"Mal_nBk", 50}, {"Ing_Bk", 99}});
    f.history(QStringLiteral("S01"), 2023, {{"Mal_Bk", 3}});
    f.read(QStringLiteral("3A"), QStringLiteral("24035"), QStringLiteral("S03"), {{"Mal_Bk", 400}});  // week 5 of March
    f.read(QStringLiteral("3A"), QStringLiteral("24041"), QStringLiteral("S03"), {{"Mal_Bk", 900}});  // after March
    f.book(QStringLiteral("B1"), QStringLiteral("M"), true, 150);
    f.loan(QStringLiteral("S02"), QStringLiteral("B1"), QDateTime(QDate(2024, 3, 31), QTime(15, 0)));
    TRdRwStdData data(TRewardScheme::Jauhari);
    TRdRwCriteria c;
    c.FromClass = QStringLiteral("3A");
    c.ToClass = QStringLiteral("5A");
    c.Year = 2024;
    c.EndMonth = 3;
    QVERIFY(data.Build(*main.db, c));
    // S01 2 + 0 books and 3 of 2023, S02 one loan of 150 pages, S03 4; 4A, without settings, is
    // passed over and 5A after it still counts.
    QCOMPARE(FieldRows(*data.Master(), {"Class", "TotalStu", "TotalNlm", "TotalG", "TotalP", "TotalE", "TotalBk"}),
             (QStringList{"3A:3:3:1:2::10", "3B:1:0::::0", "5A:0:0::::0"}));
    QCOMPARE(data.TotalStu, 4);
    QCOMPARE(data.TotalNlm, 3);
    QCOMPARE(data.EndDate, QDate(2024, 3, 31));
    QVERIFY(!data.Master()->FindField(QStringLiteral("TotalM")));

    TRdRwStdData nilam(TRewardScheme::Nilam2020);
    QVERIFY(nilam.Master()->FindField(QStringLiteral("TotalM")));
    c.FromClass = QStringLiteral("6A");
    c.ToClass = QStringLiteral("6Z");
    QVERIFY(!nilam.Build(*main.db, c));  // no open class
  }
};
QV_REGISTER_TEST(tst_RdRwData)
#include "tst_RdRwData.moc"
