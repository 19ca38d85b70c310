#pragma once
// TAttSheetSumData, the data of the "Attendance Sheet Summary": the summary block of the monthly
// attendance sheet (TAttSheetData) for every class of a class range that has students, one line
// per class in class order (work table tblSummary with the field Class). Each class's month is
// counted day by day from the 1st to the last day of the month; its school days count from
// STDATE1 in January. It needs no window.
#include <QString>
#include <memory>

class MemDataset;
class TdmMain;

struct TAttSheetSumCriteria {
  QString FromClass, ToClass;
  int Month = 1, Year = 2000;
};

class TAttSheetSumData {
 public:
  explicit TAttSheetSumData(TdmMain& main);
  ~TAttSheetSumData();

  // Checks the class range (EQuorvelError with its fault), empties the work table and fills one
  // line per class of the range that has students.
  void Build(const TAttSheetSumCriteria& c);
  MemDataset* Summary() const { return summary_.get(); }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> summary_;
};
