#pragma once
// TrepTchLog, the report window "Teacher Log Listing" (form name "repTchLog"): every sign-in event of one day: absences, entries, and a blank row for the teachers without either; opened by the Print button of the teacher log.
#include <memory>

#include "attendance/TchLogLsData.h"
#include "attendance/TchRepCrit.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepTchLog : public TrepTchCrit {
  Q_OBJECT
 public:
  explicit TrepTchLog(TdmMain& main, QWidget* owner = nullptr);
  ~TrepTchLog() override;

  TTchLogData& Data() { return data_; }
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TTchLogData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
