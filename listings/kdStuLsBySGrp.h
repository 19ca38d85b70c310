#pragma once
// TrepStuBySGrp, "Student Listing By Sport Group" (form name "repStuBySGrp"): the students sport group by sport group over a sport group,
// class and code range, boys, girls or both, each group padded with blank lines to "Total Line".
// The rows are TStuLsGroupData's (pipeline "plMaster").
#include <memory>

#include "framework/RepCrit.h"
#include "listings/StuLsGroupData.h"
class QComboBox;

namespace qv::report {
class DatasetPipeline;
}

class TrepStuBySGrp : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepStuBySGrp(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuBySGrp() override;
  static TRepCritDef Definition();
  TStuLsGroupData& Data() { return data_; }
  QComboBox* cboSex = nullptr;  // "Male", "Female", "ALL"

 protected:
  void BuildReportData(SqlQuery& students) override;
  void OwnStatementCriteria(TStuStatementCriteria& c) const override;

 private:
  TStuLsGroupData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
