/*
 * Feeds the grade distributions of one subject to the report through one pipeline; the hidden end
 * of the subject range follows its start.
 */
#include "kdHCSum.h"

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"

TrepHCSum::TrepHCSum(TdmMain& main, QWidget* owner)
    : TrepHCRep(main, QStringLiteral("repHCSum"), QStringLiteral("Head Count (3-Summary)"), owner, TRepKeyPolicy::Base),
      data_(this) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Rows());
  AddPipeline(plMaster_.get());
  CreateCriteria();
  OneSubject();
}

TrepHCSum::~TrepHCSum() = default;

QStringList TrepHCSum::BuildHeadCount(const THCRepCriteria& c) {
  data_.Build(*Main().db, CountCriteria(c));
  return data_.MissingStandards();
}

void TrepHCSum::SetRangeVariables(const THCRepCriteria& c) {
  // The base sets all three texts first; called after the line below, it would put the subject's
  // From and To wording back.
  TrepHCRep::SetRangeVariables(c);
  SetReportVariable(QStringLiteral("Range_Subject"), QStringLiteral("Subject: ") + c.FromSubject);
}
