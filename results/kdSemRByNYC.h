#pragma once
// TrepSemRByNYC "Semester Result Sheet (Next Year Class)" (form name "repSemRByNYC"): this year's
// semester or yearly results of the students whose next year's class (NewClass) lies in the
// range, grouped by that class and graded with its standard's settings, with a summary per next
// year's class or, with "Summary by standard", per standard (pipelines plMaster and plSummary,
// linked by next year's class; the work table's ClsEnd marks a class's last printed student).
// Each Preview or Print stores the grades of MA01 and MA04 for the next standard (4 to 6) in the
// student records, in one transaction after a completed build. The report key is the caption,
// " - " and the type ("Listing" or "Form").
#include <memory>

#include "results/SheetCrit.h"

class QCheckBox;
class QComboBox;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepSemRByNYC : public TrepSheetRep {
  Q_OBJECT
 public:
  explicit TrepSemRByNYC(TdmMain& main, QWidget* owner = nullptr);
  ~TrepSemRByNYC() override;

  MemDataset* Master() const { return tblMaster; }
  MemDataset* Summary() const { return tblSummary; }
  // Checks the criteria, builds the sheet, writes the grades and orders the rows; true when there
  // is something to print.
  bool PrepareData() override;

 private:
  void cboRepTypeChange();
  void applyOrder();
  QComboBox *cboPeriod = nullptr, *cboOrderBy = nullptr;
  QCheckBox* chkSumStd = nullptr;
  MemDataset *tblMaster = nullptr, *tblSummary = nullptr;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plSummary_;
};
