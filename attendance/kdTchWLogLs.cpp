/*
 * Takes the order choices, and the one set at show, from TTchWLogData itself, so the window offers
 * the orders its data class defines. Print gets a callback that builds the rows; the pipeline and
 * Print share one master dataset.
 */
#include "kdTchWLogLs.h"

#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"

namespace {
TTchCritDef TchWLogCritDef() {
  TTchCritDef d;
  d.FormName = QStringLiteral("repTchWLog");
  d.Caption = QStringLiteral("Teacher Weekly Log Listing");
  d.Orders = TTchWLogData::Orders().Items;
  d.OrderAtShow = TTchWLogData::Orders().AtShow;
  return d;
}
}  // namespace

TrepTchWLog::TrepTchWLog(TdmMain& main, QWidget* owner) : TrepTchCrit(main, TchWLogCritDef(), owner), data_(main) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  CreateCriteria();
}

TrepTchWLog::~TrepTchWLog() = default;

void TrepTchWLog::btnPrintClick(QAbstractButton* sender) {
  Print(sender, [this](const TTchRepCriteria& c) { data_.Build(c); }, data_.Master(), QStringLiteral("Senarai Log Guru"));
}
