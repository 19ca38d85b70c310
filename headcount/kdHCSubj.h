#pragma once
// TrepHCSubj, "Head Count (4)" (form name "repHCSubj"): class by class every student's figures in
// the eight UPSR papers (THCSubjData) for a class range, a student code range ("Student ID") and a
// year; the subject range (every UPSR subject) and the order are hidden. The layouts read plMaster
// (the classes), plDetail (the students, linked by Standard and Class) and plDetail2 (the
// students, unlinked).
#include <memory>

#include "headcount/HCSubjData.h"
#include "headcount/kdHCRep.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepHCSubj : public TrepHCRep {
  Q_OBJECT
 public:
  explicit TrepHCSubj(TdmMain& main, QWidget* owner = nullptr);
  ~TrepHCSubj() override;
  THCSubjData& Data() { return data_; }

 protected:
  QStringList BuildHeadCount(const THCRepCriteria& c) override;
  MemDataset* MasterTable() const override { return data_.Classes(); }

 private:
  THCSubjData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_, plDetail2_;
};
