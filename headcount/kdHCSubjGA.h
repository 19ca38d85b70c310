#pragma once
// TrepHCSubjG, "Head Count (5)" (form name "repHCSubjG"): per class or standard and UPSR paper the
// starting and target grade counts (THCSubjGData) on the head-count criteria (TrepHCRep), the
// subject range hidden at the UPSR subjects. Each run rebuilds the starting grades the advance
// process reads; ordered by "Standard" it also writes the starting-grade rates into the settings.
// The layouts read plDetail (the rows).
#include <memory>

#include "headcount/HCSubjGData.h"
#include "headcount/kdHCRep.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepHCSubjG : public TrepHCRep {
  Q_OBJECT
 public:
  explicit TrepHCSubjG(TdmMain& main, QWidget* owner = nullptr);
  ~TrepHCSubjG() override;
  THCSubjGData& Data() { return data_; }

 protected:
  QStringList BuildHeadCount(const THCRepCriteria& c) override;
  MemDataset* MasterTable() const override { return data_.Rows(); }

 private:
  THCSubjGData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plDetail_;
};
