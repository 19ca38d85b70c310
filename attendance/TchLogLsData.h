#pragma once
// The four teacher sign-in listings, built without a window from the sign-in log and the staff
// absences (absences of kind "L" are never read). Each fills one work table "tblMaster":
//
// - TTchLogData, "Teacher Log Listing": one day, one row per event: each absence ("Tidak Hadir"
//   with type "-" for kind "0", else "Lewat" with the kind), each log entry ("IN", "LATE", "OUT"
//   and its time), and a blank row for every listed teacher without either.
// - TTchDLogData, "Teacher Daily Log Listing": one day, one line per listed teacher with his first
//   sign-in and his last sign-out and their remarks ("IN: ..; OUT: .."); an absent teacher's empty
//   times become "-". With ViewAll, one row per entry of the teachers who signed.
// - TTchWLogData, "Teacher Weekly Log Listing": seven day slots ending on the chosen day (slot 1
//   the day itself, slot 7 six days before) with the day's sign-in and sign-out, "Tidak Hadir" and
//   the reason on an absence; times as "hh:mm AM". Nothing outside the builder changes.
// - TTchMLogData, "Teacher Monthly Log": one line per teacher and day of a period for every
//   teacher with an entry or an absence in it; the other days of the period carry the holiday of
//   the teacher's calendar or, from his quit date on, "Sudah Letak Jawatan".
//
// The day remark of TCHLOGH goes into LogRem of the per-entry and daily rows.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

#include "attendance/TchRepCriteria.h"

class MemDataset;
class TdmMain;

// The order items of each listing and the work-table index each selects.
struct TTchLogOrder {
  QStringList Items, Indexes;
  int AtShow = 0;
};

// What the four listings share: the work table "tblMaster" and the steps around a build.
class TTchLogSheet {
 public:
  MemDataset* Master() const { return master_.get(); }

 protected:
  explicit TTchLogSheet(TdmMain& main);
  ~TTchLogSheet();
  // Empties the table and checks the teacher range.
  MemDataset& Start(const TTchRepCriteria& c);
  // Sorts by the chosen order and goes to the first row.
  void Finish(const TTchLogOrder& orders, int order);

  TdmMain& main_;
  std::unique_ptr<MemDataset> master_;
};

class TTchLogData : public TTchLogSheet {
 public:
  explicit TTchLogData(TdmMain& main);
  // Checks the range; Master() stays empty when no teacher qualifies.
  void Build(const TTchRepCriteria& c);
  static TTchLogOrder Orders();
};

class TTchDLogData : public TTchLogSheet {
 public:
  explicit TTchDLogData(TdmMain& main);
  void Build(const TTchRepCriteria& c);
  static TTchLogOrder Orders();
};

class TTchWLogData : public TTchLogSheet {
 public:
  explicit TTchWLogData(TdmMain& main);
  void Build(const TTchRepCriteria& c);
  static TTchLogOrder Orders();
  // The slot (1 to 7) of a day in the week ending on `last`.
  static int Slot(const QDate& last, const QDate& day);
};

class TTchMLogData : public TTchLogSheet {
 public:
  explicit TTchMLogData(TdmMain& main);
  // Date to EndDate; Sessions holds at most the one session chosen.
  void Build(const TTchRepCriteria& c);
};
