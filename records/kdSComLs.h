#pragma once
// TrepSComLs, the report window "Student Comment Listing" (form name "repSComLs"): the comments
// of the classes of a class range for one year and semester, class by class in seat order. The
// rows are copied into the work table tblMaster, which the layouts print through plMaster.
#include <memory>

#include "framework/kvRBRep.h"
#include "records/SComLsData.h"

class TdmMain;
class TCodeRange;
class QComboBox;
class QSpinBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepSComLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepSComLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepSComLs() override;

  TSComLsData& Data() { return data_; }
  // The criteria the controls give.
  TSComLsCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  TCodeRange* rngClass = nullptr;  // cboFromClass, cboToClass
  QSpinBox* speYear = nullptr;
  QComboBox* cboSmes = nullptr;    // Penggal 1, Penggal 2, Sijil
  TSComLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
