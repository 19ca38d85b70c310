#pragma once
// TfrmHealthSheet, the window of the class sheets of a semester kept under the "HEALTH" right
// (the SEGAK sheet and the height-and-weight sheet): the header of class, year and semester
// ("Penggal 1", "Penggal 2"), the right asked when the grid is entered, and Print opening the
// sheet's report. Their data side is HealthSheetDm.
#include <QString>

#include "framework/BatchDocFrm.h"

class TdmMain;

class TfrmHealthSheet : public TfrmBatchDoc {
  Q_OBJECT
 public:
  void sBtnPrintClick();

 protected:
  TfrmHealthSheet(TdmMain& main, const QString& report, QWidget* owner);
  // Builds the header and the grid's settings; the window calls it once its names are set.
  void BuildHealthHeader();
  // The sheet's data module, once made.
  void SetSheet(TdmBatchDoc* sheet) { sheet_ = sheet; }
  bool EntryRefused() override;
  // Print stays disabled while the report is not registered.
  void SetEditMode(bool editing, DataSetState state) override;

  TdmMain& main_;

 private:
  QString report_;
  TdmBatchDoc* sheet_ = nullptr;
};
