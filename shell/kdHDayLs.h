#pragma once
// TrepHDayLs, the report window "Holiday Listing" (form name "repHDayLs"): the holidays of one
// standard between two dates, in date order.
#include <memory>

#include "framework/kvRBRep.h"
#include "shell/HDayLsData.h"

class QComboBox;
class QDateEdit;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepHDayLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepHDayLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepHDayLs() override;

  THDayLsData& Data() { return data_; }
  THDayLsCriteria Criteria() const;
  // Checks the dates and reads the rows ("No record to print !" when there is none), then sets
  // the report variables. True when there is something to print.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  QDateEdit *dtpStaDate = nullptr, *dtpEndDate = nullptr;
  QComboBox* cboStd = nullptr;
  THDayLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
