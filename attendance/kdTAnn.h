#pragma once
// TfrmTchAnn, "Teacher Announcement Processing" (form name "frmTchAnn"): the staff notes of a day
// on TdmTchAnn. The teacher column takes a teacher's code (looked up) or "ALL"; the session column
// offers "All Session" and the sessions by description.
#include "attendance/DayEditFrm.h"

class TdmTchAnn;

class TfrmTchAnn : public TfrmDayEdit {
  Q_OBJECT
 public:
  explicit TfrmTchAnn(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmTchAnn() override;

  TdmTchAnn* dm = nullptr;

 protected:
  void LoadDate(const QDate& day) override;
};
