/*
 * Joins the co-curricular mark data to the shared criteria window. The base class takes its set-up
 * from Definition, and the query of chosen students handed to BuildReportData goes on to data_;
 * two pipelines then serve the resulting master and detail rows to the report. Warnings gathered
 * by the build are shown in BuildReportData when no row came out, otherwise in SetOwnVariables.
 */
#include "kdCcMkLs.h"

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/MsgDlg.h"

TRepCritDef TrepCcMkLs::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repCcMkLs");
  d.Caption = QStringLiteral("Co-Curriculum Mark Report");
  TRepCritRange cls = TRepCritRange::Class(QStringLiteral("Code >= ? AND Code <= ?"));
  cls.DefaultParams = {QStringLiteral("1A"), QStringLiteral("6Z")};
  d.Ranges = {cls};
  d.CheckDate = false;
  d.OrderClause = QStringLiteral(" Order by Class,SeqNo");
  return d;
}

TrepCcMkLs::TrepCcMkLs(TdmMain& main, QWidget* owner) : TrepCrit(main, Definition(), owner), data_(main) {
  // The pipelines work on datasets obtained from data_, which is declared before them and is
  // therefore destroyed after them.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  // The honours of each student printed.
  plMaster_->onTraversal = [this](qv::report::ReportPipeline& p) {
    data_.OpenHonours(p.value(p.fieldIndex(QStringLiteral("CODE"))).toString());
  };
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  CreateCriteria();
}

TrepCcMkLs::~TrepCcMkLs() = default;

void TrepCcMkLs::BuildReportData(SqlQuery& students) {
  data_.Build(students, Main().Session.DataPath);
  // With no rows the warnings take the place of the general message, since they tell the user more
  // than that nothing was found.
  if (data_.Master()->IsEmpty()) {
    ShowInfo(data_.Warnings().isEmpty() ? QStringLiteral("No record to print !") : data_.Warnings().join(u'\n'));
    Abort();
  }
}

void TrepCcMkLs::SetOwnVariables() {
  // The students printed; the user hears of those left out first.
  if (!data_.Warnings().isEmpty()) ShowError(data_.Warnings().join(u'\n'));
  SetReportVariable(QStringLiteral("Rep_Order"), QString());
}
