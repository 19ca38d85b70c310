#pragma once
// The marks of one school year, read once: every mark-sheet line (MarkShD) of the year, or of the
// classes of one standard, in an in-memory table with the fields StuID, Subject, TestNo, Mark and
// Grade, ordered and searched by StuID;Subject;TestNo. The period functions of kvMarkFuc
// (GetPeriodTestMark, SumPeriodMarks, CalcPeriodAverage ...) read it; the ranking, the result
// calculation and the result reports each load it once per run instead of querying per student.
#include <QHash>
#include <QString>
#include <memory>

#include "framework/kvMarkFuc.h"

class Dataset;
class DbConnection;
class MemDataset;
class QObject;

// Defines the fields when the table has none, empties it and fills it with the year's lines (one
// bound query; standard "" or "0": every class from 1A to 6Z, else the classes starting with it).
void LoadYearMarks(MemDataset& marks, DbConnection& db, int year, const QString& standard = {});
// The same for the mark sheets of the classes fromClass..toClass (inclusive, compared as text).
void LoadYearMarksOfClasses(MemDataset& marks, DbConnection& db, int year, const QString& fromClass, const QString& toClass);
// A new table holding the year's lines.
std::unique_ptr<MemDataset> YearMarks(DbConnection& db, int year, const QString& standard = {},
                                      QObject* owner = nullptr);

// The year's marks by student and subject, for the runs that read every student's marks: each
// test's mark and grade as a search of the table finds them (the first line of a student, subject
// and test), for the TTestMarks and TTestGrades forms of the period functions.
struct THeldTestMarks {
  TTestMarks Marks;
  TTestGrades Grades;
};

class TYearMarkIndex {
 public:
  // marks: a table with the fields StuID, Subject, TestNo, Mark and Grade (YearMarks).
  explicit TYearMarkIndex(Dataset& marks);
  // The marks of a student's subject; all empty when he has no line.
  const THeldTestMarks& Of(const QString& stuId, const QString& subject) const;

 private:
  QHash<QString, THeldTestMarks> held_;  // by student TAB subject
};
