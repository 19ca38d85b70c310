#pragma once
// TrepHCSum, "Head Count (3-Summary)" (form name "repHCSum"): for one subject of a year and a
// class range the grade distributions of THCSumData, per class or in one row by "Standard". The
// end of the subject range is hidden (it still takes part in the range check). The layouts read
// plMaster (the rows) and their key lines through GetValue(plMaster.GradeStr, key).
#include <memory>

#include "headcount/HCSumData.h"
#include "headcount/kdHCRep.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepHCSum : public TrepHCRep {
  Q_OBJECT
 public:
  explicit TrepHCSum(TdmMain& main, QWidget* owner = nullptr);
  ~TrepHCSum() override;
  THCSumData& Data() { return data_; }

 protected:
  QStringList BuildHeadCount(const THCRepCriteria& c) override;
  MemDataset* MasterTable() const override { return data_.Rows(); }
  void SetRangeVariables(const THCRepCriteria& c) override;

 private:
  THCSumData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
