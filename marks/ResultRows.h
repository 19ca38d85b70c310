#pragma once
// The stored results of one student (table Marksheet), as the ordered writes that make them: per
// subject of the standard the test columns, the test columns of the reserved rows "TOTAL",
// "AVERG", "CRANK" and "SRANK", per subject the period columns, the period columns of the four
// reserved rows, then "HADIR" (days present / school days), "HEIGHT" and "WEIGHT". A write sets
// either the six test columns (T1M..T6M, T1G..T6G) or the three period columns (S1M..S3M,
// S1G..S3G) of one row, keyed by the student key, subject and year; a later write of the same row
// and columns replaces an earlier one (the "HADIR" subject of a standard is the attendance row).
//
// Marks are read from the year's marks (framework/YearMarks, TYearMarkIndex) through the period functions of
// kvMarkFuc with the standard's settings; what the database gives besides (ranks, class-subject
// weights, register days, growth records) comes in TResultStudent. No database access here.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class TYearMarkIndex;
struct TStandardSettings;

// The reserved subject codes of the result rows.
inline const QStringList ResultReservedRows{QStringLiteral("TOTAL"), QStringLiteral("AVERG"), QStringLiteral("CRANK"),
                                            QStringLiteral("SRANK"), QStringLiteral("HADIR"), QStringLiteral("HEIGHT"),
                                            QStringLiteral("WEIGHT")};

struct TRankPosition {
  int ClsRank = 0;  // 0: no row or no position
  int StdRank = 0;
};

struct TResultStudent {
  QString Key;    // the student's OldCode when set, else Code: marks, ranks and rows go by it
  QString Class;  // its first character is the standard
  std::array<TRankPosition, 6> TestRanks{};    // StuTsRnk1..6
  std::array<TRankPosition, 3> PeriodRanks{};  // StuRank1..3
  std::array<int, 3> ClassSizes{};             // rows of the student's class in StuRank1..3
  std::array<int, 3> StandardSizes{};          // rows of the student's standard in StuRank1..3
  QHash<QString, int> ClassPercents;           // ClassD.Percent of the class by subject (none: 0)
  std::array<int, 2> PresentDays{};            // from the register since RegDate, semester 1 and 2
  std::array<int, 2> SchoolDays{};
  std::array<bool, 2> Dated{true, true};      // the semester has its dates: its days can be counted
  std::array<double, 2> Height{};              // growth records of semester 1 and 2 (none: 0)
  std::array<double, 2> Weight{};
};

struct TResultWrite {
  enum Columns { TestColumns, PeriodColumns };
  Columns Set = TestColumns;
  QString Subject;
  QStringList Marks;   // T1M..T6M or S1M..S3M ("" no value)
  QStringList Grades;  // T1G..T6G or S1G..S3G
  bool operator==(const TResultWrite&) const = default;
};

// The writes of one student of the settings' standard; period 2 the whole year, any other the
// first semester only (the columns of tests 4-6, semester 2 and the year written empty, except
// the attendance and growth rows).
// marks: the year's marks by student and subject.
QList<TResultWrite> BuildResultWrites(const TStandardSettings& settings, const TYearMarkIndex& marks,
                                      const TResultStudent& student, int period);
