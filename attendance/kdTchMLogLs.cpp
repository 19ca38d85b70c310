/*
 * Describes the criteria window as one with a combo for the session and a period, and gives Print
 * a callback that rebuilds the data for the chosen criteria. One master dataset serves both the
 * report pipeline and Print.
 */
#include "kdTchMLogLs.h"

#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"

namespace {
TTchCritDef TchMLogCritDef() {
  TTchCritDef d;
  d.FormName = QStringLiteral("repTchMLog");
  d.Caption = QStringLiteral("Teacher Monthly Log");
  d.SessionKind = TTchCritDef::Sessions::Combo;
  d.Period = true;
  return d;
}
}  // namespace

TrepTchMLog::TrepTchMLog(TdmMain& main, QWidget* owner) : TrepTchCrit(main, TchMLogCritDef(), owner), data_(main) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  CreateCriteria();
}

TrepTchMLog::~TrepTchMLog() = default;

void TrepTchMLog::btnPrintClick(QAbstractButton* sender) {
  Print(sender, [this](const TTchRepCriteria& c) { data_.Build(c); }, data_.Master(), QStringLiteral("Senarai Log Bulanan Guru"));
}
