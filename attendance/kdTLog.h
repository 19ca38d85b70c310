#pragma once
// TfrmTchLog, "Teacher Log Processing" (form name "frmTchLog"): the teacher sign-in log of a day
// on TdmTchLog. The remark of the day is typed beside the date and stored by "Update". The
// teacher of a new row is typed or looked up in the teacher column, which opens only while a
// row is inserted. Print opens the teacher log listing ("repTchLog") when it is installed.
#include "attendance/DayEditFrm.h"

class QLineEdit;
class QPushButton;
class TdmTchLog;

class TfrmTchLog : public TfrmDayEdit {
  Q_OBJECT
 public:
  explicit TfrmTchLog(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmTchLog() override;

  TdmTchLog* dm = nullptr;
  QLineEdit* edtLogRem = nullptr;
  QPushButton* btnPost = nullptr;

  void btnPostClick();
  void sBtnPrintClick();

 protected:
  void LoadDate(const QDate& day) override;
  void EditModeChanged(bool editing) override;
};
