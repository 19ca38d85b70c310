#pragma once
// TrepMarkTest, the report window "Mark Analyse By Test" (form name "repMarkTest"): per class and
// subject with mark sheets in a year, each student's tests 1 to 6 side by side (TMarkTestData's
// tables through plMaster and plDetail, linked on Class, Subject and TestYear).
#include <memory>

#include "framework/CodeRange.h"
#include "framework/kvRBRep.h"
#include "results/MarkTestData.h"

class TdmMain;
class QComboBox;
class QSpinBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepMarkTest : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepMarkTest(TdmMain& main, QWidget* owner = nullptr);
  ~TrepMarkTest() override;
  TMarkTestData& Data() { return data_; }
  TMarkTestCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TdmMain& main_;
  TCodeRange *rngClass = nullptr, *rngSubj = nullptr;
  QSpinBox *spnFromYear = nullptr, *spnFromTest = nullptr, *spnToTest = nullptr;
  QComboBox* cboOrderBy = nullptr;
  TMarkTestData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_;
};
