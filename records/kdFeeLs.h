#pragma once
// TrepFeeLs, the report window "Student Fees Listing" (form name "repFeeLs"): per class of a class
// range with fee collections in a year, what each student paid (the work tables of TFeeLsData
// through the pipelines plMaster and plDetail, the detail linked on Class and TestYear).
#include <memory>

#include "framework/CodeRange.h"
#include "framework/kvRBRep.h"
#include "records/FeeLsData.h"

class TdmMain;
class QSpinBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepFeeLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepFeeLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepFeeLs() override;

  TFeeLsData& Data() { return data_; }
  TFeeLsCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  TCodeRange* rngClass = nullptr;  // cboFromCode, cboToCode
  QSpinBox* speYear = nullptr;
  TFeeLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_;
};
