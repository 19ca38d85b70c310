#pragma once
// TrepTchAbsLs, the report window "Teacher Absent Listing" (form name "repTchAbsLs"): every stored
// absence day between two dates, of one reason or all, by ID, name or position.
#include <memory>

#include "attendance/TchAbsRepData.h"
#include "framework/kvRBRep.h"

class QComboBox;
class QDateEdit;
namespace qv::report {
class DatasetPipeline;
}

class TrepTchAbsLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepTchAbsLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepTchAbsLs() override;

  TTAbsLsData& Data() { return data_; }
  TTAbsLsCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

  QDateEdit *dtpStaDate = nullptr, *dtpEndDate = nullptr;
  QComboBox *cboReason = nullptr, *cboOrderBy = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TdmMain& main_;
  TTAbsLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
