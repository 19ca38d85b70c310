#pragma once
// The one-day views of every open class, built without a window.
//
// TAttChkData, "Attendance Check List": per open class (in standard and position order) on a
// date, the students on roll (registered, not left, of no quit year), and, when the class's
// register of that day exists, how many were present, absent (a counted absence: any mark but
// "L", "W" and "K") and late; a class without its register shows 0. Monthly, per class, the number
// present on every day of the date's month instead: "H" on a holiday of its standard, "0" on a day
// without its register.
//
// TAttDailyData, "Daily Attendance Analysis": per open class on a date and by sex, the roll by
// race among the citizens and the non-citizens, those who came (registered that day, or
// transferred in that day) and left that day, the absent, the late and the present.
#include <QDate>
#include <QString>
#include <memory>

class MemDataset;
class TdmMain;

struct TAttChkCriteria {
  QDate Date;
  bool Monthly = false;
};

class TAttChkData {
 public:
  explicit TAttChkData(TdmMain& main);
  ~TAttChkData();
  // Fills Master() (daily) or Monthly() (monthly); the other stays empty.
  void Build(const TAttChkCriteria& c);
  MemDataset* Master() const { return master_.get(); }
  MemDataset* Monthly() const { return monthly_.get(); }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_, monthly_;
};

class TAttDailyData {
 public:
  explicit TAttDailyData(TdmMain& main);
  ~TAttDailyData();
  void Build(const QDate& date);
  MemDataset* Master() const { return master_.get(); }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_;
};
