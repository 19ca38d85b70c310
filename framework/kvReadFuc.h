#pragma once
// The reading programme's rules, shared by the year end, the report card, the certificate and the
// reading reports: the points of the weekly reading records, books counted as pages, and the
// points of a reading-partner record, and the reading week of the weekly records.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <array>

// The sums of a student's weekly reading records: R1_10 .. R1_50 and G1 .. G5 (a missing sum
// counts 0).
struct TNilamRecordSums {
  std::array<int, 5> R{};
  std::array<int, 5> G{};
};

// (10·R1_10 + 20·R1_20 + 30·R1_30 + 40·R1_40 + 50·R1_50 + G1 + 2·G2 + 3·G3 + 4·G4 + 5·G5) / 10,
// truncated.
int NilamPoints(const TNilamRecordSums& sums);
// The two halves of the points: 10·R1_10 + ... + 50·R1_50, and G1 + 2·G2 + ... + 5·G5.
int NilamTotalR1(const TNilamRecordSums& sums);
int NilamTotalG(const TNilamRecordSums& sums);

// The reading week of a date: weeks run Monday to Sunday and a week belongs to the month that
// holds its Thursday; the number is the week's place in that month (1 to 5). Only the number is
// taken: a record's year and month stay those of the date itself.
int ReadingWeekOfMonth(const QDate& date);
// The period text of a reading week: the last two digits of the year, the month as two digits,
// the week ("24032" = 2024, March, week 2).
QString ReadingPeriod(int year, int month, int week);
// A period text read back; the year's century is the work date's. Valid only for five digits
// with a month 1 to 12 and a week 1 to 5.
struct TReadingPeriod {
  int Year = 0, Month = 0, Week = 0;
  bool Valid = false;
};
TReadingPeriod SplitPeriod(const QString& yymmw, const QDate& workDate);

// A standard counts pages when its CntPage and PageTot are both above 0: PageTot pages make one
// book (whole-number division, the remainder dropped); otherwise a count is a number of books.
bool CountsPages(int cntPage, int pageTot);
int PagesToBooks(int count, int cntPage, int pageTot);

// The points of one reading-partner record: NumSess times the smaller of Listener and the
// activity's marks (0 for an unknown activity).
int ReaderMark(int listener, int numSess, int activityMarks);

// ---- The certificate's reading figures

// A standard's reading settings (NILAMDEF): all zero for a standard without its row, so such a
// standard counts no pages and no library loans.
struct TReadingSettings {
  int CntPage = 0;
  int PageTot = 0;
  int ImpLib = 0;  // 1: library loans count as books read
  bool CountsLoans() const { return ImpLib == 1; }
};

// The year's text from its third character on (2024 gives "24"): the prefix of a week key
// YyMmW of that year. The weeks of earlier years are those whose key is below prefix + "011".
QString ReadingYearPrefix(int year);
QString ReadingYearStart(int year);

// The books one language's library loans count for: their pages in books when the standard
// counts pages, else the number of loans.
int LoanBooks(int loans, int pages, const TReadingSettings& s);

// The slot of a book language among the four counted ones: 0 Chinese ("C"), 1 Malay ("M"),
// 2 English ("E"), 3 other ("O", "T"); -1 for any other language.
int ReadingLanguageSlot(const QString& language);

// The reward name of a reading level: 1 "GANGSA", 2 "PERAK", 3 "EMAS", 4 "NILAM"; "" for any
// other level.
QString NilamRewardName(int level);
// The 1-based level of the first band (from, to) holding `value`, 0 when none. A band left at 0 to 0
// (as a new school has every one) is not set up and holds nothing.
int RewardLevelOf(const QList<QPair<int, int>>& bands, int value);

// ---- The mentors' readers

class DbConnection;
// The books a student counts for a mentor's list in the year: the fiction of his weekly
// Jauhari and 2020 records (READBK) of every reading week up to the year's last (week 5 of
// December), in books when the standard counts pages; the fiction of his earlier years (READBKH),
// never divided; and, when the standard counts library loans, his loans ('S') from 1 January 2000
// to the end of the year, the whole last day included. A student qualifies for a mentor's list
// with more books than the standard's QlfyMem (MentorQualifies).
int MentorBooks(DbConnection& db, const QString& stuId, const TReadingSettings& settings, int year);
inline bool MentorQualifies(int books, int qlfyMem) { return books > qlfyMem; }
