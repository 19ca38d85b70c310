#pragma once
// TrepAttAbsAnLs, the report window "Monthly Absent Analysis" (form name "repAttAbsAnLs"): for one
// month and each standard, the absent and truant students and student-days with their percentages.
#include <memory>

#include "attendance/AttAbsAnData.h"
#include "framework/kvRBRep.h"

class QSpinBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepAttAbsAnLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepAttAbsAnLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepAttAbsAnLs() override;

  TAttAbsAnData& Data() { return data_; }
  TAttAbsAnCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

  QSpinBox *spnMonth = nullptr, *spnYear = nullptr;

 private:
  TdmMain& main_;
  TAttAbsAnData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
