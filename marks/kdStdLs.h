#pragma once
// TrepStdSubLs, the report window "Standard Subject Listing" (form name "repStdSubLs"): the
// subjects of a range of standards with how each is assessed. Opened from the report menu and
// from the print button of Standard Maintenance.
#include <memory>

#include "framework/kvRBRep.h"
#include "marks/StdSubLsData.h"

class QComboBox;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepStdSubLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepStdSubLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStdSubLs() override;

  TStdSubLsData& Data() { return data_; }
  TStdSubLsCriteria Criteria() const;
  // Checks the range and reads the rows ("No record to print !" when there is none), then sets
  // the report variables. True when there is something to print.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  QComboBox *cboStaID = nullptr, *cboEndID = nullptr;
  TStdSubLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
