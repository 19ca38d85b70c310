#pragma once
// TrepStuCard, "Student Card" (form name "repStuCard"): one card per student of a class and code
// range (status, registration dates), or per student picked one by one, in pick order: the
// student's particulars, class and class teacher, guardian and photo. The criteria are the frame's
// (TrepCrit); the rows are TStuCardData's (pipeline "plMaster").
#include <memory>

#include "framework/RepCrit.h"
#include "listings/StuCardData.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepStuCard : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepStuCard(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuCard() override;
  // The criteria of the card (class range, code range, status, registration dates, picks).
  static TRepCritDef Definition();
  TStuCardData& Data() { return data_; }

 protected:
  void BuildReportData(SqlQuery& students) override;

 private:
  TStuCardData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
