#pragma once
// TfrmStdSgk, "Standard Maintenance (Segak)" (form name "frmStdSgk", modal): the SEGAK grade
// bands of the standard chosen in its combo, one page per test (NTB, TKT, RTS, JKM and the total
// SKR), on its own TdmStdSub. Each band is a grade A to E with its score range for girls ("P")
// and for boys ("L"). A supervisor or the service user may add and delete bands; everyone else
// (with the window's rights) only edits them. "Generate ALL" copies the page's bands of the
// standard to the standards above it. Leaving a grid posts its pending row (a refusal keeps the
// focus in the grid).
#include <QList>

#include "framework/RecordFrm.h"

class QComboBox;
class QTabWidget;
class QToolButton;
class TdmMain;
class TdmStdSub;
namespace qv::widgets {
class DBGrid;
}

class TfrmStdSgk : public TfrmRecord {
  Q_OBJECT
 public:
  explicit TfrmStdSgk(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmStdSgk() override;

  TdmStdSub* DataModule() const { return dm_; }
  DbConnection* Connection() const override;
  QTabWidget* Pages() const { return PageControl1; }

  // The pages' tags: NTB 6, TKT 7, RTS 8, JKM 9, SKR 5.
  static int PageTag(int page);
  // "Generate ALL" of the page shown, without the question.
  void GenerateAll();

 public Q_SLOTS:
  void cboStdChange();
  void PageControl1Change(int page);
  void sBtnGenClick();

 private:
  void fdsMasterStateChange();
  void grdExit(qv::widgets::DBGrid* grid);

  TdmMain& main_;
  TdmStdSub* dm_ = nullptr;
  QComboBox* cboStd = nullptr;
  QToolButton* sBtnGen = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QList<qv::widgets::DBGrid*> grids_;
  int lastPage_ = 0;
  bool posting_ = false;
};
