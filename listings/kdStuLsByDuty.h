#pragma once
// TrepStuByDuty, "Student Listing By Duty" (form name "repStuByDuty"): the students who hold one duty in any of their three duty slots,
// over a class and code range, ordered by their first duty. The rows are TStuLsByDutyData's
// (pipeline "plMaster").
#include <memory>

#include "framework/RepCrit.h"
#include "listings/StuLsByDutyData.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepStuByDuty : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepStuByDuty(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuByDuty() override;
  static TRepCritDef Definition();
  TStuLsByDutyData& Data() { return data_; }
  TLookupComboDlg* cboDuty = nullptr;

 protected:
  void BuildReportData(SqlQuery& students) override;
  void OwnStatementCriteria(TStuStatementCriteria& c) const override;

 private:
  TStuLsByDutyData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
