#pragma once
// TfrmCcMark, "Co-Curriculum Mark Processing" (form name "frmCcMark"): the co-curricular marks
// of a class for one type of group ("Pasukan", "Persatuan", "Sukan") and one year, on
// TdmCcMark. Entering the grid of a new sheet lists the class's students of that type of group;
// "Re-Generate" ticked before Edit adds those who joined a stored sheet. The grid holds the six
// marks (up to three digits and two decimals) and the four commitment items and the service item
// with their lookups. A standard without result settings refuses the entry into the grid. Every
// open class is offered: mark sheets ask no class-level right. Print shows the co-curricular
// mark report ("repCcMkLs").
#include "framework/BatchDocFrm.h"

class TdmCcMark;
class TdmMain;

class TfrmCcMark : public TfrmBatchDoc {
  Q_OBJECT
 public:
  explicit TfrmCcMark(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmCcMark() override;

  TdmCcMark* dm = nullptr;

  void SetupDetailGrid() override;
  void sBtnPrintClick();

 protected:
  void CreateDataModule() override;
  bool EntryRefused() override;
  void SetEditMode(bool editing, DataSetState state) override;

 private:
  TdmMain& main_;
};
