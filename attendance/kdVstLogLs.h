#pragma once
// TrepVstLog, the report window "Visitor Log Listing": the visits of a range of IC numbers
// ("Visitor ID", the parents' numbers offered, all of them at first) and dates (the current month
// at first), ordered by IC number or by name. Opened by the visitor log's Print.
#include <memory>

#include "attendance/VstLsData.h"
#include "framework/kvRBRep.h"

class QComboBox;
class QDateEdit;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepVstLog : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepVstLog(TdmMain& main, QWidget* owner = nullptr);
  ~TrepVstLog() override;

  TVstLogLsData& Data() { return data_; }
  TVstLogLsCriteria Criteria() const;
  // Checks the criteria and gathers the rows ("No record to print !" when there is none), then
  // sets the report variables. True when there is something to print.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

  TCodeRange* rngCode = nullptr;
  QDateEdit *dtpStaDate = nullptr, *dtpEndDate = nullptr;
  QComboBox* cboOrderBy = nullptr;

 private:
  TVstLogLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
