#pragma once
// TfrmUpdTchID, the window "Change Teacher ID Process" (form name "frmUpdTchID", Tools > Change
// Teacher ID, the service user only, modal): a serving teacher's code changed everywhere at once
// through TdmUpdTchID.
#include "shell/UpdIDFrm.h"

class TdmMain;

class TfrmUpdTchID : public TfrmUpdID {
  Q_OBJECT
 public:
  explicit TfrmUpdTchID(TdmMain& main, QWidget* owner = nullptr);
};
