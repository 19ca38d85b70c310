#pragma once
// TfrmGrow, "Height and Weight Processing" (form name "frmGrow", tool button "H/Weight"): the
// height (cm) and weight (kg) of a class's current students for one year and semester
// ("Penggal 1", "Penggal 2"), on TdmGrow. Under the class-level switch the teacher is offered
// his form classes first, then those where he is health teacher; entering the figures needs the
// "HEALTH" right of the class. Entering the grid lists the class's current students not yet on
// the sheet. Print opens the "Height and Weight Listing" ("repSHWLs").
#include "cocurricular/HealthSheet.h"

class TdmMain;
class TdmGrow;

class TfrmGrow : public TfrmHealthSheet {
  Q_OBJECT
 public:
  explicit TfrmGrow(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmGrow() override;

  TdmGrow* dm = nullptr;

  void SetupDetailGrid() override;

 protected:
  void CreateDataModule() override;
};
