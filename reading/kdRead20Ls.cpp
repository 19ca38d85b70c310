/*
 * Adds year, month and week spins to the reading report window and feeds the report from
 * TRead20LsData. The criteria are read from the controls afresh for the build and again for the
 * heading text. BuildData passes on the builder's answer, which PrepareReport uses to choose
 * between printing and the "No record" message.
 */
#include "kdRead20Ls.h"

#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "framework/kvReadFuc.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"

namespace {
TReadRepDef ReportDef() {
  TReadRepDef d;
  d.FormName = QStringLiteral("repRead20Ls");
  d.Caption = QStringLiteral("Nilam 2020 Listing");
  d.Title = QStringLiteral("Laporan Maklumat Bacaan Murid (Program Nilam 2020)");
  return d;
}
}  // namespace

TrepRead20Ls::TrepRead20Ls(TdmMain& main, QWidget* owner) : TrepReadRep(main, ReportDef(), owner), data_(main.db, this) {
  const QDate work = WorkDate();
  spnYear = AddSpin(QStringLiteral("spnYear"), QStringLiteral("Year"), 1997, 2050, work.year());
  spnMonth = AddSpin(QStringLiteral("spnMonth"), QStringLiteral("Month"), 1, 12, work.month(), true);
  spnWeek = AddSpin(QStringLiteral("spnWeek"), QStringLiteral("Week"), 1, 5, ReadingWeekOfMonth(work), true);
  // The pipeline reads data_'s master set; plMaster_ is declared after data_, so it is destroyed
  // first, while that set still exists.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Year"), FieldType::String, 40);
  CreateCriteria();
}

TrepRead20Ls::~TrepRead20Ls() = default;

TRead20LsCriteria TrepRead20Ls::Criteria() const {
  TRead20LsCriteria c;
  c.Year = spnYear->value();
  c.Month = spnMonth->value();
  c.Week = spnWeek->value();
  c.FromClass = FromClass();
  c.ToClass = ToClass();
  return c;
}

bool TrepRead20Ls::BuildData() { return data_.Build(Criteria()); }

// PrepareReport calls this after a successful build, before the base prints.
void TrepRead20Ls::SetOwnVariables() { SetReportVariable(QStringLiteral("Year"), TRead20LsData::YearText(Criteria())); }
