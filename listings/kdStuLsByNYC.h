#pragma once
// TrepStuByNYC, "Student Listing By Next Year Class" (form name "repStuByNYC"): the current students class by class of their next year's class,
// with father, mother and the next year's class teacher, each class padded with blank lines to
// "Total Line". The rows are TStuLsGroupData's (pipeline "plMaster").
#include <memory>

#include "framework/RepCrit.h"
#include "listings/StuLsGroupData.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepStuByNYC : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepStuByNYC(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuByNYC() override;
  static TRepCritDef Definition();
  TStuLsGroupData& Data() { return data_; }

 protected:
  void BuildReportData(SqlQuery& students) override;

 private:
  TStuLsGroupData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
