#pragma once
// TrepTchDLog, the report window "Teacher Daily Log Listing" (form name "repTchDLog"): one line per teacher of one day with his sign-in, sign-out and remarks.
#include <memory>

#include "attendance/TchLogLsData.h"
#include "attendance/TchRepCrit.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepTchDLog : public TrepTchCrit {
  Q_OBJECT
 public:
  explicit TrepTchDLog(TdmMain& main, QWidget* owner = nullptr);
  ~TrepTchDLog() override;

  TTchDLogData& Data() { return data_; }
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TTchDLogData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
