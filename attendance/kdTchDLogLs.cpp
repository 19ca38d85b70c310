/*
 * Report window whose criteria offer the orders defined by TTchDLogData and the view-all option;
 * data_ builds the rows on print and plMaster_ passes them to the report.
 */
#include "kdTchDLogLs.h"

#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"

namespace {
TTchCritDef TchDLogCritDef() {
  TTchCritDef d;
  d.FormName = QStringLiteral("repTchDLog");
  d.Caption = QStringLiteral("Teacher Daily Log Listing");
  d.Orders = TTchDLogData::Orders().Items;
  d.OrderAtShow = TTchDLogData::Orders().AtShow;
  d.ViewAll = true;
  return d;
}
}  // namespace

TrepTchDLog::TrepTchDLog(TdmMain& main, QWidget* owner) : TrepTchCrit(main, TchDLogCritDef(), owner), data_(main) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  CreateCriteria();
}

TrepTchDLog::~TrepTchDLog() = default;

void TrepTchDLog::btnPrintClick(QAbstractButton* sender) {
  // Build is handed over as a callback, so Print supplies the criteria and decides when it runs.
  Print(sender, [this](const TTchRepCriteria& c) { data_.Build(c); }, data_.Master(), QStringLiteral("Senarai Log Guru"));
}
