#pragma once
// TrepRdNmStuLs, "Nilam Report By Student" (form name "repRdNmStuLs"): class by class, the NILAM
// records of each current student summed over a run of months of one year, the period's points
// and the points of all years (TRdNmStuData).
// Criteria: "Year", the class range, "Month" "To" (1 and 12), "Order By" ("Class,StuID",
// "Class,SeqNo").
#include <memory>

#include "reading/RdNmStuData.h"
#include "reading/kdReadRep.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepRdNmStuLs : public TrepReadRep {
  Q_OBJECT
 public:
  explicit TrepRdNmStuLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepRdNmStuLs() override;

  QSpinBox *spnYear = nullptr, *spnSMon = nullptr, *spnEMon = nullptr;
  TRdNmStuCriteria Criteria() const;
  TRdNmStuData& Data() { return data_; }

 protected:
  bool BuildData() override;
  void SetOwnVariables() override;

 private:
  TRdNmStuData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
