#pragma once
// The rules every reading report shares, free of any window: the reports' builders (Jauhari,
// Nilam 2020, NILAM and reading-partner reports) take their periods, dates, settings, loans,
// page counting, award labels, standard rows and student counts from here, so that they agree.
//
//   Periods   A stored reading week is YyMmW ("24032": 2024, March, week 2), compared as text.
//             One month is a LIKE pattern ("2403%", every week of it); a run of months is a pair
//             of string bounds from week 1 of the first month to week 5 of the last, so the
//             fifth week of the last month is in the run. Bounds are always bound values.
//   Dates     Library loans of a month or a run of months: DateOut >= the first day and
//             DateOut < the day after the last (a loan stamped during the last day counts).
//   Settings  TNilamDefs reads every standard's NILAMDEF row once per print.
//   Loans     LoanCounts: the 'S' loans of a class pattern, a class or a student between two
//             dates, fiction (ClassNo "F00"), non-fiction or all, per language (and student),
//             with the number of loans and their pages; LoanBooks (kvReadFuc) turns one group
//             into books by the standard's counting.
//   Pages     PagesToBooks (kvReadFuc): pages divided by PageTot when the standard counts pages.
//   Awards    TRewardBands: the award rows of a scheme read once; the level of a total and its
//             label ("GANGSA" .. "NILAM", "1 Bintang" .. "5 Bintang"; level 0 "-" or empty).
//   Standards NilamStandards: "1", "2", ... while NILAMDEF has the standard.
//   Students  current students (QDate null and GYear 0) of a class pattern or the school,
//             library books, books per student (0 without students).
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "framework/ClassLimit.h"
#include "framework/kvReadFuc.h"

class DbConnection;

// ---- Languages: the four counted languages in report order, BM (Malay), BC (Chinese),
// BI (English), LL (others).
struct TReadLanguage {
  QString Label;      // "BM"
  QString Fiction;    // the READBK column of fiction, "Mal_Bk"
  QString NonFiction; // "Mal_nBk"
  QString BookCode;   // Book.Language of a loan, "M"
  QString Suffix;     // the book-total suffix, "M" in TotBkM
};
const std::array<TReadLanguage, 4>& ReadLanguages();
// The place of a loan's Book.Language among ReadLanguages(): "M" 0, "C" 1, "E" 2, "T" 3; -1 for
// any other code (such loans count only in the totals).
int LoanLanguageIndex(const QString& language);
// "L" for a male student ("M"), "P" otherwise.
QString SexLabel(const QString& sex);

// ---- Periods
// The two-digit year of a period ("24" for 2024): the year's text from its third character.
QString PeriodYear(int year);
// Every week of one month: "2403%".
QString MonthPattern(int year, int month);
// A run of months as string bounds: lower = first month's week 1, upper = last month's week 5.
struct TPeriodBounds {
  QString Lower, Upper;
};
TPeriodBounds MonthRun(int fromYear, int fromMonth, int toYear, int toMonth);
// The months of a half-year choice: "1-6" gives 1..6, "7-12" gives 7..12.
QList<int> HalfYearMonths(const QString& half);

// ---- Dates of loans: [First, After).
struct TLoanDates {
  QDate First, After;
};
TLoanDates MonthDates(int year, int month);
TLoanDates MonthRunDates(int fromYear, int fromMonth, int toYear, int toMonth);

// ---- Month names
// The system's long name of a month and the year, "March 2024".
QString LongMonthYear(int month, int year);
// "March 2024  To  May 2024".
QString MonthRunText(int fromYear, int fromMonth, int toYear, int toMonth);
// The Malay names of the six months of a half-year ("Julai" .. "Disember" for "7-12").
QStringList HalfYearMonthNames(const QString& half);

