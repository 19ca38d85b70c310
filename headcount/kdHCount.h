#pragma once
// TfrmHCount, "Head Count Processing" (form name "frmHCount"): the head-count sheet of a class,
// subject and year on TdmHCount. The header (class, subject with its names, the class
// description, year) above the grid of the class's students with their starting mark (TOV) and
// target (ETR): entering the grid of a new sheet lists the class's current students with their
// computed figures; "Re-Generate" ticked before Edit adds the students who joined a stored sheet
// and renumbers every line by seat. TOV can be typed only where the standard's head-count
// settings allow it ("Allow Edit"); then the first four columns stay fixed, else five.
//
// Under the class-level switch a teacher is offered his form classes first, then the classes he
// teaches in, and in a class only the UPSR subjects he teaches there. Print opens Head Count
// (2,3) on the class, subject and year of the sheet shown.
#include "framework/BatchDocFrm.h"

class TdmMain;
class TdmHCount;
class TLookupComboDlg;
namespace qv::widgets {
class DBEdit;
}

class TfrmHCount : public TfrmBatchDoc {
  Q_OBJECT
 public:
  explicit TfrmHCount(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmHCount() override;

  TdmHCount* dm = nullptr;

  void SetupDetailGrid() override;
  void sBtnPrintClick();
  // The fixed columns of the grid for the sheet shown: 4 when TOV may be typed, else 5.
  int FixedColumns() const { return fixedCols_; }

 protected:
  void CreateDataModule() override;

 private:
  void cboClassExit();

  TdmMain& main_;
  bool limited_ = false;
  int fixedCols_ = 5;
  TLookupComboDlg* cboSubject = nullptr;
  qv::widgets::DBEdit *edtSubjName = nullptr, *edtSubjCName = nullptr, *edtCDesc = nullptr, *edtTestYear = nullptr;
};
