#pragma once
// TrepHCGrade, "Head Count (6)" (form name "repHCGrade"): per student the grade counts of the
// starting marks and targets and the summary of the target grades (THCGradeData) on the
// head-count criteria (TrepHCRep), the subject range hidden at the UPSR subjects. The layouts read
// plMaster (the students) and plSummary (the summary row).
#include <memory>

#include "headcount/HCGradeData.h"
#include "headcount/kdHCRep.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepHCGrade : public TrepHCRep {
  Q_OBJECT
 public:
  explicit TrepHCGrade(TdmMain& main, QWidget* owner = nullptr);
  ~TrepHCGrade() override;
  THCGradeData& Data() { return data_; }

 protected:
  QStringList BuildHeadCount(const THCRepCriteria& c) override;
  MemDataset* MasterTable() const override { return data_.Lines(); }

 private:
  THCGradeData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plSummary_;
};
