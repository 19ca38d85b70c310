#pragma once
// The top-ranking windows: TrepMonTop "Top Ranking (Monthly)" (form name "repMonTop", one test)
// and, on the same base, TrepSemTop (kdSemTop, one period). Each builds the students of a class
// and student range as the result sheet does, live ("Re-Calculate") or from the stored results,
// and lists only the best "Top" of each class or standard in that order (pipeline plMaster). The
// report key is the caption, " - " and the type ("Listing" or "Form").
#include <memory>

#include "results/SheetCrit.h"
#include "results/TopRankData.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepTopRank : public TrepSheetRep {
  Q_OBJECT
 public:
  TrepTopRank(TdmMain& main, TSheetOptions::Kind kind, QWidget* owner);
  ~TrepTopRank() override;

  MemDataset* Master() const { return tblMaster; }
  // Checks the criteria, builds the rows and switches the top filter on; true when there is
  // something to print.
  bool PrepareData() override;

 protected:
  // The test (monthly) or period box, made by the window before Finish().
  void Finish(QWidget* chooser, const QString& caption);
  virtual void Choose(TSheetOptions& o) const = 0;

 private:
  void cboRepTypeChange();
  // Shows the built rows again by the current "Top" and order.
  void refilter();
  void applyFilter();
  QComboBox* cboOrderBy = nullptr;
  QSpinBox* spnTop = nullptr;
  MemDataset* tblMaster = nullptr;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

class TrepMonTop : public TrepTopRank {
  Q_OBJECT
 public:
  explicit TrepMonTop(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Choose(TSheetOptions& o) const override;

 private:
  QComboBox* cboTestNo = nullptr;
};
