#pragma once
// The result sheet windows: TrepMonResult "Monthly Result Sheet" (form name "repMonResult", one
// test) and, on the same base, TrepSemResult (kdSemResult). Each lists the students of a class
// and student range with their subject marks and grades, totals, positions and attendance, in the
// chosen order, and hands the layout a summary row per class (or per standard with "Summary by
// standard"): pipelines plMaster, plSummary (linked by CLASS) and plSumStd (linked by Std).
// The work table's ClsEnd and StdEnd mark the last student of a class and of a standard in the
// printed order, where the layouts print the summaries.
#include <memory>

#include "results/SheetCrit.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepResultSheet : public TrepSheetRep {
  Q_OBJECT
 public:
  TrepResultSheet(TdmMain& main, TSheetOptions::Kind kind, QWidget* owner);
  ~TrepResultSheet() override;

  MemDataset* Master() const { return tblMaster; }
  MemDataset* Summary() const { return tblSummary; }
  // Checks the criteria, builds the sheet, writes the period sheet's grades and orders the rows;
  // true when there is something to print.
  bool PrepareData() override;

 protected:
  // The test (monthly) or period box, made by the window before Finish().
  void Finish(QWidget* chooser, const QString& caption);
  virtual void Choose(TSheetOptions& o) const = 0;
  QCheckBox* chkSumStd = nullptr;

 private:
  void cboRepTypeChange();
  void cboOrderByChange();
  void applyOrder();
  QComboBox* cboOrderBy = nullptr;
  QLineEdit* edtOrder = nullptr;
  MemDataset *tblMaster = nullptr, *tblSummary = nullptr;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plSummary_, plSumStd_;
};

class TrepMonResult : public TrepResultSheet {
  Q_OBJECT
 public:
  explicit TrepMonResult(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Choose(TSheetOptions& o) const override;

 private:
  QComboBox* cboTestNo = nullptr;
};
