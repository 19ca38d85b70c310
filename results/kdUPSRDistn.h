#pragma once
// TrepUPSRDistn, the report window "UPSR Distinction Analysis" (form name "repUPSRDistn"): the
// grade patterns of a class range's UPSR candidates of a year that reach the minimum distinctions,
// with passes, and the per-paper tallies, in four report types ("UPSR Distinction Listing",
// "UPSR Distinction Summary", "UPSR Subject Analysis" of one paper, "UPSR Subject Analysis
// (ALL)"), each with its own layout (TUpsrDistnData: plMaster, plDetail, plSubject).
#include <array>
#include <memory>

#include "framework/CodeRange.h"
#include "framework/kvRBRep.h"
#include "results/UpsrDistnData.h"

class TdmMain;
class QComboBox;
class QGroupBox;
class QSpinBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepUPSRDistn : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepUPSRDistn(TdmMain& main, QWidget* owner = nullptr);
  ~TrepUPSRDistn() override;
  TUpsrDistnData& Data() { return data_; }
  TUpsrDistnCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  void cboRepTypeChange();
  TdmMain& main_;
  TCodeRange* rngClass = nullptr;
  QSpinBox* spnYear = nullptr;
  QComboBox *cboRepType = nullptr, *cboSubject = nullptr, *cboUPSR = nullptr;
  QGroupBox* grpControl = nullptr;
  std::array<QSpinBox*, 5> spedt{};
  TUpsrDistnData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_, plSubject_;
};
