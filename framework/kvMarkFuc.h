#pragma once
// The shared arithmetic of the school's results: which tests count for a period, a student's
// period average with or without test weights, the grade a mark earns, a grade's position in its
// table, stored marks and grades, ranks and marks from the ranking tables, and the reading
// programme's reward level. Every module computes a mark through these.
#include <QList>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <array>
#include <optional>

class Dataset;
class DbConnection;
class SqlQuery;

// Periods: 0 semester 1, 1 semester 2, 2 the year. Tests are numbered 1..6; 1-3 form the first
// half, 4-6 the second.
enum TPeriod { perSem1 = 0, perSem2 = 1, perYear = 2 };

// The settings of a standard's RESULTDEF row that the mark functions read.
struct TResultDef {
  int DefTest = 0;    // which tests count in which period (bits 0-5, 6-11, 12-17)
  int AllTestP = 0;   // 1: marks weighted by the class-subject percentage (CLASSD.PERCENT)
  int SubjTyAvr = 0;  // 1: the year is the plain mean of all counted tests
  static TResultDef FromDataset(const Dataset& resultDef);  // the current row
  static TResultDef Load(DbConnection& db, const QString& standard);
};

// Test n counts in period p.
bool TestCounts(int defTest, int testNo, int period);

// The weights: TESTFILE.PERCENT of a standard's tests 1..6 (0 = unweighted), and CLASSD.PERCENT of
// a class and subject (0 when there is no row).
std::array<double, 6> LoadTestPercents(DbConnection& db, const QString& standard);
double LoadClassSubjectPercent(DbConnection& db, const QString& cls, const QString& subject);

// ---- Stored marks and grades

// Field "T<n>M"/"T<n>G" of the mark-sheet dataset's row (StuID, Subject); "" when there is none.
// Kind "M" or "T" reads the mark, anything else the grade.
QString GetTestMarkOrGrade(const QString& stuId, const QString& subject, const QString& kind, Dataset& markSheet, int testNo);
QString QueryTestMarkOrGrade(DbConnection& db, const QString& stuId, const QString& subject, const QString& kind, int year, int testNo);
// Field "S<n>M"/"S<n>G" (n 1..3).
QString GetSemMarkOrGrade(const QString& stuId, const QString& subject, const QString& kind, Dataset& markSheet, int n);
QString QuerySemMarkOrGrade(DbConnection& db, const QString& stuId, const QString& subject, const QString& kind, int year, int n);
// The stored mark of a column (T1..T6, S1..S3): -1 when there is no row or it is empty; "*45"
// (a flagged mark) gives 45.
double LookupStoredMark(DbConnection& db, const QString& stuId, const QString& subject, const QString& column, int year);

// ---- Period marks, over a detail-mark dataset with the key (StuID, Subject, TestNo) and the
// fields Mark and Grade.

// -2 when the test does not count in the period; the mark, or -1 when there is none or it is
// negative (an absent student).
double GetPeriodTestMark(const TResultDef& def, int testNo, const QString& stuId, const QString& subject, Dataset& marks, int period);
QString GetPeriodTestGrade(const TResultDef& def, int testNo, const QString& stuId, const QString& subject, Dataset& marks, int period);
// The grade of the last test that counts in the period and has one.
QString LatestTestGrade(const TResultDef& def, const QString& stuId, const QString& subject, Dataset& marks, int period);
// The same through the caller's parameterised query (parameters sSubject, iTestYear, iTestNo,
// sStuID; field Grade), re-opened for each test.
QString LatestTestGradeByQuery(const TResultDef& def, const QString& stuId, const QString& subject, int year, SqlQuery& query,
                               int period);
// The sum of the counted marks; testCount is increased (not reset). classSubjectPercent is the
// CLASSD.PERCENT of the student's class and subject (used when AllTestP is 1).
double SumPeriodMarks(const TResultDef& def, const QString& stuId, const QString& subject, Dataset& marks, int period,
                      double& testCount, double classSubjectPercent);
// The period average, -1 when no counted test has a mark. testPercents: LoadTestPercents.
double CalcPeriodAverage(const TResultDef& def, const QString& stuId, const QString& subject, Dataset& marks, int period,
                         const std::array<double, 6>& testPercents);

