#pragma once
// TfrmVstLog, "Visitor Log Processing" (form name "frmVstLog"): the parents' visits of a day on
// TdmVstLog. Only the remark code can be changed (a list of the visit remarks by description);
// visits can be deleted, not added. Print opens the "Visitor Log Listing" ("repVstLog").
#include "attendance/DayEditFrm.h"

class TdmVstLog;

class TfrmVstLog : public TfrmDayEdit {
  Q_OBJECT
 public:
  explicit TfrmVstLog(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmVstLog() override;

  TdmVstLog* dm = nullptr;

  void sBtnPrintClick();

 protected:
  void LoadDate(const QDate& day) override;
};
