#pragma once
// TrepMarkGradeD, the report window "Mark Analyse By Grade (Individual)" (form name
// "repMarkGradeD"): per class test of the ranges, each student's number of subjects at each grade
// (TMarkGradeDData's tables through plMaster and plDetail, linked on Class, TestYear and TestNo).
#include <memory>

#include "framework/CodeRange.h"
#include "framework/kvRBRep.h"
#include "results/MarkGradeDData.h"

class TdmMain;
class QSpinBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepMarkGradeD : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepMarkGradeD(TdmMain& main, QWidget* owner = nullptr);
  ~TrepMarkGradeD() override;
  TMarkGradeDData& Data() { return data_; }
  TMarkGradeDCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  TCodeRange* rngClass = nullptr;
  QSpinBox *spnFromTest = nullptr, *spnToTest = nullptr, *spnFromYear = nullptr;
  TMarkGradeDData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_;
};
