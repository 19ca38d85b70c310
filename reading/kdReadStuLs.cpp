/*
 * Prints one class's reading for one year, with a single class box and a year spin as criteria.
 * The builder gets the chosen year and class, and its answer decides whether PrepareReport goes on
 * to print.
 */
#include "kdReadStuLs.h"

#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"

namespace {
TReadRepDef ReadStuReportDef() {
  TReadRepDef d;
  d.FormName = QStringLiteral("repReadStuLs");
  d.Caption = QStringLiteral("Student Reading Info (Jauhari)");
  d.Title = QStringLiteral("Laporan Maklumat Bacaan Murid (Program Nilam - Jauhari)");
  // Hides the "To" box; Criteria therefore takes FromClass alone.
  d.OneClass = true;
  return d;
}
}  // namespace

TrepReadStuLs::TrepReadStuLs(TdmMain& main, QWidget* owner) : TrepReadRep(main, ReadStuReportDef(), owner), data_(this) {
  spnYear = AddSpin(QStringLiteral("spnYear"), QStringLiteral("Year"), 1997, 2050, WorkDate().year());
  // Reads data_'s master set and, being declared after data_, is destroyed before it.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Year"), FieldType::String, 4);
  CreateCriteria();
}

TrepReadStuLs::~TrepReadStuLs() = default;

TReadStuCriteria TrepReadStuLs::Criteria() const { return {spnYear->value(), FromClass()}; }

bool TrepReadStuLs::BuildData() { return data_.Build(*Main().db, Criteria()); }

void TrepReadStuLs::SetOwnVariables() { SetReportVariable(QStringLiteral("Year"), QString::number(spnYear->value())); }
