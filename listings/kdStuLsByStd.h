#pragma once
// TrepStuByStd, "Student Listing By Standard" (form name "repStuByStd"): the students standard by standard over a range of standards and
// codes, each standard padded with blank lines to "Total Line". The rows are TStuLsGroupData's
// (pipeline "plMaster").
#include <memory>

#include "framework/RepCrit.h"
#include "listings/StuLsGroupData.h"
class QComboBox;

namespace qv::report {
class DatasetPipeline;
}

class TrepStuByStd : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepStuByStd(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuByStd() override;
  static TRepCritDef Definition();
  TStuLsGroupData& Data() { return data_; }
  QComboBox *cboStaID = nullptr, *cboEndID = nullptr;  // the standards "1" .. "6"

 protected:
  void BuildReportData(SqlQuery& students) override;
  void OwnStatementCriteria(TStuStatementCriteria& c) const override;
  QString OwnRangeError() const override;

 private:
  TStuLsGroupData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
