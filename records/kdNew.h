#pragma once
// TfrmNew, "New Student Maintenance" (form name "frmNew"): next year's first-standard pupils one
// class at a time, one new student at a time on the Detail page, every new student of the class
// on the List page, one column set of the class typed in a grid on the Fast Edit page (the
// student window's column sets that the intake has), and the student window's parent panel for
// a father, mother or guardian. All data rules live in TdmNew; the window adds the class choice,
// the lists, the re-assignment of IDs and seats, the sort of a class and the photos.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <memory>

#include "framework/kvDBFrm.h"
#include "records/StuFieldRows.h"
#include "records/kdNewDm.h"

class TdmMain;
class TLookupComboDlg;
class TPhotoBox;
class TStuParentPanel;
namespace qv::widgets {
class DBEdit;
class DBGrid;
}  // namespace qv::widgets

class TfrmNew : public TfrmDB {
  Q_OBJECT
 public:
  explicit TfrmNew(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmNew() override;

  // The window's data module (tests read and move its datasets).
  TdmNew& Data() const { return *dm_; }
  int ColumnSet() const { return columnSet_; }
  // The intake's fast-edit column sets: tag, caption and columns.
  static QList<std::pair<int, QString>> ColumnSetCaptions();

  // Handlers.
  void cboKelasChange();
  void mniPersonalClick(int tag);
  void mniStuNameClick(int tag);
  void mniRefreshClick();
  void sBtnStuIDClick();
  void sBtnNewSearchClick();
  void sBtnPrintClick();
  void bBtnFatherClick();
  void bBtnMotherClick();
  void bBtnGuardianClick();
  void bBtnCloseClick();
  void FormActivate();

 protected:
  void CreateDataModule() override;
  void SetEditMode(bool editing, DataSetState state) override;
  void PageControl1Change() override;
  void changeEvent(QEvent* e) override;

 private:
  void BuildDetail();
  void BuildFastEdit();
  void FillFastEditEditors();
  void UpdateCounts();
  bool mayReassign() const;

  TdmMain& main_;
  TdmNew* dm_ = nullptr;
  TStuFieldRows rows_;
  // The controls (tests find them by these object names).
  QComboBox* cboKelas = nullptr;
  qv::widgets::DBEdit* edtCDesc = nullptr;
  QLineEdit* edtTotStu = nullptr;
  QLineEdit* edtTotal = nullptr;
  QToolButton* sBtnStuID = nullptr;
  QWidget* Panel7 = nullptr;
  qv::widgets::DBGrid* grdStuList = nullptr;
  QTabWidget* PageControl2 = nullptr;
  QWidget* tsFastEdit = nullptr;
  qv::widgets::DBGrid* grdFastEdit = nullptr;
  QToolButton* btnColumnSets = nullptr;
  QMenu* mnuNewFE = nullptr;
  QMenu* mnuSortBy = nullptr;
  QAction* mniSeqNo_ = nullptr;
  QList<QAction*> setActions_;
  TPhotoBox* imgStu = nullptr;
  QList<TLookupComboDlg*> ics_;  // father, mother, guardian
  QList<QWidget*> familyEdits_;  // the ICs, the guardian type and the income
  qv::widgets::DBComboBox* cboClassNew = nullptr;  // the Detail page's class
  std::unique_ptr<TStuParentPanel> parentPanel_;
  int columnSet_ = 0;
  bool posting_ = false;
};
