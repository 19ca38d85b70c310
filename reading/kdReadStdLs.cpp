/*
 * Prints the reading totals by standard for half a year, chosen by a month box and a year spin in
 * place of class boxes. BuildData adds the class limit to the criteria and fills data_, and
 * SetOwnVariables then copies the month names and school totals from data_ into the heading. The
 * variables are registered in the constructor under the same names that are set later.
 */
#include "kdReadStdLs.h"

#include <QComboBox>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/widgets/Translatable.h"

namespace {
TReadRepDef ReadStdReportDef() {
  TReadRepDef d;
  d.FormName = QStringLiteral("repReadStdLs");
  d.Caption = QStringLiteral("Reading Habit By Standard (Jauhari)");
  d.Title = QStringLiteral("Laporan Program Membina Tabiat Membaca (Program Nilam - Jauhari)");
  d.ClassRange = false;
  return d;
}
}  // namespace

TrepReadStdLs::TrepReadStdLs(TdmMain& main, QWidget* owner) : TrepReadRep(main, ReadStdReportDef(), owner), data_(this) {
  AddHalfYear();
  spnYear = AddSpin(QStringLiteral("spnYear"), QStringLiteral("Year"), 1900, 2900, main.Session.Today().year(), true);
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Year"), FieldType::String, 4);
  // Registers MonthT1 to MonthT6, one heading for each month of the half-year; SetOwnVariables
  // counts from 0 and adds 1 to reach the same names.
  for (int i = 1; i <= 6; ++i) AddReportVariable(QStringLiteral("MonthT%1").arg(i), FieldType::String, 20);
  AddReportVariable(QStringLiteral("TotalBk"), FieldType::Integer);
  AddReportVariable(QStringLiteral("TotalStu"), FieldType::Integer);
  AddReportVariable(QStringLiteral("BkFrac"), FieldType::Float);
  CreateCriteria();
}

TrepReadStdLs::~TrepReadStdLs() = default;

// Sets no class limit; BuildData adds it, so a caller using Criteria() alone has to do the same.
TReadStdCriteria TrepReadStdLs::Criteria() const { return {spnYear->value(), qv::widgets::CurrentDesignText(cboMonth), {}}; }

// The report prints whatever the standards give, none included.
bool TrepReadStdLs::BuildData() {
  TReadStdCriteria c = Criteria();
  c.Limit = ClassLimit();
  data_.Build(*Main().db, c);
  // Always true, so PrepareReport does not show its "No record" message for this report.
  return true;
}

// Relies on BuildData having just run, as the names and totals are results of that build.
void TrepReadStdLs::SetOwnVariables() {
  SetReportVariable(QStringLiteral("Year"), QString::number(spnYear->value()));
  for (int i = 0; i < 6; ++i) SetReportVariable(QStringLiteral("MonthT%1").arg(i + 1), data_.MonthNames.value(i));
  SetReportVariable(QStringLiteral("TotalBk"), data_.TotalBk);
  SetReportVariable(QStringLiteral("TotalStu"), data_.TotalStu);
  SetReportVariable(QStringLiteral("BkFrac"), data_.BkFrac);
}
