#pragma once
// TfrmFees, the window "Fees Processing" (form name "frmFees"): the fee collection document of a
// class, a fee code and a year on the fee data module. Entering the detail grid of a new or edited
// collection adds a row with the next receipt for every active student of the class without one;
// receipts and amounts can then be corrected in the grid. Print opens the Student Fees Listing.
#include "framework/ProgressDlg.h"
#include "framework/kvMDFrm.h"

class TdmMain;
class TdmFees;
class TLookupComboDlg;
namespace qv::widgets {
class DBComboBox;
class DBEdit;
}  // namespace qv::widgets

class TfrmFees : public TfrmMasterDetail {
  Q_OBJECT
 public:
  explicit TfrmFees(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmFees() override;

  TdmFees* dm = nullptr;

  // Lays out the detail grid's columns (at show, after a load and on the first entry).
  void SetupDetailGrid();

 public Q_SLOTS:
  void grdDetailEnter() override;
  void sBtnPrintClick();

 protected:
  void CreateDataModule() override;
  void LoadDocument() override;
  void SetEditMode(bool editing, DataSetState state) override;

 private:
  TdmMain& main_;
  qv::widgets::DBComboBox* cboClass;
  qv::widgets::DBEdit *edtYear, *edtRecNo, *edtAmount, *edtFeeName, *edtFeeCName, *edtClassDesc;
  TLookupComboDlg* cboFees;
  TProgressDlg progress_;  // what the data module reports while it generates, posts or unposts
};
