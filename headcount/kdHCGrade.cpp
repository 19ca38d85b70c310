#include "kdHCGrade.h"

#include <QGridLayout>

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
  QGridLayout* g = CriteriaLayout();
  for (int col = 0; col < g->columnCount(); ++col)
    if (QLayoutItem* item = g->itemAtPosition(1, col); item && item->widget()) item->widget()->hide();
}

TrepHCGrade::~TrepHCGrade() = default;

QStringList TrepHCGrade::BuildHeadCount(const THCRepCriteria& c) {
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
