#pragma once
// TrepHCount, "Head Count (2,3)" (form name "repHCount"): per standard and subject every
// student's head-count line (THCountLsData) on the head-count criteria (TrepHCRep). The layouts
// read plMaster (the standards and subjects) and plDetail (the lines, linked by Standard and
// Subject), by class and seat or by the standard's starting marks.
#include <memory>

#include "headcount/HCountLsData.h"
#include "headcount/kdHCRep.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepHCount : public TrepHCRep {
  Q_OBJECT
 public:
  explicit TrepHCount(TdmMain& main, QWidget* owner = nullptr);
  ~TrepHCount() override;
  THCountLsData& Data() { return data_; }

 protected:
  QStringList BuildHeadCount(const THCRepCriteria& c) override;
  MemDataset* MasterTable() const override { return data_.Master(); }

 private:
  THCountLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_;
};
