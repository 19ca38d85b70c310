#pragma once
// The reading programme's rules, shared by the year end, the report card, the certificate and the
// reading reports: the points of the weekly reading records, books counted as pages, and the
// points of a reading-partner record, and the reading week of the weekly records.
#include <QDate>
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
