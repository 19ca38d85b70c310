#pragma once
// TrepAttMthAnLs, the report window "Monthly Attendance Analysis" (form name "repAttMthAnLs"): a
// class's twelve months of a year: student-days on roll, attendances, daily averages, percentage.
#include <memory>

#include "attendance/AttMthData.h"
#include "framework/kvRBRep.h"

class QSpinBox;
class TCodeCombo;
namespace qv::report {
class DatasetPipeline;
}

class TrepAttMthAnLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepAttMthAnLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepAttMthAnLs() override;

  TAttMthAnData& Data() { return data_; }
  TAttMthAnCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

  TCodeCombo* cboFromClass = nullptr;
  QSpinBox* spnFromYear = nullptr;

 private:
  TdmMain& main_;
  TAttMthAnData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
