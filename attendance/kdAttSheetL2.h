#pragma once
// TrepAttSheetL2, the report window "Attendance Sheet Summary" (form name "repAttSheetL2"): the
// summary block of the monthly attendance sheet for every class of a class range.
#include <memory>

#include "attendance/AttSheetSumData.h"
#include "framework/kvRBRep.h"

class QSpinBox;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepAttSheetL2 : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepAttSheetL2(TdmMain& main, QWidget* owner = nullptr);
  ~TrepAttSheetL2() override;

  TAttSheetSumData& Data() { return data_; }
  TAttSheetSumCriteria Criteria() const;
  // Checks the range and builds the lines ("No Record to print !!! " when no class of the range
  // has students) and sets the title. True when there is something to print.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  QSpinBox *spnMonth = nullptr, *spnYear = nullptr;
  TCodeRange* rngClass = nullptr;
  TAttSheetSumData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plSummary_;
};
