#pragma once
// TrepAttMthCLs, the report window "Monthly Attendance By Class" (form name "repAttMthCLs"): each
// class of a range with its attendance percentage of every month and of the year, and a total
// line of the class averages.
#include <memory>

#include "attendance/AttMthData.h"
#include "framework/kvRBRep.h"

class QSpinBox;
class TCodeRange;
namespace qv::report {
class DatasetPipeline;
}

class TrepAttMthCLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepAttMthCLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepAttMthCLs() override;

  TAttMthCData& Data() { return data_; }
  TAttMthCCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

  TCodeRange* rngClass = nullptr;
  QSpinBox* spnFromYear = nullptr;

 private:
  TdmMain& main_;
  TAttMthCData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
