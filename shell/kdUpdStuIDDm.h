#pragma once
// TdmUpdStuID, the data module of "Change Student ID Process": a current student's code replaced
// by a code no current student has, in every table that carries it (TdmUpdID does the work).
// The 21 steps keep their progress lines; each also moves the columns of its kind that carry the
// code: the student's own row and the transfer copies that keep his first code, the class
// monitors, dependants, the mark-import log, co-curricular absences and choices, SEGAK results,
// the reading records, honours, cases, book payments, visitor and SMS logs. Who acted (TrxLog
// UserID, StuRec UserID) keeps the old code.
#include "shell/UpdIDDm.h"

class TdmUpdStuID : public TdmUpdID {
  Q_OBJECT
 public:
  explicit TdmUpdStuID(TdmMain& main, QObject* owner = nullptr);

  // Changes OldID into NewID everywhere, all or nothing (see TdmUpdID).
  TIdChangeResult ChangeStudentID(const QString& oldId, const QString& newId) { return ChangeID(oldId, newId); }

  // The steps, in order.
  static std::span<const TIdStep> StudentSteps();
  // Columns that hold student codes and are left unchanged, with the reason.
  static std::span<const TIdColumnKept> KeptColumns();
};
