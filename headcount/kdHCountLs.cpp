/*
 * Connects the head-count data tables to the report as two pipelines and rebuilds them from the
 * criteria when asked.
 */
#include "kdHCountLs.h"

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"

TrepHCount::TrepHCount(TdmMain& main, QWidget* owner)
    : TrepHCRep(main, QStringLiteral("repHCount"), QStringLiteral("Head Count (2,3)"), owner), data_(this) {
  using qv::report::DatasetPipeline;
  plMaster_ = std::make_unique<DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  CreateCriteria();
}

TrepHCount::~TrepHCount() = default;

// Refills the tables behind both pipelines, then hands back the standards that Build reported as
// missing.
QStringList TrepHCount::BuildHeadCount(const THCRepCriteria& c) {
  data_.Build(*Main().db, CountCriteria(c));
  return data_.MissingStandards();
}
