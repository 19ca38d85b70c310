#pragma once
// TfrmTblAchiv: the achievements (EXACHIV). The stage is chosen from a lookup combo over the
// data module's stage table (EXSTAGE), which the window opens and closes again when it closes.
#include "shell/kdTbl.h"

class TfrmTblAchiv : public TfrmTbl {
  Q_OBJECT
 public:
  explicit TfrmTblAchiv(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void closeEvent(QCloseEvent* e) override;
};
