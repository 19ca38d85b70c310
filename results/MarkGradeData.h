#pragma once
// TMarkGradeData, the data of "Mark Analyse By Grade": for every mark sheet of a class range,
// subject range (or a picked set of subjects), year and test range, how many current students
// got each grade A to F, in total and by sex, how many passed and failed and the percentages
// (work table tblGrade, one row per sheet, pipeline plMaster). Marks are graded by TGradeWalk
// from the standard's bands, TP levels by their level, grade subjects by their letter; a letter
// passes when the standard's PassGrd holds it. It needs no window.
#include <QString>
#include <QStringList>
#include <memory>

class MemDataset;
class TdmMain;

struct TMarkGradeCriteria {
  QString FromClass, ToClass;
  QString FromSubj, ToSubj;
  int FromTest = 1, ToTest = 6;
  int Year = 0;
  int Order = 0;            // index into TMarkGradeData::Orders()
  bool MultiSel = false;    // Subjects instead of the subject range
  QStringList Subjects;
};

class TMarkGradeData {
 public:
  explicit TMarkGradeData(TdmMain& main);
  ~TMarkGradeData();

  // The "Order By" captions and the work table's order for each.
  static QStringList Orders();
  static QString OrderFields(int order);

  // Checks the ranges (subject range only without the picked set), refuses an empty pick ("No
  // Record to print !!!"), reads the sheets and fills the work table in the chosen order. A
  // sheet of a standard without result settings ends the analysis there (StoppedStandard names
  // it; the sheets before it are kept); a sheet whose subject is not set up for its standard, or
  // is left out of the analyses, is skipped.
  void Build(const TMarkGradeCriteria& c);
  MemDataset* Master() const { return grade_.get(); }
  QString StoppedStandard() const { return stopped_; }
  // "Standard X has no result settings: ..." or empty.
  QString StoppedMessage() const;

 private:
  void fill(const TMarkGradeCriteria& c);
  TdmMain& main_;
  std::unique_ptr<MemDataset> grade_;
  QString stopped_;
};
