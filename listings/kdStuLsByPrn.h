#pragma once
// TrepStuByPrnChk, "Student Listing By Print Check" (form name "repStuByPrnChk"): the students marked for print check, hostel support or OKU
// support, or who are not Malaysian citizens ("Report By"), padded with blank lines to "Total
// Line"; the title names the item chosen. The rows are TStuLsGroupData's (pipeline "plMaster").
#include <memory>

#include "framework/RepCrit.h"
#include "listings/StuLsGroupData.h"
class QComboBox;

namespace qv::report {
class DatasetPipeline;
}

class TrepStuByPrnChk : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepStuByPrnChk(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuByPrnChk() override;
  static TRepCritDef Definition();
  TStuLsGroupData& Data() { return data_; }
  QComboBox* cboReportBy = nullptr;

 protected:
  void BuildReportData(SqlQuery& students) override;
  void OwnStatementCriteria(TStuStatementCriteria& c) const override;
  void SetOwnVariables() override;

 private:
  TStuLsGroupData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
