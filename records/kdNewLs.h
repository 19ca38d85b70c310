#pragma once
// TrepNewStu, the report window "New Student Listing" (form name "repNewStu"): the new students of
// the intake of a class and ID range, class after class in seat order, each class padded with
// empty lines to the "Total Line" count.
#include <QDateEdit>
#include <QSpinBox>
#include <memory>

#include "framework/kvRBRep.h"
#include "records/NewStuLsData.h"

class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepNewStu : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepNewStu(TdmMain& main, QWidget* owner = nullptr);
  ~TrepNewStu() override;

  // The report's data (work table tblMaster, pipeline "plMaster").
  TNewStuLsData& Data() { return data_; }
  // The criteria the controls give.
  TNewStuLsCriteria Criteria() const;
  // Builds the report's data behind the wait window; false (after its message) when there is
  // nothing to print, the criteria are refused or the build failed.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  // The criteria controls (tests find them by these object names).
  TCodeRange* rngClass = nullptr;  // cboFromClass, cboToClass
  TCodeRange* rngCode = nullptr;   // cboFromCode, cboToCode
  QSpinBox* spnTotalLine = nullptr;
  QDateEdit* dtpPrintDate = nullptr;
  TNewStuLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
