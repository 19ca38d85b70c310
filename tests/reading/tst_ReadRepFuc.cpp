// The reading reports' shared rules: periods and their bounds, half-years and month names, loan
// dates (a loan during the last day counts), loans by scope and kind, the standards' settings and
// rows, award levels and labels, books per student.
#include <QLocale>
#include <QTest>

#include "reading/ReadRepFuc.h"
#include "tests/reading/ReadRepTestSupport.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using readrep::Fixture;

class tst_ReadRepFuc : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void periods() {
    QCOMPARE(MonthPattern(2024, 3), QStringLiteral("2403%"));
    QCOMPARE(MonthPattern(2025, 12), QStringLiteral("2512%"));
    // A run ends in week 5 of its last month.
    const TPeriodBounds run = MonthRun(2024, 3, 2024, 5);
    QCOMPARE(run.Lower, QStringLiteral("24031"));
    QCOMPARE(run.Upper, QStringLiteral("24055"));
    const TPeriodBounds across = MonthRun(2024, 11, 2025, 2);
    QCOMPARE(across.Lower, QStringLiteral("24111"));
    QCOMPARE(across.Upper, QStringLiteral("25025"));
    QCOMPARE(PeriodYear(2024), QStringLiteral("24"));
  }

  void halfYears() {
    QCOMPARE(HalfYearMonths(QStringLiteral("1-6")), (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(HalfYearMonths(QStringLiteral("7-12")), (QList<int>{7, 8, 9, 10, 11, 12}));
    QCOMPARE(HalfYearMonthNames(QStringLiteral("7-12")),
             (QStringList{"Julai", "Ogos", "September", "Oktober", "November", "Disember"}));
    QCOMPARE(HalfYearMonthNames(QStringLiteral("1-6")).first(), QStringLiteral("Januari"));
    const QString march = QLocale::system().monthName(3, QLocale::LongFormat);
    const QString may = QLocale::system().monthName(5, QLocale::LongFormat);
    QCOMPARE(MonthRunText(2024, 3, 2024, 5), march + QStringLiteral(" 2024  To  ") + may + QStringLiteral(" 2024"));
  }

  void loanDates_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("after");
    QTest::newRow("february, leap year") << 2024 << 2 << QDate(2024, 2, 1) << QDate(2024, 3, 1);
    QTest::newRow("december") << 2024 << 12 << QDate(2024, 12, 1) << QDate(2025, 1, 1);
  }
  void loanDates() {
    QFETCH(int, year);
    QFETCH(int, month);
    const TLoanDates d = MonthDates(year, month);
    QTEST(d.First, "first");
    QTEST(d.After, "after");
  }

  // Loans by scope and kind; a loan during the last day of the period counts, one on the next
  // day and a return ('R') do not; a student who left is not among a class's current students.
  void loans() {
    READ_SCHOOL(school, "readrepfuc_loans.fdb");
    const Fixture f{main};
    f.book(QStringLiteral("B1"), QStringLiteral("M"), true, 40);
    f.book(QStringLiteral("B2"), QStringLiteral("E"), false, 30);
    f.book(QStringLiteral("B3"), QStringLiteral("X"), true, 10);
    f.loan(QStringLiteral("S01"), QStringLiteral("B1"), QDateTime(QDate(2024, 3, 31), QTime(15, 0)));
    f.loan(QStringLiteral("S01"), QStringLiteral("B2"), QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    f.loan(QStringLiteral("S02"), QStringLiteral("B1"), QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    f.loan(QStringLiteral("S02"), QStringLiteral("B3"), QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    f.loan(QStringLiteral("S02"), QStringLiteral("B2"), QDateTime(QDate(2024, 3, 12), QTime(9, 0)), QStringLiteral("R"));
    f.loan(QStringLiteral("S04"), QStringLiteral("B1"), QDateTime(QDate(2024, 3, 12), QTime(9, 0)));  // left the school
    const TLoanDates march = MonthDates(2024, 3);
    auto text = [](const QList<TLoanCount>& l) {
      QStringList out;
      for (const TLoanCount& c : l) out << c.StuID + u':' + c.Language + u':' + QString::number(c.Loans) + u':' + QString::number(c.Pages);
      out.sort();
      return out;
    };
    QCOMPARE(text(LoanCounts(*main.db, TLoanScope::ClassPattern, QStringLiteral("3%"), march, TLoanKind::Fiction, false)),
             (QStringList{":M:2:80"}));
    QCOMPARE(text(LoanCounts(*main.db, TLoanScope::Class, QStringLiteral("3A"), march, TLoanKind::All, true)),
             (QStringList{"S01:E:1:30", "S01:M:1:40", "S02:M:1:40"}));
    QCOMPARE(text(LoanCounts(*main.db, TLoanScope::Student, QStringLiteral("S01"), march, TLoanKind::NonFiction, false)),
             (QStringList{":E:1:30"}));
    // The student scope takes him whatever his status.
    QCOMPARE(text(LoanCounts(*main.db, TLoanScope::Student, QStringLiteral("S04"), march, TLoanKind::All, false)),
             (QStringList{":M:1:40"}));
    QCOMPARE(LoanLanguageIndex(QStringLiteral("T")), 3);
    QCOMPARE(LoanLanguageIndex(QStringLiteral("X")), -1);
  }

  // Settings read once; standard rows stop at the first standard without settings; a loan group
  // adds pages only when the standard counts pages.
  void settingsAndStandards() {
    READ_SCHOOL(school, "readrepfuc_defs.fdb");
    const Fixture f{main};
    f.def(QStringLiteral("1"), 1, 20, 1, 5);
    f.def(QStringLiteral("2"));
    f.def(QStringLiteral("4"), 1, 0);
    const TNilamDefs defs(*main.db);
    QCOMPARE(NilamStandards(defs), (QStringList{"1", "2"}));
    QVERIFY(!defs.Find(QStringLiteral("3")));
    const TStdReading one = *defs.Find(QStringLiteral("1"));
    QVERIFY(one.CountsPages());
    QCOMPARE(one.Books(130), 6);
    QCOMPARE(one.LoanValue(2, 45), 45);
    QCOMPARE(one.BlwSatfy, 5);
    // Counting pages without a page total: counts stay books, loans count one each.
    const TStdReading four = *defs.Find(QStringLiteral("4"));
    QVERIFY(!four.CountsPages());
    QCOMPARE(four.Books(130), 130);
    QCOMPARE(four.LoanValue(2, 45), 2);
  }

  void awards() {
    READ_SCHOOL(school, "readrepfuc_awards.fdb");
    const Fixture f{main};
    f.rew(QStringLiteral("NilamRew"), QStringLiteral("3"), QStringLiteral("1"), 10, 19);
    f.rew(QStringLiteral("NilamRew"), QStringLiteral("3"), QStringLiteral("2"), 15, 29);  // overlaps: the first wins
    f.rew(QStringLiteral("Nilam2020Rew"), QStringLiteral("3"), QStringLiteral("1"), 1, 5);
    f.rew(QStringLiteral("Nilam2020Rew"), QStringLiteral("3"), QStringLiteral("2"), 6, 10);
    const TRewardBands jauhari(*main.db, TRewardScheme::Jauhari);
    QCOMPARE(jauhari.Level(QStringLiteral("3"), 9), 0);
    QCOMPARE(jauhari.Level(QStringLiteral("3"), 10), 1);
    QCOMPARE(jauhari.Level(QStringLiteral("3"), 17), 1);
    QCOMPARE(jauhari.Level(QStringLiteral("3"), 29), 2);
    QCOMPARE(jauhari.Level(QStringLiteral("4"), 17), 0);
    QCOMPARE(jauhari.Label(0), QStringLiteral("-"));
    QCOMPARE(jauhari.Label(0, QString()), QString());
    QCOMPARE(jauhari.Label(4), QStringLiteral("NILAM"));
    const TRewardBands nilam(*main.db, TRewardScheme::Nilam2020);
    QCOMPARE(nilam.Level(QStringLiteral("3"), 6), 2);
    QCOMPARE(nilam.Label(2), QStringLiteral("2 Bintang"));
    QCOMPARE(nilam.Label(5), QStringLiteral("5 Bintang"));
    QCOMPARE(nilam.Levels(), 5);
  }

  // Books per student: 0 for a school without current students.
  void bookFraction() {
    QCOMPARE(BookFraction(10, 0), 0.0);
    QCOMPARE(BookFraction(10, 4), 2.5);
    READ_SCHOOL(school, "readrepfuc_count.fdb");
    const Fixture f{main};
    f.book(QStringLiteral("B1"), QStringLiteral("M"), true, 1);
    f.book(QStringLiteral("B2"), QStringLiteral("M"), true, 1, -1);
    QCOMPARE(LibraryBooks(*main.db), 1);
    QCOMPARE(CurrentStudents(*main.db, QString()), 4);  // S01-S03 and S11
    QCOMPARE(CurrentStudents(*main.db, QStringLiteral("3A")), 3);
  }
};
QV_REGISTER_TEST(tst_ReadRepFuc)
#include "tst_ReadRepFuc.moc"
