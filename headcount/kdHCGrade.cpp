/*
 * Puts the two work tables of one data object behind report pipelines and hands that object the
 * window's criteria when the report is run. The base class drives the run: it calls the builder,
 * then shows the standards that came back as left out.
 */
#include "kdHCGrade.h"

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"

TrepHCGrade::TrepHCGrade(TdmMain& main, QWidget* owner)
    : TrepHCRep(main, QStringLiteral("repHCGrade"), QStringLiteral("Head Count (6)"), owner), data_(this) {
  using qv::report::DatasetPipeline;
  plMaster_ = std::make_unique<DatasetPipeline>(QStringLiteral("plMaster"), data_.Lines());
  plSummary_ = std::make_unique<DatasetPipeline>(QStringLiteral("plSummary"), data_.Summary());
  AddPipeline(plMaster_.get());
  AddPipeline(plSummary_.get());
  CreateCriteria();
  // The subject range keeps its defaults, every UPSR subject: its row is hidden.
  HideCriteriaRow(1);
}

TrepHCGrade::~TrepHCGrade() = default;

QStringList TrepHCGrade::BuildHeadCount(const THCRepCriteria& c) {
  data_.Build(*Main().db, CountCriteria(c));
  return data_.MissingStandards();
}
