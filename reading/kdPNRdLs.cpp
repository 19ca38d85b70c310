/*
 * Prints reading records over a run of months at one of three levels; the derived windows differ
 * only in level, form name and caption. Criteria reads the boxes, BuildData passes them on to
 * data_ with the class limit added, and plMaster_ feeds the resulting Master table to the report.
 */
#include "kdPNRdLs.h"

#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "reading/ReadRepFuc.h"

namespace {
TReadRepDef ReportDef(const QString& formName, const QString& caption) {
  TReadRepDef d;
  d.FormName = formName;
  d.Caption = caption;
  d.Title = caption;
  return d;
}
}  // namespace

TrepPNRdLs::TrepPNRdLs(TdmMain& main, TPNRdLevel level, const QString& formName, const QString& caption, QWidget* owner)
    : TrepReadRep(main, ReportDef(formName, caption), owner), data_(level, this) {
  // Has to run before Criteria, which uses the year and month boxes without a null test.
  AddMonthRun();
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Year"), FieldType::String, 40);
  CreateCriteria();
}

// Defined here, where DatasetPipeline is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
TrepPNRdLs::~TrepPNRdLs() = default;

TPNRdCriteria TrepPNRdLs::Criteria() const {
  TPNRdCriteria c;
  c.FromClass = FromClass();
  c.ToClass = ToClass();
  c.FromYear = spnYearFrom->value();
  c.FromMonth = spnMonFrom->value();
  c.ToYear = SpnYearTo->value();
  c.ToMonth = spnMonTo->value();
  return c;
}

bool TrepPNRdLs::BuildData() {
  TPNRdCriteria c = Criteria();
  // Added here and not in Criteria, since the Year text needs the months alone.
  c.Limit = ClassLimit();
  return data_.Build(*Main().db, c);
}

void TrepPNRdLs::SetOwnVariables() {
  const TPNRdCriteria c = Criteria();
  SetReportVariable(QStringLiteral("Year"), MonthRunText(c.FromYear, c.FromMonth, c.ToYear, c.ToMonth));
}

TrepPNClRdLs::TrepPNClRdLs(TdmMain& main, QWidget* owner)
    : TrepPNRdLs(main, TPNRdLevel::Class, QStringLiteral("repPNClRdLs"), QStringLiteral("Nilam 2020 Class Reading Record"), owner) {}

TrepPNStRdLs::TrepPNStRdLs(TdmMain& main, QWidget* owner)
    : TrepPNRdLs(main, TPNRdLevel::Standard, QStringLiteral("repPNStRdLs"), QStringLiteral("Nilam 2020 Standard Reading Record"),
                 owner) {}

TrepPNScRdLs::TrepPNScRdLs(TdmMain& main, QWidget* owner)
    : TrepPNRdLs(main, TPNRdLevel::School, QStringLiteral("repPNScRdLs"), QStringLiteral("Nilam 2020 School Reading Record"),
                 owner) {}
