#pragma once
// TrepAttDailyLs, the report window "Daily Attendance Analysis" (form name "repAttDailyLs"): per
// open class on a date and by sex, the roll by race and citizenship, who came and left, the absent,
// the late and the present.
#include <memory>

#include "attendance/AttChkData.h"
#include "framework/kvRBRep.h"

class QDateEdit;
namespace qv::report {
class DatasetPipeline;
}

class TrepAttDailyLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepAttDailyLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepAttDailyLs() override;

  TAttDailyData& Data() { return data_; }
  void btnPrintClick(QAbstractButton* sender) override;

  QDateEdit* dtpDate = nullptr;

 private:
  TdmMain& main_;
  TAttDailyData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
