#pragma once
// TrepAttSheetLs, the report window "Attendance Sheet" (form name "repAttSheetLs"): the monthly
// attendance register of one class, one line per student with the mark of every day, the daily
// absent, present and expected totals and the month's summary, filled with numbered blank lines
// up to "Total Line".
#include <memory>

#include "attendance/AttSheetData.h"
#include "framework/kvRBRep.h"

class QComboBox;
class QSpinBox;
class TCodeCombo;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepAttSheetLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepAttSheetLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepAttSheetLs() override;

  TAttSheetData& Data() { return data_; }
  TAttSheetCriteria Criteria() const;
  // Builds the sheet ("No Record to print !!! " when the class has nobody in the month) and sets
  // the title. True when there is something to print.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  QSpinBox *spnMonth = nullptr, *spnYear = nullptr, *spnTotLin = nullptr;
  TCodeCombo* cboClass = nullptr;
  QComboBox* cboOrderBy = nullptr;
  TAttSheetData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plFooter_, plSummary_;
};
