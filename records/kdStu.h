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
#include <memory>
#include <optional>

#include "framework/ProgressDlg.h"
#include "framework/kvDBFrm.h"
#include "platform/widgets/DBGrid.h"
#include "records/kdStuDm.h"

class TdmMain;
class TLookupComboDlg;
class TParentFields;
class TStuParentPanel;
class TPhotoBox;
namespace qv::widgets {
class DBEdit;
class DBDateEdit;
class DBComboBox;
class DBGrid;
}  // namespace qv::widgets

// A fast-edit column set of a pupil's grid: its menu tag and caption and the columns after the
// ID, name and sex. The student window offers every set; the intake window those its table has.
struct TStuColumnSet {
  int tag;
  const char* caption;
  QList<qv::widgets::DBGrid::Column> columns;
};
const QList<TStuColumnSet>& StudentColumnSets();

// The side list of pupils ("No.", the Chinese name): a pupil without a Chinese name is listed by
// his Malay name. table gives the list's table at the time it is drawn.
void ListPupilsByName(qv::widgets::DBGrid* list, std::function<Dataset*()> table);

class TfrmStu : public TfrmDB {
  Q_OBJECT
 public:
  explicit TfrmStu(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmStu() override;

  // The window's data module (tests read and move its datasets).
  const TdmStu& Data() const { return *dm_; }

  QString OwnClass() const { return ownClass_; }
  int ColumnSet() const { return columnSet_; }

  // Stands in for the person at the keyboard (tests and scripted runs): the answer of an input
  // box (nullopt: cancelled).
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& value)> InputBox;

  // Handlers.
  void cboKelasChange();
  // Says, for a student without a class ("-"), that his class must be chosen, and where.
  void SayClassMustBeChosen();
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
  void changeEvent(QEvent* e) override;
  // A delete shows the where-used scan's progress.
  void DBNavigator1BeforeAction(qv::widgets::NavBtn b) override;

 private:
  TdmMain& main_;
  TdmStu* dm_ = nullptr;

  // The controls (tests find them by their object names, which are these names).
  // Toolbar.
  QComboBox* cboKelas = nullptr;
  qv::widgets::DBEdit* edtCDesc = nullptr;
  QLineEdit* edtTotStu = nullptr;
  QLineEdit* edtTotal = nullptr;
  // Side list, inner pages, fast edit.
  QWidget* Panel7 = nullptr;
  qv::widgets::DBGrid* grdStuList = nullptr;
  QTabWidget* PageControl2 = nullptr;
  QWidget* tsFastEdit = nullptr;
  qv::widgets::DBGrid* grdFastEdit = nullptr;
  QToolButton* btnColumnSets = nullptr;
  QMenu* mnuStuFE = nullptr;
  QMenu* mnuSortBy = nullptr;
  QPushButton* btnSelect = nullptr;
  QPushButton* btnDeSel = nullptr;
  qv::widgets::DBGrid* grdSupport = nullptr;
  qv::widgets::DBGrid* grdDepend = nullptr;
  qv::widgets::DBGrid* grdLibrary = nullptr;
  TPhotoBox* imgStu = nullptr;  // the student's photo
  QLabel* lblGYear = nullptr;
  qv::widgets::DBEdit* edtGYear = nullptr;
  qv::widgets::DBDateEdit* edtTDate = nullptr;
  qv::widgets::DBEdit* edtPassword = nullptr;
  TLookupComboDlg* cboFather = nullptr;
  TLookupComboDlg* cboMother = nullptr;
  TLookupComboDlg* cboGuardian = nullptr;
  QPushButton* bBtnFather = nullptr;
  QPushButton* bBtnMother = nullptr;
  QPushButton* bBtnGuardian = nullptr;
  // Parent panel (records/StuParentPanel, shared with the intake window).
  std::unique_ptr<TStuParentPanel> parentPanel_;
  // Detail page: the lookups of the code fields, the co-curriculum panel, the guardian type and
  // the parent income (enabled only while editing).
  QList<TLookupComboDlg*> lookups_;
  QWidget* pnlCoCurr = nullptr;
  QWidget* cboGuardType = nullptr;
  QWidget* edtIncome = nullptr;
  void SetupLookups();

  void BuildDetail();
  void SetupParentPanel();  // kdStuPrt.cpp: links the panel once the data module exists
  void FillCodeLists();
  void FillClassList();
  void UpdateCounts();
  void fdsMasterDataChange();
  void SelectPrint(bool selected);
  bool privileged() const;
  int secuChk() const;

  QString ownClass_;
  int columnSet_ = 0;
  QList<qv::widgets::DBComboBox*> lists_;
  QList<QAction*> setActions_;
  QAction* mniNextYear_ = nullptr;
  QAction* mniClass_ = nullptr;
  QAction* mniSeqNo_ = nullptr;
  std::optional<TShowProgress> deleteProgress_;  // a delete's where-used scan
  bool closeArmed_ = false;

  // ---- The Fast Edit page and the Support and Dependent grids (kdStuFE.cpp).
  void BuildFastEdit();
  // The cell editors of the fast-edit columns (the code tables are open by then).
  void FillFastEditLists();
  // The Support, Dependent and Library Info. pages of the Detail page (BuildDetail), then the
  // data and columns of the first two once the module exists (CreateDataModule).
  void BuildSupportGrids();
  void LinkSupportGrids();
  // Leaving the fast-edit, support or dependant grid posts its row; leaving a control of the
  // Detail page or the parent panel may move the focus on (FocusJump).
  void ConnectGridExits();
  void FocusJump(QWidget* left);
  // The focusable control bound to a field of a data source, or none.
  QWidget* FieldControl(DataSource* source, const QString& field) const;
  bool posting_ = false;  // a grid's row is being posted
};
