#pragma once
// The data of the period analyses by grade, graded from the live mark sheets of a year:
//   - TResultGradeData ("Result Analyse By Grade"): per class and subject, the current students
//     at each grade of the standard's grade table (1st..6th in grade order), passed, failed and
//     in total, with percentages (work table tblGrade, pipeline plMaster);
//   - TResultGradeDData ("Result Analyse By Grade (Individual)"): per class (tblGrade, plMaster)
//     and per student how many of his subjects fell in each grade (tblTestD, plDetail, linked by
//     Class, TestYear and SmesNo).
// A student's grade in a subject for a period (semester 1, semester 2, the year): a marked subject
// by the period average of the counted tests, graded by GradeTbl (re-graded from the average
// times the class-subject weight only when the weight is above 100, that is Percent above 10000;
// never for "HADIR"); any other subject by the grade of the last counted test that has one. A
// student without a grade ("z") is not counted. The year's marks are read once per build, the
// grade table once per standard. They need no window.
#include <QString>
#include <QStringList>
#include <memory>

class DbConnection;
class MemDataset;
class TAnalysisLookups;
class TYearMarkIndex;
struct TStandardSettings;

struct TResultGradeCriteria {
  QString FromClass, ToClass;
  QString FromSubj, ToSubj;
  int Year = 0;
  int Period = 0;          // 0 semester 1, 1 semester 2, 2 the year
  int Order = 0;           // index into TResultGradeData::Orders()
  bool MultiSel = false;   // Subjects instead of the subject range
  QStringList Subjects;
};

// A student's grade in a subject for a period ("z" when he has none), and its place in the
// standard's grade table (0 when not there).
struct TPeriodGrade {
  QString Grade;
  int Ordinal = 0;
  bool Pass = false;  // a mark subject by its average and the pass level, another by its grade
};
TPeriodGrade PeriodGrade(const TStandardSettings& settings, const TYearMarkIndex& marks, const QString& stuId,
                         const QString& subject, const QString& subType, int classSubjectPercent, int period);

class TResultGradeData {
 public:
  explicit TResultGradeData(DbConnection* db);
  ~TResultGradeData();
  static QStringList Orders();
  static QString OrderFields(int order);
  // The "Period" items and the value each stores (1, 2, 3).
  static QStringList Periods();

  // Checks the subject range (without a pick), then the class range; false when no open class
  // is in the range. A pick without subjects gives an empty table. A class whose standard has no
  // result settings is left out.
  bool Build(const TResultGradeCriteria& c);
  MemDataset* Master() const { return grade_.get(); }

 private:
  void fill(const TResultGradeCriteria& c, DbConnection& db);
  DbConnection* db_;
  std::unique_ptr<MemDataset> grade_;
};

class TResultGradeDData {
 public:
  explicit TResultGradeDData(DbConnection* db);
  ~TResultGradeDData();
  // Checks the class range; false when no open class is in it.
  bool Build(const TResultGradeCriteria& c);
  MemDataset* Master() const { return grade_.get(); }
  MemDataset* Detail() const { return testD_.get(); }

 private:
  void fill(const TResultGradeCriteria& c, DbConnection& db);
  DbConnection* db_;
  std::unique_ptr<MemDataset> grade_, testD_;
};
