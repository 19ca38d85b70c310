#pragma once
// TfrmNilamH, "Nilam Processing (History)" (form name "frmNilamH"): the NILAM points of a class
// in a year (TdmNlmH), one total per student. The class (the form teacher's and the reading
// teacher's classes first under the class-level switch, then those he teaches in), the year and
// the class's description above the grid; only "Total RG" is typed. Entering the grid of a new
// document lists the class; rows are never added by hand, and may be deleted.
#include "framework/BatchDocFrm.h"

class TdmMain;
class TdmNlmH;

class TfrmNilamH : public TfrmBatchDoc {
  Q_OBJECT
 public:
  explicit TfrmNilamH(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmNilamH() override;

  TdmNlmH* dm = nullptr;

  void SetupDetailGrid() override;

 protected:
  void CreateDataModule() override;
  void SetEditMode(bool editing, DataSetState state) override;

 private:
  TdmMain& main_;
};
