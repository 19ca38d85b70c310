#pragma once
// TMarkAnalysisData, the data of the ten test analyses by grade ("Mark Analysis By Class" and its
// family): for one test of a year, every mark sheet of the class and subject ranges graded
// student by student and counted per grade A to F, passed and failed, overall and for boys and
// girls, against the class size (work table tblGrade, pipeline plMaster). A member either prints
// a row per mark sheet or adds the sheets of a standard, or of the whole school, per subject
// (the first sheet of a row gives its particulars; each sheet is graded by its own standard's
// bands and pass grades). Marks are graded by the standard's grade bands (GradeTbl, or TPGradeTbl
// for the TP analyses), TP levels by their level, grade subjects by their letter.
//
// The builder reads the school through TMarkAnalysisSource; TMarkAnalysisDb is the school
// database's. It needs no window.
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>

#include "framework/StdSettings.h"
#include "results/AnalysisLookups.h"
#include "results/GradeWalk.h"

class DbConnection;
class MemDataset;

// How the rows of a member are formed.
enum class TAnalysisMerge { Sheet, Standard, School };

// One member of the family.
struct TMarkAnalysisDef {
  QString FormName;
  QString Caption;
  QString OrderItem;   // the single "Order By" item, also the report key's end
  QString FinalOrder;  // the work table's order
  bool TP = false;     // TP subjects and TPGradeTbl, else the others and GradeTbl
  TAnalysisMerge Merge = TAnalysisMerge::Sheet;
  bool StatusOption = false;  // "Status": the class size of current or of all students
  QString GradeTable() const;
  // The defaults' and the subject list's condition on Subject.Code.
  QString SubjectCondition() const;
};
const QList<TMarkAnalysisDef>& MarkAnalysisDefs();
const TMarkAnalysisDef* FindMarkAnalysisDef(const QString& formName);

struct TMarkAnalysisCriteria {
  QString FromClass, ToClass;
  QString FromSubj, ToSubj;
  int Year = 0;
  int Test = 1;
  bool AllStudents = false;  // class size of every student not graduated, quit or not
};

struct TAnalysisSheet {
  QString Class, Subject;
  int Year = 0, Test = 0;
  QVariant SubjName, SubjCName;
};

struct TAnalysisMark {
  QVariant Mark;  // null: graded as 0
  QString Grade;
  QString Sex;    // "" for a line whose student is not on file
};

// What the analyses read of the school.
class TMarkAnalysisSource {
 public:
  virtual ~TMarkAnalysisSource() = default;
  // The lower bounds of each standard's grade bands, by standard 1..6, in grade order.
  virtual QMap<int, QList<double>> Thresholds(const QString& gradeTable) = 0;
  virtual QMap<QString, TStandardSettings> Settings() = 0;
  // The mark sheets of the ranges, year and test, by class and subject.
  virtual QList<TAnalysisSheet> Sheets(const TMarkAnalysisCriteria& c) = 0;
  // The lines of a sheet of students who have not quit, in line order.
  virtual QList<TAnalysisMark> Marks(const TAnalysisSheet& sheet) = 0;
  // Students of a class not graduated: without a quit date, or all of them.
  virtual int ClassSize(const QString& cls, bool allStudents) = 0;
  virtual std::unique_ptr<TAnalysisLookups> Lookups() = 0;
};

class TMarkAnalysisDb : public TMarkAnalysisSource {
 public:
  // A window made without an open school has no connection: reading then fails with a message.
  explicit TMarkAnalysisDb(DbConnection* db) : db_(db) {}
  QMap<int, QList<double>> Thresholds(const QString& gradeTable) override;
  QMap<QString, TStandardSettings> Settings() override;
  QList<TAnalysisSheet> Sheets(const TMarkAnalysisCriteria& c) override;
  QList<TAnalysisMark> Marks(const TAnalysisSheet& sheet) override;
  int ClassSize(const QString& cls, bool allStudents) override;
  std::unique_ptr<TAnalysisLookups> Lookups() override;

 private:
  DbConnection& db() const;
  DbConnection* db_;
};

class TMarkAnalysisData {
 public:
  TMarkAnalysisData(TMarkAnalysisDef def, TMarkAnalysisSource& source);
  ~TMarkAnalysisData();

  // Reads the grade bands of every standard (once per opening of a window).
  void LoadThresholds();
  const TGradeWalk& Walk() const { return walk_; }

  // Checks the subject range, then the class range (the range messages), reads the sheets and
  // fills the work table in the member's order. False, with the table emptied, when no sheet is
  // in the ranges. A sheet whose standard has no result settings ends the analysis there
  // (StoppedStandard names it; the rows made before it stay); a sheet whose subject is not set up
  // for its standard, or is left out of the analyses, is skipped.
  bool Build(const TMarkAnalysisCriteria& c);
  MemDataset* Master() const { return grade_.get(); }
  const TMarkAnalysisDef& Def() const { return def_; }
  QString StoppedStandard() const { return stopped_; }
  // "Standard X has no result settings: ..." or empty.
  QString StoppedMessage() const;

  // The grade position of a line (0 none, 1..6 "A".."F", 7 a TP level below 1) by the subject
  // type: "M" the standard's bands, "T" the TP level, "G" the stored letter.
  int Position(const QString& standard, const QString& subType, const TAnalysisMark& line) const;

 private:
  TMarkAnalysisDef def_;
  TMarkAnalysisSource& source_;
  TGradeWalk walk_;
  std::unique_ptr<MemDataset> grade_;
  QString stopped_;
};