// ---- Settings of the standards
struct TStdReading {
  TReadingSettings Settings;
  int BlwSatfy = 0;
  bool CountsPages() const { return ::CountsPages(Settings.CntPage, Settings.PageTot); }
  int Books(int count) const { return PagesToBooks(count, Settings.CntPage, Settings.PageTot); }
  bool CountsLoans() const { return Settings.CountsLoans(); }
  // What a group of loans adds before any division: its pages when the standard counts pages,
  // else the number of loans.
  int LoanValue(int loans, int pages) const { return CountsPages() ? pages : loans; }
};
class TNilamDefs {
 public:
  explicit TNilamDefs(DbConnection& db);
  // The standard's row, or none when NILAMDEF has no row for it.
  std::optional<TStdReading> Find(const QString& standard) const;
  bool Has(const QString& standard) const { return rows_.contains(standard.trimmed()); }

 private:
  QHash<QString, TStdReading> rows_;
};
// "1", "2", ... up to the first standard without a NILAMDEF row.
QStringList NilamStandards(const TNilamDefs& defs);

// ---- Reading records
// The eight counts of READBK (or READBKH) rows, in ReadLanguages() order.
struct TReadCounts {
  std::array<int, 4> Fiction{}, NonFiction{};
  int FictionTotal() const;
  int NonFictionTotal() const;
  int Total() const { return FictionTotal() + NonFictionTotal(); }
  TReadCounts& operator+=(const TReadCounts& o);
  // Each count turned into books by the standard's counting (each divided apart).
  TReadCounts Books(const TStdReading& s) const;
};
// The sums of the rows of the table ("ReadBk", "ReadBkH") that meet the condition (SQL with '?'
// placeholders for the values given), over all of them or per student.
TReadCounts SumReadings(DbConnection& db, const QString& table, const QString& where, const QVariantList& params);
QHash<QString, TReadCounts> SumReadingsByStudent(DbConnection& db, const QString& table, const QString& where,
                                                 const QVariantList& params);
// The current students (QDate null, GYear 0) of one class, as a condition on StuID.
QString CurrentStudentsOfClass();  // "StuID IN (SELECT Code FROM Student WHERE Class=? AND ...)"

// ---- Library loans
enum class TLoanKind { All, Fiction, NonFiction };
enum class TLoanScope {
  ClassPattern,  // the current students (QDate null) whose class is like the key ("3%")
  Class,         // the current students (QDate null) of the class given
  Student        // one student, whatever his status
};
struct TLoanCount {
  QString StuID;  // empty unless grouped by student
  QString Language;
  int Loans = 0;
  int Pages = 0;
};
// The class scopes count the loans of pupils of the limit's classes alone.
QList<TLoanCount> LoanCounts(DbConnection& db, TLoanScope scope, const QString& key, const TLoanDates& dates,
                             TLoanKind kind, bool byStudent, const TClassLimit& limit = {});

// ---- Awards
enum class TRewardScheme { Jauhari, Nilam2020 };
// What a scheme's bands measure: books (JFrom..JTo) or reading-partner marks (RFrom..RTo).
enum class TRewardBasis { Books, Marks };
class TRewardBands {
 public:
  TRewardBands(DbConnection& db, TRewardScheme scheme, TRewardBasis basis = TRewardBasis::Books);
  TRewardScheme Scheme() const { return scheme_; }
  // The 1-based place, in Prize order, of the first band of the standard holding the total
  // (both ends in); 0 when none does.
  int Level(const QString& standard, int total) const;
  // The number of levels of the scheme: 4 (Jauhari) or 5 (Nilam 2020).
  int Levels() const { return scheme_ == TRewardScheme::Jauhari ? 4 : 5; }
  // The label of a level; level 0 (or an unknown one) gives zeroText.
  QString Label(int level, const QString& zeroText = QStringLiteral("-")) const;
  // The award table: "NilamRew" or "Nilam2020Rew".
  static QString Table(TRewardScheme scheme);

 private:
  TRewardScheme scheme_;
  QHash<QString, QList<QPair<int, int>>> bands_;
};

// ---- Students and books
// Current students (QDate null, GYear 0) whose class is like the pattern ("3%"); an empty
// pattern counts the whole school; of the limit's classes alone.
int CurrentStudents(DbConnection& db, const QString& classPattern, const TClassLimit& limit = {});
// Library books on file (BalQty >= 0).
int LibraryBooks(DbConnection& db);
// Books per current student; 0 for a school without current students.
double BookFraction(int books, int students);
