#pragma once
// TfrmSegk, "Segak Processing" (form name "frmSegk"): the four SEGAK test scores (NTB, TKT, RTS,
// JKM) of a class's current students for one year and semester ("Penggal 1", "Penggal 2"), on
// TdmSegk. Under the class-level switch the teacher is offered his form classes first, then
// those where he is health or subject teacher; entering the scores needs the "HEALTH" right of
// the class. Entering the grid lists the class's current students not yet on the sheet. Print
// shows the SEGAK score report ("repSegkSLs"); disabled while that window is not registered.
#include "cocurricular/HealthSheet.h"

class TdmMain;
class TdmSegk;

class TfrmSegk : public TfrmHealthSheet {
  Q_OBJECT
 public:
  explicit TfrmSegk(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmSegk() override;

  TdmSegk* dm = nullptr;

  void SetupDetailGrid() override;

 protected:
  void CreateDataModule() override;
};
