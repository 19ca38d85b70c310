#pragma once
// TrepPrtLs, the report window "Parent Report" (form name "repPrtLs"): parents between two IC
// numbers (or a picked set) in four report types, "Listing", "Card" (parents with a reference
// number), "Master List" and "Family Info (Current)" (each parent once, with the current
// children in the parent's care as guardian), each parent followed by the children.
#include <QStringList>
#include <memory>

#include "framework/kvRBRep.h"

#include "records/PrtLsData.h"

class TdmMain;
class QCheckBox;
class QComboBox;
class QDateEdit;
#include "framework/CodeRange.h"
namespace qv::report {
class DatasetPipeline;
}

class TrepPrtLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepPrtLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepPrtLs() override;

  // The report's data (work table tblWork, pipelines "plMaster" and "plDetail").
  TPrtLsData& Data() { return data_; }
  // The criteria the controls give.
  TPrtLsCriteria Criteria() const;
  // The IC numbers picked (multi selection), in pick order.
  const QStringList& MultiSelection() const { return rngCode->Picked(); }
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  void cboRepTypeChange();
  void chkMultiClick();
  // The criteria controls (tests find them by these object names).
  TCodeRange* rngCode = nullptr;  // cboFromCode, cboToCode
  TCodeCombo *cboFromCode = nullptr, *cboToCode = nullptr;
  QComboBox *cboOrderBy = nullptr, *cboRepType = nullptr;
  QCheckBox *chkMulti = nullptr, *chkChildren = nullptr;
  QDateEdit* dtpPrintDate = nullptr;
  TPrtLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
  std::unique_ptr<qv::report::DatasetPipeline> plDetail_;
};
