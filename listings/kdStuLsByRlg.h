#pragma once
// TrepStuByRlg, "Student Listing By Religion" (form name "repStuByRlg"): the students religion by religion over a religion, class and code
// range, each religion padded with blank lines to "Total Line". The rows are TStuLsGroupData's
// (pipeline "plMaster").
#include <memory>

#include "framework/RepCrit.h"
#include "listings/StuLsGroupData.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepStuByRlg : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepStuByRlg(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuByRlg() override;
  static TRepCritDef Definition();
  TStuLsGroupData& Data() { return data_; }

 protected:
  void BuildReportData(SqlQuery& students) override;

 private:
  TStuLsGroupData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
