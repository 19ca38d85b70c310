#pragma once
// TrepSegkSLs, the report window "Segak Skor Report" (form name "repSegkSLs", from the report
// menu and the SEGAK sheet's Print): the SEGAK scores, grades and points, height, weight and
// body-mass index, and subject total and average of the current students of a class and student
// range for a year and semester, optionally over three years (TSegkSLsData).
#include <memory>

#include "cocurricular/SegkSLsData.h"
#include "framework/kvRBRep.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepSegkSLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepSegkSLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepSegkSLs() override;

  // The report's data (pipeline "plMaster").
  TSegkSLsData& Data() { return data_; }
  // The criteria the controls give.
  TSegkSLsCriteria Criteria() const;
  // Builds the report's data behind the wait window and sets the report variables; false (after
  // its message) when there is nothing to print or the criteria are refused.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  // The criteria controls (tests find them by these object names).
  TCodeRange* rngClass = nullptr;  // cboFromClass, cboToClass
  TCodeRange* rngCode = nullptr;   // cboFromCode, cboToCode
  QSpinBox* spnFromYear = nullptr;
  QComboBox* cboSmesNo = nullptr;
  QCheckBox* chk3Yr = nullptr;
  TSegkSLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
