#pragma once
// TrepTchAbs, the report window "Teacher Absent Listing (Salary)" (form name "repTchAbs"): the absences of a period in runs of consecutive days, counted by pay category.
#include <memory>

#include "attendance/TchAbsRepData.h"
#include "attendance/TchRepCrit.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepTchAbs : public TrepTchCrit {
  Q_OBJECT
 public:
  explicit TrepTchAbs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepTchAbs() override;

  TTchAbsData& Data() { return data_; }
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TTchAbsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
