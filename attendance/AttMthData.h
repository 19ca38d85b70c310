#pragma once
// The two monthly attendance analyses, built without a window on the month tally of the
// attendance sheets.
//
// TAttMthAnData, "Monthly Attendance Analysis" (pipeline "plMaster"): one class's twelve months
// of a year, one line a month: student-days on roll (TotalStu), attendances, their daily averages
// over the month's school days and the percentage. A month not begun yet counts every student-day
// on roll as attended.
//
// TAttMthCData, "Monthly Attendance By Class" (pipeline "plMaster"): for each class of a range
// that has students, its attendance percentage of every month and of the year, and a total line
// ("Tt") of the class averages. Percentages are fixed-point values of four decimals (halves to
// even) while they are summed and averaged. A month not begun yet, without school days or without
// anybody on roll shows 0 and stays out of the class's year figure; the total line averages each
// month over every class of the range and its year figure is the sum of those averages over the
// months in which at least one class counted.
#include <QDate>
#include <QString>
#include <memory>

class MemDataset;
class TdmMain;

struct TAttMthAnCriteria {
  QString Class;
  int Year = 2000;
};

class TAttMthAnData {
 public:
  explicit TAttMthAnData(TdmMain& main);
  ~TAttMthAnData();
  // Twelve lines, January to December (throws EQuorvelError for no class).
  void Build(const TAttMthAnCriteria& c);
  MemDataset* Master() const { return master_.get(); }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_;
};

struct TAttMthCCriteria {
  QString FromClass, ToClass;
  int Year = 2000;
  QDate Today;  // months starting after it are not counted; null: the work date
};

class TAttMthCData {
 public:
  explicit TAttMthCData(TdmMain& main);
  ~TAttMthCData();
  // Checks the range ("Class ID"), then one line per class and the total line.
  void Build(const TAttMthCCriteria& c);
  MemDataset* Master() const { return master_.get(); }
  static QString Title(int year);

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_;
};
