/*
 * Puts the class or standard grade counts behind one pipeline and passes the builder the whole set
 * of count criteria. The order is among them, so it reaches the build and not just the printed
 * heading.
 */
#include "kdHCSubjGA.h"

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"

TrepHCSubjG::TrepHCSubjG(TdmMain& main, QWidget* owner)
    : TrepHCRep(main, QStringLiteral("repHCSubjG"), QStringLiteral("Head Count (5)"), owner, TRepKeyPolicy::Base),
      data_(this) {
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Rows());
  AddPipeline(plDetail_.get());
  CreateCriteria();
  // The subject range keeps its defaults, every UPSR subject: its row is hidden.
  HideCriteriaRow(1);
}

TrepHCSubjG::~TrepHCSubjG() = default;

QStringList TrepHCSubjG::BuildHeadCount(const THCRepCriteria& c) {
  data_.Build(*Main().db, CountCriteria(c));
  return data_.MissingStandards();
}
