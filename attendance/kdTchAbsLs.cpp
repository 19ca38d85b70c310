/*
 * Report window for a period with the session chosen from a combo box; TrepTchCrit handles the
 * criteria, data_ builds the rows and plMaster_ hands them to the report.
 */
#include "kdTchAbsLs.h"

#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"

namespace {
TTchCritDef CritDef() {
  TTchCritDef d;
  d.FormName = QStringLiteral("repTchAbs");
  d.Caption = QStringLiteral("Teacher Absent Listing (Salary)");
  d.SessionKind = TTchCritDef::Sessions::Combo;
  d.Period = true;
  d.Orders = TchAbsOrders();
  return d;
}
}  // namespace

TrepTchAbs::TrepTchAbs(TdmMain& main, QWidget* owner) : TrepTchCrit(main, CritDef(), owner), data_(main) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  CreateCriteria();
}

// Kept out of the header, where DatasetPipeline is incomplete and unique_ptr could not delete it.
TrepTchAbs::~TrepTchAbs() = default;

void TrepTchAbs::btnPrintClick(QAbstractButton* sender) {
  Print(sender, [this](const TTchRepCriteria& c) { data_.Build(c); }, data_.Master(), QStringLiteral("Analisa Kedatangan Guru"));
}
