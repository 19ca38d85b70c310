#pragma once
// TrepTchWLog, the report window "Teacher Weekly Log Listing" (form name "repTchWLog"): one line per teacher with the seven days ending on the chosen day.
#include <memory>

#include "attendance/TchLogLsData.h"
#include "attendance/TchRepCrit.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepTchWLog : public TrepTchCrit {
  Q_OBJECT
 public:
  explicit TrepTchWLog(TdmMain& main, QWidget* owner = nullptr);
  ~TrepTchWLog() override;

  TTchWLogData& Data() { return data_; }
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TTchWLogData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
