#pragma once
// TCcGradeData, the data of the co-curricular grade analysis: one row per class of the range
// (work table tblGrade, pipeline "plMaster", in class order): the class, its form teacher and
// roll, and how many of its current students reached each grade of the standard's co-curricular
// bands (first to sixth), passed (a grade in the standard's PassGrd) or failed, by sex, with the
// percentages of those counted. The mark graded is the type's mark, or for "A" the mean of the
// two best types plus the bonus (TCcMarkCalc, either scheme). A mark in no band is not counted.
// The classes are every open class of the range under the records scheme, else those with a
// mark sheet of the year. Classes of a standard without result settings are left out, and said so
// (Warnings); those of a standard without pass grades are counted by grade only, their pass and
// fail left empty, and said so too. It needs no window.
#include <QString>
#include <QStringList>
#include <memory>

class Dataset;
class MemDataset;
class TdmMain;

struct TCcGradeCriteria {
  QString FromClass, ToClass;
  int Year = 0;
  QString Type = QStringLiteral("A");  // "A" all, "U", "C", "S"
};

class TCcGradeData {
 public:
  explicit TCcGradeData(TdmMain& main);
  ~TCcGradeData();
  Dataset* Master() const;
  void Build(const TCcGradeCriteria& c);
  QStringList Warnings() const { return warnings_; }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> grade_;
  QStringList warnings_;
};
