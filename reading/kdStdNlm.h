#pragma once
// TfrmStdNlm, "Standard Maintenance (Nilam)" (form name "frmStdNlm", modal): the reading
// programme's settings of the standard chosen in its combo, on its own TdmStdSub:
//   - "Project Nilam": the standard's NILAMDEF row (below-satisfactory count, the count that
//     qualifies a reader member, pages per book, library loans counted, counting by page),
//     enabled only while it is edited;
//   - "Jauhari" and "Rakan": the book ranges and the mark ranges of the four award levels
//     (Gangsa, Perak, Emas, Nilam) of NILAMREW;
//   - "2020 Format" (shown first): the book ranges of the five star levels of NILAM2020REW.
// The rows are seeded by the settings module; the navigator edits them (Edit, Post, Cancel,
// Refresh: no row is added or deleted here). "Generate ALL" copies the page's settings of the
// standard to the standards above it. Leaving a grid posts its pending row (a refusal keeps the
// focus in the grid).
#include <QList>

#include "framework/RecordFrm.h"

class QComboBox;
class QTabWidget;
class QToolButton;
class DataSource;
class TdmMain;
class TdmStdSub;
namespace qv::widgets {
class DBGrid;
}

class TfrmStdNlm : public TfrmRecord {
  Q_OBJECT
 public:
  explicit TfrmStdNlm(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmStdNlm() override;

  TdmStdSub* DataModule() const { return dm_; }
  DbConnection* Connection() const override;
  QTabWidget* Pages() const { return PageControl1; }

  // The pages' tags: 5 "Project Nilam", 6 "Jauhari", 7 "Rakan", 8 "2020 Format".
  static int PageTag(int page);
  // The "Generate ALL" operation of the page shown, without the question.
  void GenerateAll();

 public Q_SLOTS:
  void cboStdChange();
  void PageControl1Change(int page);
  void sBtnGenClick();

 private:
  void fdsMasterStateChange();
  void SetPageEditMode(bool editing);
  void grdExit(qv::widgets::DBGrid* grid);
  DataSource* PageSource(int page) const;

  TdmMain& main_;
  TdmStdSub* dm_ = nullptr;
  QComboBox* cboStd = nullptr;
  QToolButton* sBtnGen = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QList<QWidget*> pages_;
  int lastPage_ = 0;
  bool posting_ = false;
};