// The same over the marks of one student's subject held by the caller (an index of the year's
// marks by student and subject): test n's mark at [n - 1], empty when the student has no line.
using TTestMarks = std::array<std::optional<double>, 6>;
double GetPeriodTestMark(const TResultDef& def, int testNo, const TTestMarks& marks, int period);
double SumPeriodMarks(const TResultDef& def, const TTestMarks& marks, int period, double& testCount, double classSubjectPercent);
double CalcPeriodAverage(const TResultDef& def, const QString& subject, const TTestMarks& marks, int period,
                         const std::array<double, 6>& testPercents);
// Test n's grade at [n - 1], empty when the student has no line.
using TTestGrades = std::array<QString, 6>;
QString GetPeriodTestGrade(const TResultDef& def, int testNo, const TTestGrades& grades, int period);
QString LatestTestGrade(const TResultDef& def, const TTestGrades& grades, int period);

// ---- Grades from marks

// A band of a grade table (GradeTbl, TPGradeTbl, GrdTblCc): the grade and its mark range.
struct TGradeBand {
  QString Grade;
  double MarkFrom = 0;
  double MarkTo = 0;
  bool operator==(const TGradeBand&) const = default;
};
// A standard's bands in grade order. Table: "GradeTbl", "TPGradeTbl" or "GrdTblCc".
QList<TGradeBand> LoadGradeBands(DbConnection& db, const QString& table, const QString& standard);

// The grade of the first band (in grade order) with MarkFrom <= Int(mark) <= MarkTo; "" when none.
// Table: "GradeTbl" or "TPGradeTbl".
QString GradeFromTable(DbConnection& db, const QString& table, const QString& standard, double mark);
QString GradeFromTable(const QList<TGradeBand>& bands, double mark);
// The 1-based position of a grade in its table (grade order); 0 when absent.
int GradeOrdinal(DbConnection& db, const QString& table, const QString& grade, const QString& standard);
int GradeOrdinal(const QList<TGradeBand>& bands, const QString& grade);
QString CcGradeFromTable(DbConnection& db, const QString& standard, double mark);
int CcGradeOrdinal(DbConnection& db, const QString& grade, const QString& standard);
// SEGAK: the boys' band (MFrom..MTo) for sex "L", the girls' (FFrom..FTo) otherwise.
QString SegakGradeFromTable(DbConnection& db, int score, const QString& testType, const QString& standard, const QString& sex);
// The reading reward level by books or by reading marks. Table: "NilamRew" or "Nilam2020Rew".
int NilamLevelByBooks(DbConnection& db, const QString& table, int books, const QString& standard);
int NilamLevelByMarks(DbConnection& db, const QString& table, int marks, const QString& standard);

// What a stored mark of a subject may be: a finite number; for a TP subject (type "T") -1
// (absent) or a whole level 1 to 6; for every other subject -1 to 100, but any number for
// "HADIR" (days present). Empty when the mark may be stored, else why not, in the mark entry's
// words.
QString MarkRangeFault(const QString& subType, const QString& subject, double mark);

// A subject whose type (StdSubj.SubType) is neither "M" (marks) nor "T" (TP levels) is assessed
// by a grade letter.
bool IsGradeSubjectType(const QString& subType);
// The grade as a mark sheet line (MarkShD.Grade) stores it: a grade of no letters (empty or
// blanks) is no grade, stored as null as the mark sheet entry's new line holds it, so that every
// way a sheet is written (typed, imported from a file or from the remote results database)
// leaves an empty grade alike.
QVariant StoredGrade(const QString& grade);
// A grade as it comes from a file or another system ("a", " B "): in capitals, without blanks, as
// the mark entry takes it. Every import reads grades through it before judging them.
QString GradeAsTyped(const QString& grade);
// What a line of a grade subject may hold: a grade "A" to "F" (capitals, as the grade table of
// the mark entry) or none, and a mark of 0 or -1 (absent) or none. Empty when the line may be
// stored, else each fault in the mark entry's words.
QStringList GradeLineFaults(const std::optional<double>& mark, const QString& grade);

// ---- Ranking tables (StuRank1-3, StuTsRnk1-6)

// ClsRank for kind "C", StdRank otherwise; 0 when there is no row.
int GetStudentRank(DbConnection& db, const QString& table, const QString& stuId, const QString& kind);
double GetRankTableMark(DbConnection& db, const QString& table, const QString& stuId);
// The mark of the top-ranked student of a class or standard; with direction "D" the lowest-ranked.
double MarkAtClassRankEnd(DbConnection& db, const QString& table, const QString& cls, const QString& direction);
double MarkAtStandardRankEnd(DbConnection& db, const QString& table, const QString& standard, const QString& direction);
