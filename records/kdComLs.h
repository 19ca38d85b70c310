#pragma once
// TrepComenLs, the report window "Comment Listing" (form name "repComenLs"): the comment codes of
// a code range with their texts. The rows are copied into the work table tblMaster, which the
// layouts print through plMaster.
#include <memory>

#include "framework/kvRBRep.h"
#include "records/ComLsData.h"

class TdmMain;
class TCodeRange;
namespace qv::report {
class DatasetPipeline;
}

class TrepComenLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepComenLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepComenLs() override;

  TComLsData& Data() { return data_; }
  // The criteria the controls give.
  TComLsCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  TCodeRange* rngCode = nullptr;  // cboFromCode, cboToCode
  TComLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
