#pragma once
// TrepCcMkLs, "Co-Curriculum Mark Report" (form name "repCcMkLs", Report > Co-Curriculum > Mark
// Report, also the mark sheet's Print): one record per student over a student and class range
// (status), or for the students picked one by one: the three groups with their marks and grades,
// the year's mark, the stored mark of earlier years and the two together, and the honours marked
// for the mark report. The rows are TCcMkLsData's (pipelines "plMaster" and "plDetail", the
// honours re-read for each student printed).
#include <memory>

#include "cocurricular/CcMkLsData.h"
#include "framework/RepCrit.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepCcMkLs : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepCcMkLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepCcMkLs() override;
  static TRepCritDef Definition();
  TCcMkLsData& Data() { return data_; }

 protected:
  void BuildReportData(SqlQuery& students) override;
  void SetOwnVariables() override;

 private:
  TCcMkLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_;
};
