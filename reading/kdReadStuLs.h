#pragma once
// TrepReadStuLs, "Student Reading Info (Jauhari)" (form name "repReadStuLs"): the books read by
// each current student of one class in each month of a year (TReadStuData).
#include <memory>

#include "reading/ReadStuData.h"
#include "reading/kdReadRep.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepReadStuLs : public TrepReadRep {
  Q_OBJECT
 public:
  explicit TrepReadStuLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepReadStuLs() override;

  QSpinBox* spnYear = nullptr;
  TReadStuCriteria Criteria() const;
  TReadStuData& Data() { return data_; }

 protected:
  bool BuildData() override;
  void SetOwnVariables() override;

 private:
  TReadStuData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
