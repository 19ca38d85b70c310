#pragma once
// TfrmTblAcara: the events (EXACARA). The competition is chosen from a lookup combo over the
// data module's competition table (EXCONTEST, upper case), which the window opens.
#include "shell/kdTbl.h"

class TfrmTblAcara : public TfrmTbl {
  Q_OBJECT
 public:
  explicit TfrmTblAcara(TdmMain& main, QWidget* owner = nullptr);
};
