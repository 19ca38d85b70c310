#pragma once
// TfrmClass, "Class Maintenance": one class at a time on TdmClass, its particulars (description,
// position, head count, status, form teacher, monitors, session, health and reading-programme
// teachers, remarks) above the grid of its subjects with their subject teachers. Entering the grid
// of a new or edited class adds the standard's subjects not yet there. A supervisor or the service
// user edits teachers and monitors of every class at once in the fast-edit window.
#include <memory>

#include "framework/kvMDFrm.h"

class QToolButton;
class TdmClass;
class TdmMain;
class TLookupComboDlg;
class TProgressDlg;
namespace qv::widgets {
class DBEdit;
class DBMemo;
}  // namespace qv::widgets

class TfrmClass : public TfrmMasterDetail {
  Q_OBJECT
 public:
  explicit TfrmClass(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmClass() override;

  TdmClass* dm = nullptr;

  void grdDetailEnter() override;
  // Opens the fast-edit window (modal) and loads the class again when it has gone.
  void btnFastEditClick();

 protected:
  void CreateDataModule() override;
  void LoadDocument() override;
  void SetEditMode(bool editing, DataSetState state) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void sBtnPrintClick();
  void edtCodeExit();

  TdmMain& main_;
  std::unique_ptr<TProgressDlg> progress_;
  // The controls (tests find them by these object names).
  qv::widgets::DBEdit* edtCode = nullptr;
  TLookupComboDlg *cboFormTch = nullptr, *cboMonitor = nullptr, *cboMonitor2 = nullptr;
  TLookupComboDlg *cboHealTch = nullptr, *cboNlamTch = nullptr;
  qv::widgets::DBMemo* memRemark = nullptr;
  QWidget* tsRemark = nullptr;
  QToolButton* btnFastEdit = nullptr;
};
