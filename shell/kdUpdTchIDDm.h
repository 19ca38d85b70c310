#pragma once
// TdmUpdTchID, the data module of "Change Teacher ID Process": a serving teacher's code replaced
// by a code no serving teacher has, in every table that carries it (TdmUpdID does the work).
// The 11 steps keep their progress lines; each also moves the columns of its kind that carry the
// code: the teacher's login with its rights rows and report choices, the class's health and
// reading teachers, the form teacher of the class histories, the mark-sheet export log, the
// teacher named on student cases, and his library payments. Book loans and payments of students
// (TrxType 'S') with the same code stay as they are.
#include "shell/UpdIDDm.h"

class TdmUpdTchID : public TdmUpdID {
  Q_OBJECT
 public:
  explicit TdmUpdTchID(TdmMain& main, QObject* owner = nullptr);

  // Changes OldID into NewID everywhere, all or nothing (see TdmUpdID).
  TIdChangeResult ChangeTeacherID(const QString& oldId, const QString& newId) { return ChangeID(oldId, newId); }

  // The steps, in order.
  static std::span<const TIdStep> TeacherSteps();
  // Columns that hold teacher codes and are left unchanged, with the reason.
  static std::span<const TIdColumnKept> KeptColumns();
};
