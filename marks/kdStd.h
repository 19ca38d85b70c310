#pragma once
// TfrmStdSub, "Standard Maintenance" (form name "frmStdSub"): the per-standard result settings of
// the standard chosen in its combo, one page at a time, on its own TdmStdSub:
//   - "Subject": the subjects of the standard (the only page that adds and deletes rows), with
//     the subject lookup on the code, the type list ("Mark", "Grade", "TP" storing M, G, T), the
//     check-box columns (1/0) and the priority spin editor; "Subject (Test)": the tests each
//     subject takes; "Test" (a double click opens or closes a test), "Result Grade", "TP Grade"
//     and "Grade Co-C": the tests and the grade bands, edited in place;
//   - "Result Default", "Seq No. Sorting Order" and "Co-Curriculum": the standard's result row,
//     enabled only while it is edited. The 26 DefTest boxes change the mask only while the row is
//     edited. The sorting page is for a supervisor and the service user only; "Sort" renumbers
//     the seats of the standard, and does nothing while another user is logged in.
//   - "Generate ALL" copies the page's settings to the other standards; Print opens the Standard
//     Subject Listing; "Set User Rights" (button, F7 and the context menu).
// Leaving a grid posts its pending row (a refusal keeps the focus in the grid). The grids' column
// layouts are kept per user in the registry store.
#include <QList>

#include "framework/RecordFrm.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QTabWidget;
class QToolButton;
class DataSource;
class TdmMain;
class TdmStdSub;
namespace qv::widgets {
class DBGrid;
}

class TfrmStdSub : public TfrmRecord {
  Q_OBJECT
 public:
  explicit TfrmStdSub(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmStdSub() override;

  TdmStdSub* DataModule() const { return dm_; }
  DbConnection* Connection() const override;

  // The page's tag: the navigator buttons and the "Generate ALL" operation it chooses.
  static int PageTag(int page);
  // The order text of the re-sort question: "(Order By <gender order>; <sort by>)".
  static QString SortOrderText(int mainOrder, int byGender);
  // What Generate ALL of the Result Default and Co-Curriculum pages copies from the standard shown
  // and what each standard keeps, as its question names it.
  static QString ResultDefaultCopies(const QString& standard);

 public Q_SLOTS:
  void cboStdChange();
  void PageControl1Change(int page);
  void bBtnSortClick();
  void sBtnGenClick();
  void sBtnPrintClick();
  void grdTestDblClick();

 protected:
  // Opened, the window is as wide as its widest grid's columns where the screen has room.
  void showEvent(QShowEvent* e) override;

 private:
  void CreateDataModule();
  void fdsMasterStateChange();
  void SetPageEditMode(bool editing);
  // The unbound controls of the result row (the DefTest boxes and the sort radio buttons).
  void LoadDefTestBoxes();
  void grdExit(qv::widgets::DBGrid* grid);
  DataSource* PageSource(int page) const;
  qv::widgets::DBGrid* PageGrid(int page) const;

  TdmMain& main_;
  TdmStdSub* dm_ = nullptr;
  QComboBox* cboStd = nullptr;
  QToolButton* sBtnGen = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QList<QWidget*> pages_;
  qv::widgets::DBGrid *grdStd = nullptr, *grdSubj = nullptr, *grdTest = nullptr, *grdGrade = nullptr,
                      *grdTPGrade = nullptr, *grdGradeCc = nullptr;
  struct BitBox {
    QCheckBox* box;
    int bit;
  };
  QList<BitBox> bitBoxes_;
  QList<QRadioButton*> rbSortBy_, rbGender_;
  int lastPage_ = 0;
  bool loading_ = false;
  bool posting_ = false;
  bool widened_ = false;
};
