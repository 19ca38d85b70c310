/*
 * Report window over a period: the criteria chosen on the base window go to data_, whose master
 * dataset reaches the report through plMaster_.
 */
#include "kdTchAbsAn.h"

#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"

namespace {
TTchCritDef CritDef() {
  TTchCritDef d;
  d.FormName = QStringLiteral("repTchAbsAn");
  d.Caption = QStringLiteral("Teacher Absent Analysis");
  d.Period = true;
  d.Orders = TchAbsOrders();
  return d;
}
}  // namespace

TrepTchAbsAn::TrepTchAbsAn(TdmMain& main, QWidget* owner) : TrepTchCrit(main, CritDef(), owner), data_(main) {
  // The pipeline refers to the dataset of data_, which is declared first and so is destroyed after
  // it.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  CreateCriteria();
}

TrepTchAbsAn::~TrepTchAbsAn() = default;

void TrepTchAbsAn::btnPrintClick(QAbstractButton* sender) {
  Print(sender, [this](const TTchRepCriteria& c) { data_.Build(c); }, data_.Master(), QStringLiteral("Analisa Kedatangan Guru"));
}
