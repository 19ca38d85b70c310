#pragma once
// TdmNlmH: the NILAM points of a class in a year, one READNMH row per student (StuID, RdYear,
// Class, TotalRG), a batch-entry document (TdmBatchDoc) keyed by Class and RdYear whose header
// lives in memory. The year end fills the table from the weekly NILAM sheets; this document
// shows and corrects the totals:
//   - a new document takes the work date's year; entering its rows lists the class's current
//     students without a total for that class and year, each at 0, numbered from 1 in seat
//     order (a student whose year is stored under another class is listed too, and the save is
//     then refused by the table's key: one total per student and year);
//   - rows are generated only for a new document: editing a stored one changes totals or
//     removes rows;
//   - ItemNo is the row's number on screen only: 1..n in student order on every load;
//   - the names of a class of standard 6 are those of the students who have left (the class of
//     a past year), else of the current students;
//   - edit and delete need the class rights of the kind "NILAM"; the teacher's list under the
//     class-level switch as the weekly sheets; "Class, Year must have value ! ".
#include "framework/kvBatchDoc.h"

class TdmMain;

class TdmNlmH : public TdmBatchDoc {
  Q_OBJECT
 public:
  explicit TdmNlmH(TdmMain& main, QObject* owner = nullptr);
  ~TdmNlmH() override;

  static TBatchDocDef Definition();
};
