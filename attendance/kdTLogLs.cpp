/*
 * Report window that describes its criteria in a TTchCritDef and leaves the screen to TrepTchCrit.
 * On print, data_ builds the rows for the chosen criteria, and plMaster_ offers its master dataset
 * to the report.
 */
#include "kdTLogLs.h"

#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"

namespace {
TTchCritDef TchLogCritDef() {
  TTchCritDef d;
  d.FormName = QStringLiteral("repTchLog");
  d.Caption = QStringLiteral("Teacher Log Listing");
  d.TypeCount = 4;
  d.FirstSessionChecked = true;
  d.SessionDblClick = false;
  d.Orders = TTchLogData::Orders().Items;
  d.OrderAtShow = TTchLogData::Orders().AtShow;
  return d;
}
}  // namespace

TrepTchLog::TrepTchLog(TdmMain& main, QWidget* owner) : TrepTchCrit(main, TchLogCritDef(), owner), data_(main) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  CreateCriteria();
}

// Defined here because the header only forward-declares DatasetPipeline, which unique_ptr must see
// complete to delete.
TrepTchLog::~TrepTchLog() = default;

void TrepTchLog::btnPrintClick(QAbstractButton* sender) {
  Print(sender, [this](const TTchRepCriteria& c) { data_.Build(c); }, data_.Master(), QStringLiteral("Senarai Log Guru"));
}
