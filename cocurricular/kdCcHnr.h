#pragma once
// TfrmCcHnr, "Co-Curriculum Honour Processing" (form name "frmCcHnr", the tool button
// "Honour"): one honour at a time on TdmCcHnr, a document window (TfrmMasterDetail). The header
// holds the year, date, type ("Pasukan", "Persatuan", "Sukan"), competition, event, level and
// achievement (the competition list follows the type, the event list the competition, the
// achievement list the level), the honour number and the Sem1 / Sem2 / certificate ticks; the
// detail page lists its students and, below, the current students of the class chosen, to add
// (several at once) or remove. "Re-Generate" rebuilds every student's honour remarks (supervisor
// or service user only); Print opens the honour report ("repCcHnrLs").
#include <memory>

#include "framework/kvMDFrm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TdmCcHnr;
class TdmMain;
class TProgressDlg;
namespace qv::widgets {
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
}  // namespace qv::widgets

class TfrmCcHnr : public TfrmMasterDetail {
  Q_OBJECT
 public:
  explicit TfrmCcHnr(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmCcHnr() override;

  TdmCcHnr* dm = nullptr;

  qv::widgets::DBEdit* edtCcYear = nullptr;
  QComboBox* cboClass = nullptr;
  QLineEdit* edtClassDesc = nullptr;
  qv::widgets::DBDateEdit* dtpExDate = nullptr;
  qv::widgets::DBComboBox *cboType = nullptr, *cboContest = nullptr, *cboAcara = nullptr, *cboStage = nullptr,
                          *cboAchiv = nullptr;
  qv::widgets::DBEdit* edtTrxNo = nullptr;
  qv::widgets::DBCheckBox *chkRepCrd1 = nullptr, *chkRepCrd2 = nullptr, *chkCert = nullptr;
  QLabel* lblCount = nullptr;
  qv::widgets::DBGrid* grdStudent = nullptr;
  QPushButton *btnAdd = nullptr, *btnDelete = nullptr;
  QToolButton* sBtnGen = nullptr;

  // The dependent lists: the competitions of the type (and then their events), the events of the
  // competition, the achievements of the level.
  void cboTypeChange();
  void cboContestChange();
  void cboStageChange();
  void cboClassChange();
  void btnAddClick();
  void btnDeleteClick();
  void sBtnGenClick();
  void sBtnPrintClick();
  void grdDetailEnter() override;

 protected:
  void CreateDataModule() override;
  void LoadDocument() override;
  void SetEditMode(bool editing, DataSetState state) override;
  // Prior and Next move by honour: the list holds a row per honour and student.
  void DBNavigator2Click(qv::widgets::NavBtn b) override;

 private:
  void fillCodes(qv::widgets::DBComboBox* box, const QString& sql, const QVariantList& params = {});
  void showCount();
  void closeProgress();
  TdmMain& main_;
  std::unique_ptr<TProgressDlg> progress_;
  int classBeforeNew_ = -1;  // the class shown when a new honour began, shown again if it is cancelled
};
