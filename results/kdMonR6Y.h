#pragma once
// The six-year result sheets: TrepMonR6Y "Monthly Result Sheet (6 Years)" (form name
// "repMonR6Y", one test) and, on the same base, TrepSemR6Y (kdSemR6Y, one period). Each prints
// one row per student of a class and student range with the test or period of each of the six
// standards side by side: this year from the marks, the years before from the stored results
// (pipeline plMaster; the layout reads the lines of SubjStr, such as BM_M_T3 or TOTAL_S6, by
// name). Nothing is written.
#include <memory>

#include "results/SheetCrit.h"

class QComboBox;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepResult6Y : public TrepSheetRep {
  Q_OBJECT
 public:
  TrepResult6Y(TdmMain& main, TSheetOptions::Kind kind, QWidget* owner);
  ~TrepResult6Y() override;

  MemDataset* Master() const { return tblMaster; }
  // Checks the criteria and builds the rows; true when there is something to print.
  bool PrepareData() override;

 protected:
  // The test (monthly) or period box, made by the window before Finish().
  void Finish(QWidget* chooser, const QString& caption);
  virtual void Choose(TSheetOptions& o) const = 0;

 private:
  MemDataset* tblMaster = nullptr;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

class TrepMonR6Y : public TrepResult6Y {
  Q_OBJECT
 public:
  explicit TrepMonR6Y(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Choose(TSheetOptions& o) const override;

 private:
  QComboBox* cboTestNo = nullptr;
};
