#pragma once
// TrepStuByCC, "Student Listing By Co-Curriculum" (form name "repStuByCC"): the students under each co-curricular unit they belong to, for
// one kind of unit or all five ("Type"), over a co-curriculum, class and code range. The rows are
// TStuLsByCCData's (pipeline "plMaster").
#include <memory>

#include "framework/RepCrit.h"
#include "listings/StuLsByCCData.h"
class QComboBox;

namespace qv::report {
class DatasetPipeline;
}

class TrepStuByCC : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepStuByCC(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuByCC() override;
  static TRepCritDef Definition();
  TStuLsByCCData& Data() { return data_; }
  QComboBox* cboType = nullptr;  // "ALL", "Uniform", "Club", "Sport", "Others 1", "Others 2"
  // The co-curriculum range is offered for one kind of unit only.
  void cboTypeChange();

 protected:
  void BuildReportData(SqlQuery& students) override;
  void OwnStatementCriteria(TStuStatementCriteria& c) const override;

 private:
  TStuLsByCCData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
