#pragma once
// TrepMarkChk, the report window "Mark Sheet Checking Report" (form name "repMarkChk"), on the
// criteria frame: class range (one standard), subject range, "Test Year", "Test #" and three
// orders; prints the class subjects whose mark sheet for the test is missing (TMarkChkData's
// work table through the pipeline plMaster). Its report key is the frame's base key.
#include <memory>

#include "framework/RepCrit.h"
#include "results/MarkChkData.h"

class QSpinBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepMarkChk : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepMarkChk(TdmMain& main, QWidget* owner = nullptr);
  ~TrepMarkChk() override;

  TMarkChkData& Data() { return data_; }
  TMarkChkCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

  QSpinBox *spnFromYear = nullptr, *spnFromTest = nullptr, *spnToTest = nullptr;

 protected:
  void BuildReportData(SqlQuery&) override {}

 private:
  TMarkChkData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
