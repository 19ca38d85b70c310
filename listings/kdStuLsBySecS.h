#pragma once
// TrepStuBySecS, "Student Listing By Secondary School" (form name "repStuBySecS"): the students school by school of the secondary school they go
// on to, over a secondary school, class and code range, each school padded with blank lines to
// "Total Line". The rows are TStuLsGroupData's (pipeline "plMaster").
#include <memory>

#include "framework/RepCrit.h"
#include "listings/StuLsGroupData.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepStuBySecS : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepStuBySecS(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuBySecS() override;
  static TRepCritDef Definition();
  TStuLsGroupData& Data() { return data_; }

 protected:
  void BuildReportData(SqlQuery& students) override;

 private:
  TStuLsGroupData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
