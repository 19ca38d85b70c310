#pragma once
// TrepTchMLog, the report window "Teacher Monthly Log" (form name "repTchMLog"): one line per teacher and day of a period, holidays and the days after a teacher quit described.
#include <memory>

#include "attendance/TchLogLsData.h"
#include "attendance/TchRepCrit.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepTchMLog : public TrepTchCrit {
  Q_OBJECT
 public:
  explicit TrepTchMLog(TdmMain& main, QWidget* owner = nullptr);
  ~TrepTchMLog() override;

  TTchMLogData& Data() { return data_; }
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TTchMLogData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
