#pragma once
// TrepStuMast, "Student Master List" (form name "repStuMast"): every recorded particular of the students of a class and code range (status, registration
// dates), or of students picked one by one, in class and seat order: guardian, father and mother,
// class teacher, age on 1 January and photo. The criteria are the frame's (TrepCrit); the rows are
// TStuMastData's (pipeline "plMaster").
#include <memory>

#include "framework/RepCrit.h"
#include "listings/StuMastData.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepStuMast : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepStuMast(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuMast() override;
  static TRepCritDef Definition();
  TStuMastData& Data() { return data_; }

 protected:
  void BuildReportData(SqlQuery& students) override;

 private:
  TStuMastData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
