/*
 * Shows students class by class by putting two work tables behind three pipelines, and passes the
 * student code range on to the builder along with the classes, subjects and year.
 */
#include "kdHCSubj.h"

#include <QComboBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"

TrepHCSubj::TrepHCSubj(TdmMain& main, QWidget* owner)
    : TrepHCRep(main, QStringLiteral("repHCSubj"), QStringLiteral("Head Count (4)"), owner,
                THCRepOptions{TRepKeyPolicy::Base, true, 0}),
      data_(this) {
  using qv::report::DatasetPipeline;
  plMaster_ = std::make_unique<DatasetPipeline>(QStringLiteral("plMaster"), data_.Classes());
  plDetail_ = std::make_unique<DatasetPipeline>(QStringLiteral("plDetail"), data_.Lines());
  // Both detail pipelines read the same Lines table, so one build feeds the two.
  plDetail2_ = std::make_unique<DatasetPipeline>(QStringLiteral("plDetail2"), data_.Lines());
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddPipeline(plDetail2_.get());
  CreateCriteria();
  // Every UPSR subject, in no chosen order: the subject range and the order are hidden.
  HideCriteriaRow(1);
  // The order row is looked up by its control and hidden only if found, since -1 is no row of the
  // grid.
  if (const int row = CriteriaRowOf(cboOrderBy); row >= 0) HideCriteriaRow(row);
}

TrepHCSubj::~TrepHCSubj() = default;

QStringList TrepHCSubj::BuildHeadCount(const THCRepCriteria& c) {
  THCSubjCriteria hc;
  hc.FromClass = c.FromClass;
  hc.ToClass = c.ToClass;
  hc.FromSubject = c.FromSubject;
  hc.ToSubject = c.ToSubject;
  hc.FromCode = c.FromCode;
  hc.ToCode = c.ToCode;
  hc.Year = c.Year;
  data_.Build(*Main().db, hc);
  return data_.MissingStandards();
}
