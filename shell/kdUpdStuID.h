#pragma once
// TfrmUpdStuID, the window "Change Student ID Process" (form name "frmUpdStuID", Tools > Change
// Student ID, the service user only, modal): a current student's code changed everywhere at once
// through TdmUpdStuID.
#include "shell/UpdIDFrm.h"

class TdmMain;

class TfrmUpdStuID : public TfrmUpdID {
  Q_OBJECT
 public:
  explicit TfrmUpdStuID(TdmMain& main, QWidget* owner = nullptr);
};
