/*
 * Reports each student's reading over a run of months in one year. The constructor sets up boxes,
 * pipeline and report variables; for a report, Criteria reads the boxes, BuildData fills data_
 * from them, and SetOwnVariables puts the same period into the report's variables.
 */
#include "kdRdNmStuLs.h"

#include <QComboBox>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"

namespace {
TReadRepDef ReportDef() {
  TReadRepDef d;
  d.FormName = QStringLiteral("repRdNmStuLs");
  d.Caption = QStringLiteral("Nilam Report By Student");
  d.Title = QStringLiteral("Laporan Maklumat Bacaan Murid (Program Nilam)");
  d.Orders = TRdNmStuData::Orders();
  return d;
}
}  // namespace

TrepRdNmStuLs::TrepRdNmStuLs(TdmMain& main, QWidget* owner) : TrepReadRep(main, ReportDef(), owner), data_(this) {
  spnYear = AddSpin(QStringLiteral("spnYear"), QStringLiteral("Year"), 1997, 2050, WorkDate().year());
  spnSMon = AddSpin(QStringLiteral("spnSMon"), QStringLiteral("Month"), 1, 12, 1);
  spnEMon = AddSpin(QStringLiteral("spnEMon"), QStringLiteral("To"), 1, 12, 12, true);
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Year"), FieldType::String, 10);
  AddReportVariable(QStringLiteral("FromM"), FieldType::Smallint);
  AddReportVariable(QStringLiteral("ToM"), FieldType::Smallint);
  CreateCriteria();
}

// Placed here because deleting plMaster_ needs the full DatasetPipeline type, which the header
// only declares.
TrepRdNmStuLs::~TrepRdNmStuLs() = default;

TRdNmStuCriteria TrepRdNmStuLs::Criteria() const {
  TRdNmStuCriteria c;
  c.FromClass = FromClass();
  c.ToClass = ToClass();
  c.Year = spnYear->value();
  c.FromMonth = spnSMon->value();
  c.ToMonth = spnEMon->value();
  // The combo may be absent, and its index is -1 with nothing chosen; both become order 0.
  c.Order = cboOrderBy ? std::max(0, cboOrderBy->currentIndex()) : 0;
  return c;
}

bool TrepRdNmStuLs::BuildData() { return data_.Build(*Main().db, Criteria()); }

void TrepRdNmStuLs::SetOwnVariables() {
  // One reading of the boxes serves the three variables, so the year text and the two months
  // agree.
  const TRdNmStuCriteria c = Criteria();
  SetReportVariable(QStringLiteral("Year"), TRdNmStuData::YearText(c));
  SetReportVariable(QStringLiteral("FromM"), c.FromMonth);
  SetReportVariable(QStringLiteral("ToM"), c.ToMonth);
}
