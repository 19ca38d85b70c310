#pragma once
// The monthly result sheet (one test) and the semester and yearly result sheet (one period),
// built without a window. Per student: the mark and grade of each subject as sorted name=value
// lines (SubjStr: "BM_M=85", "BM_G=A"), total, average, pass or fail, the grade counts of the
// UPSR subjects (GradeStr "2A  1C      "), the grade point index, positions and attendance; the
// period sheet adds height and weight. Per summary group (a class, or a standard with
// "Summary by standard"): per subject the grade counts and percentages and the subject
// teacher, the UPSR pass categories and their percentages.
//
// A student is looked up everywhere by his OldCode when set, else his Code. The period sheet
// collects the grades of MA01 and MA04 of standards 4 to 6 for the student record
// (WriteBackGrades after a completed build). Students of a standard without result settings are
// left out and the standard named.
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "framework/WhereUsed.h"
#include "results/ResultSources.h"

class MemDataset;
class TAttendanceCounter;
class TStoredResultIndex;
class TYearMarkIndex;
struct TStandardSettings;

struct TSheetOptions {
  enum Kind { Monthly, PeriodSheet };
  Kind Sheet = Monthly;
  int Year = 0;
  int Test = 1;    // Monthly: test 1..6
  int Period = 1;  // Period: 1 semester 1, 2 semester 2, 3 the year
  bool Recalc = true;
  bool GradeForNotCalc = false;
  bool SummaryByStandard = false;
  QDate WorkDate;  // the last day attendance counts (the session's work date when none given)
  // Pass or fail also for a student without an average (as failed when the pass level is 0 or
  // more); otherwise only with an average.
  bool PassOrFailAlways = false;
  // The six-year sheets: per student the lines of the test or period in each standard n = 1..6,
  // suffixed "_T<n>" (monthly) or "_S<n>" (period), of the year Year + n - his standard: this year
  // live and weighted, earlier years stored and unweighted, later years empty.
  bool SixYears = false;
  // The period sheet by next year's class: the students grouped by NewClass and graded with the
  // settings of its standard, from this year's marks one standard lower; summary lines per
  // subject _T, _A, _B, _C, _D, _E, _P and _F (fails) with their percentages.
  bool ByNewClass = false;
};

struct TSheetBuild {
  QList<QVariantHash> Rows;     // the student fields by name
  QList<QVariantHash> Summary;  // one per group
  QList<TGradeWriteBack> GradeWrites;
  QStringList MissingStandards;
  QList<int> UndatedSemesters;  // semesters without their dates: no attendance printed for them
};

// The work tables' fields (with the named index "ResultGrade" on the student table).
void DefineSheetFields(MemDataset& t, TSheetOptions::Kind kind);
void DefineSheetSummaryFields(MemDataset& t);

// The grade counts as the sheet prints them: monthly "<n>A" .. "<n>F" or two blanks each; the
// period sheet A, B, C, two blanks, D, E. Cut to 12 characters.
QString SheetGradeString(TSheetOptions::Kind kind, const std::array<int, 6>& counts);

// The "Order By" choices ("Seq No.", "Class Rank", "Standard Rank", "Standard GPI", "Result
// Grade") as index field lists; an empty text for "Result Grade" (the named index).
QString SheetOrderFields(int choice);
// A typed order: its ";"-separated names must all be fields of the student table; otherwise
// EQuorvelError "Invalid Order Field : <name> !".
QString CheckedSheetOrder(const QString& typed, const QStringList& fieldNames);

// The "Order By" choices of the sheet by next year's class ("Code", "Name", "P->L; Student Name",
// "Class Rank", "Standard Rank") as index field lists.
QString NextYearClassOrderFields(int choice);

// The students' columns a sheet reads.
QString SheetStudentColumns(TSheetOptions::Kind kind);

class TResultSheetBuilder {
 public:
  TResultSheetBuilder(const QMap<QString, TStandardSettings>& settings, const TClassDirectory& classes,
                      const TResultRanks& ranks, TAttendanceCounter& attendance);
  void SetLiveMarks(const TYearMarkIndex* marks) { live_ = marks; }
  void SetStoredResults(const TStoredResultIndex* stored) { stored_ = stored; }
  // The stored results of the years before the Test Year (six-year sheets), by year.
  void SetEarlierYears(const QMap<int, TStoredResultIndex>* years) { earlier_ = years; }
  // Height and weight of the period sheet with live marks: by key TAB semester.
  struct TGrowth {
    double Height = 0, Weight = 0;
  };
  void SetGrowth(QHash<QString, TGrowth> growth) { growth_ = std::move(growth); }
  static QHash<QString, TGrowth> LoadGrowth(DbConnection& db, int year);
  void SetDataPath(const QString& path) { dataPath_ = path; }

  TSheetBuild Build(const QList<TPrintedStudent>& students, const TSheetOptions& options);

 private:
  // The six-year lines of one student; returns them as readable text, a line per year.
  QString sixYears(TNameValueList& lines, const TPrintedStudent& s, const TStandardSettings& settings, const TSheetOptions& o);
  // "present/school days" of a period (1, 2, 3 the year) in a standard; a present count of 0 or
  // more (the attendance mark) replaces the register's.
  // Empty when a semester of the period has no dates (kept in undatedSemesters_).
  QString attendanceText(const QString& standard, const QString& cls, const QString& key, const QDate& regDate, int period,
                         int present);
  QList<int> undatedSemesters_;
  const QMap<QString, TStandardSettings>& settings_;
  const TClassDirectory& classes_;
  const TResultRanks& ranks_;
  TAttendanceCounter& attendance_;
  const TYearMarkIndex* live_ = nullptr;
  const TStoredResultIndex* stored_ = nullptr;
  const QMap<int, TStoredResultIndex>* earlier_ = nullptr;
  QHash<QString, TGrowth> growth_;
  QString dataPath_;
};

// Reads everything a sheet of a selection needs, once, and builds it (marks of the standards in
// range, or the stored results of the year; the six-year sheets also the stored results of the
// earlier years of the printed students). The grade write-back is the caller's.
TSheetBuild BuildResultSheet(DbConnection& db, const TStudentSelection& selection, const TSheetOptions& options,
                             const QString& dataPath);
