#pragma once
// The marks of one school year, read once: every mark-sheet line (MarkShD) of the year, or of the
// classes of one standard, in an in-memory table with the fields StuID, Subject, TestNo, Mark and
// Grade, ordered and searched by StuID;Subject;TestNo. The period functions of kvMarkFuc
// (GetPeriodTestMark, SumPeriodMarks, CalcPeriodAverage ...) read it; the ranking, the result
// calculation and the result reports each load it once per run instead of querying per student.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <vector>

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
  // Read straight from the year's mark sheets of the classes fromClass..toClass (inclusive,
  // compared as text), in the order the database gives them, without a table in between.
  TYearMarkIndex(DbConnection& db, int year, const QString& fromClass, const QString& toClass);
  // The marks of a student's subject; all empty when he has no line.
  const THeldTestMarks& Of(const QString& stuId, const QString& subject) const;

 private:
  struct Entry {
    QString Subject;
    THeldTestMarks Held;
    std::array<bool, 6> Seen{};  // a line of the test was taken (the first one counts)
  };
  void add(const QString& stuId, const QString& subject, int testNo, const QVariant& mark, const QString& grade);
  // By student: his subjects in the order first met (a student has a handful, searched in turn).
  QHash<QString, std::vector<Entry>> held_;
};

// The stored results of one school year (table Marksheet), read once: each student's and
// subject's test and period texts as the result calculation wrote them (T1M..T6M, T1G..T6G,
// S1M..S3M, S1G..S3G), for the reports that print stored results instead of live marks.
struct TStoredResult {
  std::array<QString, 6> TestMarks, TestGrades;
  std::array<QString, 3> PeriodMarks, PeriodGrades;
  // Kind "M" or "T" the mark text, anything else the grade; n 1..6 (tests) or 1..3 (periods);
  // "" outside.
  QString Test(const QString& kind, int n) const;
  QString Period(const QString& kind, int n) const;
};

class TStoredResultIndex {
 public:
  TStoredResultIndex() = default;
  // Every row of the year, or only those of the given student keys (when not empty).
  TStoredResultIndex(DbConnection& db, int year, const QStringList& students = {});
  // The row of a student's subject; all empty when there is none.
  const TStoredResult& Of(const QString& stuId, const QString& subject) const;
  bool Has(const QString& stuId, const QString& subject) const;

 private:
  QHash<QString, TStoredResult> rows_;  // by student TAB subject
};
