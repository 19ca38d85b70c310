#include "kdHCSum.h"

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"

TrepHCSum::TrepHCSum(TdmMain& main, QWidget* owner)
    : TrepHCRep(main, QStringLiteral("repHCSum"), QStringLiteral("Head Count (3-Summary)"), owner, TRepKeyPolicy::Base),
      data_(this) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Rows());
  AddPipeline(plMaster_.get());
  CreateCriteria();
  HideCriteriaRow(1, 2);  // one subject
}

TrepHCSum::~TrepHCSum() = default;

QStringList TrepHCSum::BuildHeadCount(const THCRepCriteria& c) {
  THCountCriteria hc;
  hc.FromClass = c.FromClass;
  hc.ToClass = c.ToClass;
  hc.FromSubject = c.FromSubject;
  hc.ToSubject = c.ToSubject;
  hc.Year = c.Year;
  hc.Order = c.Order;
  data_.Build(*Main().db, hc);
  return data_.MissingStandards();
}

void TrepHCSum::SetRangeVariables(const THCRepCriteria& c) {
  TrepHCRep::SetRangeVariables(c);
  SetReportVariable(QStringLiteral("Range_Subject"), QStringLiteral("Subject: ") + c.FromSubject);
}
