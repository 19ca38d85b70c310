#pragma once
// TrepAttChkLs, the report window "Attendance Check List" (form name "repAttChkLs"): per open class
// the roll and the day's present, absent and late, or with "Monthly" the number present on every
// day of the month. Each kind prints with its own layout.
#include <memory>

#include "attendance/AttChkData.h"
#include "framework/kvRBRep.h"

class QCheckBox;
class QDateEdit;
namespace qv::report {
class DatasetPipeline;
}

class TrepAttChkLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepAttChkLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepAttChkLs() override;

  TAttChkData& Data() { return data_; }
  TAttChkCriteria Criteria() const;
  void chkMthlyClick();
  void btnPrintClick(QAbstractButton* sender) override;

  QDateEdit* dtpDate = nullptr;
  QCheckBox* chkMthly = nullptr;

 private:
  TdmMain& main_;
  TAttChkData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plMthly_;
};
