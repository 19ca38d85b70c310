/*
 * Lets the user choose a class and a year and prints that class's six-year reading report; the two
 * windows at the end differ only in form name and caption. The shared constructor sets up the year
 * box, the pipeline and the report variable before it creates the criteria. Building then passes
 * year and class to data_, whose master dataset the pipeline wraps.
 */
#include "kdRdYrLs.h"

#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"

namespace {
TReadRepDef ReportDef(const QString& formName, const QString& caption) {
  TReadRepDef d;
  d.FormName = formName;
  d.Caption = caption;
  d.Title = QStringLiteral("Laporan Maklumat Bacaan Murid (Program Nilam - Jauhari)");
  d.OneClass = true;
  return d;
}
}  // namespace

TrepRdYrLs::TrepRdYrLs(TdmMain& main, const QString& formName, const QString& caption, QWidget* owner)
    : TrepReadRep(main, ReportDef(formName, caption), owner), data_(this) {
  spnYear = AddSpin(QStringLiteral("spnYear"), QStringLiteral("Year"), 1997, 2050, WorkDate().year());
  // plMaster_ is declared after data_, so it is destroyed first and does not outlive the dataset
  // it was given.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Year"), FieldType::String, 4);
  CreateCriteria();
}

TrepRdYrLs::~TrepRdYrLs() = default;

TRdYrCriteria TrepRdYrLs::Criteria() const { return {spnYear->value(), FromClass()}; }

bool TrepRdYrLs::BuildData() { return data_.Build(*Main().db, Criteria()); }

void TrepRdYrLs::SetOwnVariables() { SetReportVariable(QStringLiteral("Year"), QString::number(spnYear->value())); }

TrepRdYrStuLs::TrepRdYrStuLs(TdmMain& main, QWidget* owner)
    : TrepRdYrLs(main, QStringLiteral("repRdYrStuLs"), QStringLiteral("Student 6 Years Reading (Jauhari)"), owner) {}

TrepPNRd6YrLs::TrepPNRd6YrLs(TdmMain& main, QWidget* owner)
    : TrepRdYrLs(main, QStringLiteral("repPNRd6YrLs"), QStringLiteral("Student 6 Years Reading (2020 Format)"), owner) {}
