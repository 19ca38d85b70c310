#pragma once
// TrepInOutLs, "Student In/Out Listing" (form name "repInOutLs"): the students who came into the
// school in a period and are still enrolled at its end, and those who left in it, printed from
// the two lists of TInOutLsData (pipelines "plIn" and "plOut") with the period as DateFrom and
// DateTo.
#include <memory>

#include "framework/kvRBRep.h"
#include "listings/InOutLsData.h"

class QDateEdit;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepInOutLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepInOutLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepInOutLs() override;
  TInOutLsData& Data() { return data_; }
  // Opens both lists behind the wait window; false (after its message) when both are empty.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

  QDateEdit *dtpFromDate = nullptr, *dtpToDate = nullptr;

 private:
  TInOutLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plIn_, plOut_;
};
