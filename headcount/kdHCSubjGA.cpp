#include "kdHCSubjGA.h"

#include <QGridLayout>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"

TrepHCSubjG::TrepHCSubjG(TdmMain& main, QWidget* owner)
    : TrepHCRep(main, QStringLiteral("repHCSubjG"), QStringLiteral("Head Count (5)"), owner, TRepKeyPolicy::Base),
      data_(this) {
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Rows());
  AddPipeline(plDetail_.get());
  CreateCriteria();
  // The subject range keeps its defaults, every UPSR subject: its row is hidden.
  QGridLayout* g = CriteriaLayout();
  for (int col = 0; col < g->columnCount(); ++col)
    if (QLayoutItem* item = g->itemAtPosition(1, col); item && item->widget()) item->widget()->hide();
}

TrepHCSubjG::~TrepHCSubjG() = default;

QStringList TrepHCSubjG::BuildHeadCount(const THCRepCriteria& c) {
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
