#pragma once
// TrepSHWLs, the report window "Height and Weight Listing" (form name "repSHWLs", opened from the
// height and weight sheet's Print): the growth sheets of a class range for one year and semester,
// each class with its students' heights and weights in row order.
#include <memory>

#include "cocurricular/SHWLsData.h"
#include "framework/kvRBRep.h"

class QComboBox;
class QSpinBox;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepSHWLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepSHWLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepSHWLs() override;

  // The report's data (pipelines "plMaster" and "plDetail").
  TSHWLsData& Data() { return data_; }
  // The criteria the controls give.
  TSHWLsCriteria Criteria() const;
  // Builds the report's data behind the wait window and sets the report variables; false (after
  // its message) when there is nothing to print or the criteria are refused.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  // The criteria controls (tests find them by these object names).
  TCodeRange* rngClass = nullptr;  // cboFromClass, cboToClass
  QSpinBox* spnFromYear = nullptr;
  QComboBox* cboSmesNo = nullptr;
  TSHWLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_;
};
