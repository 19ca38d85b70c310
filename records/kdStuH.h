#pragma once
// TfrmStuH, "Student History" (form name "frmStuH"): the former students one at a time on the
// Detail page (the particulars above, the inner pages below) or all of them on the List page,
// corrected under TdmStuH's rules, and returned to a current class through the return panel
// ("Return back to class"). The navigator edits only: no student is added or deleted here.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "framework/kvDBFrm.h"
#include "records/StuFieldRows.h"
#include "records/kdStuHDm.h"

class TdmMain;
class TLookupComboDlg;
class TPhotoBox;
namespace qv::widgets {
class DBGrid;
}

class TfrmStuH : public TfrmDB {
  Q_OBJECT
 public:
  explicit TfrmStuH(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmStuH() override;

  // The window's data module (tests read and move its datasets).
  TdmStuH& Data() const { return *dm_; }

  // Handlers.
  void sBtnRetClick();
  void btnOKClick();
  void btnCCClick();
  void sBtnPrintClick();
  void FormActivate();

 protected:
  void CreateDataModule() override;
  void SetEditMode(bool editing, DataSetState state) override;
  void changeEvent(QEvent* e) override;

 private:
  void BuildDetail();
  void BuildReturnPanel();
  void fdsMasterDataChange();
  bool mayReturn() const;

  TdmMain& main_;
  TdmStuH* dm_ = nullptr;
  TStuFieldRows rows_;
  // The controls (tests find them by these object names).
  QToolButton* sBtnRet = nullptr;
  QLineEdit* edtTotStu = nullptr;
  QTabWidget* PageControl2 = nullptr;
  QWidget* pnlCoCurr = nullptr;
  QList<QWidget*> familyEdits_;  // the three parent ICs, the guardian type and the income
  qv::widgets::DBGrid* grdLibrary = nullptr;
  TPhotoBox* imgStu = nullptr;
  QFrame* pnlRetTo = nullptr;
  QComboBox* cboClass = nullptr;
  QDateEdit* dtpStaDate = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCC = nullptr;
};
