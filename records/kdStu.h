#pragma once
// TfrmStu, the student register window: one class at a time, one student at a time on the
// Detail page (the particulars above, the inner pages below), every student of the class on the
// List page, one column set of the class typed in a grid on the Fast Edit page, and a parent
// panel in which a father, mother or guardian is added or corrected without leaving the student.
// All data rules live in TdmStu; the window adds the class choice, the lists, the column sets,
// the seat renumbering, the print selection, the parent panel and the photos.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <functional>
#include <optional>

#include "framework/kvDBFrm.h"
#include "records/kdStuDm.h"

class TdmMain;
class TLookupComboDlg;
class TPhotoBox;
namespace qv::widgets {
class DBEdit;
class DBComboBox;
class DBGrid;
}  // namespace qv::widgets

class TfrmStu : public TfrmDB {
  Q_OBJECT
 public:
  explicit TfrmStu(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmStu() override;

  TdmStu* dm = nullptr;

  // Toolbar.
  QComboBox* cboKelas;
  qv::widgets::DBEdit* edtCDesc;
  QLineEdit* edtTotStu;
  QLineEdit* edtTotal;
  // Side list, inner pages, fast edit.
  QWidget* Panel7;
  qv::widgets::DBGrid* grdStuList;
  QTabWidget* PageControl2;
  QWidget* tsFastEdit;
  qv::widgets::DBGrid* grdFastEdit;
  QToolButton* btnColumnSets;
  QMenu* mnuStuFE;
  QMenu* mnuSortBy;
  QPushButton* btnSelect;
  QPushButton* btnDeSel;
  qv::widgets::DBGrid* grdSupport;
  qv::widgets::DBGrid* grdDepend;
  qv::widgets::DBGrid* grdLibrary;
  TPhotoBox* imgStu;  // the student's photo
  QLabel* lblGYear;
  qv::widgets::DBEdit* edtGYear;
  qv::widgets::DBEdit* edtTDate;
  qv::widgets::DBEdit* edtPassword;
  TLookupComboDlg* cboFather;
  TLookupComboDlg* cboMother;
  TLookupComboDlg* cboGuardian;
  QPushButton* bBtnFather;
  QPushButton* bBtnMother;
  QPushButton* bBtnGuardian;
  // Parent panel.
  QGroupBox* gbParent;
  qv::widgets::DBEdit* edtParentIC;
  qv::widgets::DBEdit* edtParentName;
  qv::widgets::DBGrid* grdStu;
  TPhotoBox* imgPrt;  // the parent's photo
  QPushButton* bBtnClose;

  QString OwnClass() const { return ownClass_; }
  int ColumnSet() const { return columnSet_; }

  // Stands in for the person at the keyboard (tests and scripted runs): the answer of an input
  // box (nullopt: cancelled).
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& value)> InputBox;

  // Handlers.
  void cboKelasChange();
  void mniPersonalClick(int tag);
  void mniStuNameClick(int tag);
  void mniRefreshClick();
  void btnSelectClick();
  void btnDeSelClick();
  void sBtnStuSearchClick();
  void sBtnPrintClick();
  void bBtnFatherClick();
  void bBtnMotherClick();
  void bBtnGuardianClick();
  void bBtnCloseClick();
  void grdStuDblClick();
  void FormActivate();
  // Whether row `row` of the side list is a student who quit (painted red).
  bool grdStuListCalcCellColors(int row) const;

 protected:
  void CreateDataModule() override;
  void SetEditMode(bool editing, DataSetState state) override;
  void PageControl1Change() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* e) override;

 private:
  TdmMain& main_;
  void BuildDetail();
  void BuildFastEdit();
  void BuildParentPanel();
  void FillCodeLists();
  void FillClassList();
  void UpdateCounts();
  void fdsMasterDataChange();
  void SetParentPanelState(bool editing, DataSetState state);
  void ShowParentPanel(bool show);
  void OpenParent(TLookupComboDlg* edit, int which);
  void SelectPrint(bool selected);
  bool privileged() const;
  int secuChk() const;

  QString ownClass_;
  int columnSet_ = 0;
  int parentFlag_ = -1;  // 0 father, 1 mother, 2 guardian, -1 none
  bool storedParent_ = false;
  TFormDataSource* fdsParent = nullptr;
  QList<qv::widgets::DBComboBox*> lists_;
  QList<QAction*> setActions_;
  QAction* mniNextYear_ = nullptr;
  QAction* mniClass_ = nullptr;
  QAction* mniSeqNo_ = nullptr;
};
