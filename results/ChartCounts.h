#pragma once
// The counts the result charts draw, read from the school database without a chart: grades of a
// test and subject per class or over a class range, UPSR grades of one paper per class, over a
// class range or per year, the yearly passes (A, B, C) of a paper, and the students of each
// class by sex, race and in total. Mark grades come from GradeFromTable over the standard's mark
// or TP bands and count by their position (GradeOrdinal, 1..6 = A..F); a grade subject's stored
// letter by its position in the standard's GradeTbl; a subject not set up for the standard counts
// nowhere. UPSR grades count by letter "A", "B", "C", "D", "E", "T", "R". Every count is of the
// pupils of the limit's classes alone (a user limited to his classes charts them alone).
#include <QList>
#include <QString>
#include <QStringList>

#include "framework/ClassLimit.h"

class DbConnection;

// One group of bars (or the slices of a pie): its label and one count per series.
struct TChartGroup {
  QString Label;
  QList<int> Counts;
  bool operator==(const TChartGroup&) const = default;
};

namespace chartcounts {

// The series of the grade charts, in colour order.
QStringList MarkGradeLetters();   // "A".."F"
QStringList UpsrGradeSeries();    // "A".."E", "T", "R"

// Per class of a standard (classes whose code starts with it): the six mark-grade counts.
QList<TChartGroup> MarkGradeByClass(DbConnection& db, const QString& standard, int year, int testNo, const QString& subject,
                                    const TClassLimit& limit = {});
// Over a class range: the six mark-grade counts (label empty). Rows: how many mark lines were read.
TChartGroup MarkGradeTotal(DbConnection& db, const QString& fromClass, const QString& toClass, int year, int testNo,
                           const QString& subject, int* rows = nullptr, const TClassLimit& limit = {});

// Per class of a range: the seven UPSR grade counts of a paper (its Student column).
QList<TChartGroup> UpsrGradeByClass(DbConnection& db, const QString& fromClass, const QString& toClass, int year,
                                    const QString& paperField, const TClassLimit& limit = {});
TChartGroup UpsrGradeTotal(DbConnection& db, const QString& fromClass, const QString& toClass, int year,
                           const QString& paperField, int* rows = nullptr, const TClassLimit& limit = {});
// Per year from..to (a year without students has no group): the seven counts, labelled by year.
QList<TChartGroup> UpsrGradeByYear(DbConnection& db, int fromYear, int toYear, const QString& paperField,
                                   const TClassLimit& limit = {});
// Per year from `toYear` down to `fromYear` (a year without students too): the students with A,
// B or C in the paper (one count).
QList<TChartGroup> UpsrPassesByYear(DbConnection& db, int fromYear, int toYear, const QString& paperField,
                                    const TClassLimit& limit = {});

// The year range of the yearly charts, kept within six years and not beyond the work year: after
// "From" changed (fromChanged) or "To" changed.
void KeepYearRange(int& fromYear, int& toYear, int workYear, bool fromChanged);

// Current students per class of a range: by sex (counts Male, Female), by race (Chinese, Malay,
// Indian, Others; an empty race counts nowhere) and in total; `students` is the footer count.
QList<TChartGroup> StudentsBySex(DbConnection& db, const QString& fromClass, const QString& toClass, int* students = nullptr,
                                 const TClassLimit& limit = {});
QList<TChartGroup> StudentsByRace(DbConnection& db, const QString& fromClass, const QString& toClass, int* students = nullptr,
                                 const TClassLimit& limit = {});
QList<TChartGroup> StudentsInTotal(DbConnection& db, const QString& fromClass, const QString& toClass, int* students = nullptr,
                                 const TClassLimit& limit = {});

}  // namespace chartcounts
