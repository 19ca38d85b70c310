#pragma once
// The two monthly head counts for the statistics returns, built without a window.
//
// TAttAbsAnData, "Monthly Absent Analysis" (pipeline "plMaster"): for one month, six lines, the
// standards "1" to "6" (a class's standard is the first character of its code): the students on
// roll at the month's end, the school days, the students absent (any counted absence but truancy)
// and truant ("P"), as students and as student-days, and their percentages of the roll (0 where
// the divisor is 0).
//
// TAttRaceAnData, "Monthly Race Analysis" (pipeline "plMaster"): for one class and year, twelve
// lines, the roll at each month's end by sex and race ("M", "C", "I", any other), optionally only
// the students with no counted absence in the month.
#include <QString>
#include <memory>

class MemDataset;
class TdmMain;

struct TAttAbsAnCriteria {
  int Month = 1, Year = 2000;
};

class TAttAbsAnData {
 public:
  explicit TAttAbsAnData(TdmMain& main);
  ~TAttAbsAnData();
  void Build(const TAttAbsAnCriteria& c);
  MemDataset* Master() const { return master_.get(); }
  // "Penyata Ketidakhadiran Dan Ponteng Bagi Bulan <month>, Tahun <year>".
  static QString Title(int month, int year);

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_;
};

struct TAttRaceAnCriteria {
  QString Class;
  int Year = 2000;
  bool CheckAttendance = false;
};

class TAttRaceAnData {
 public:
  explicit TAttRaceAnData(TdmMain& main);
  ~TAttRaceAnData();
  void Build(const TAttRaceAnCriteria& c);
  MemDataset* Master() const { return master_.get(); }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_;
};
