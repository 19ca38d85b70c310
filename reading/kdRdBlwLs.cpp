/*
 * Runs the below-satisfactory report for a class range and the months from January of one year.
 * The two windows share everything but form name and caption: Criteria turns the boxes into
 * values, BuildData fills data_ from them and SetOwnVariables makes the Year text from the same
 * values.
 */
#include "kdRdBlwLs.h"

#include <QComboBox>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"

namespace {
TReadRepDef RdBlwReportDef(const QString& formName, const QString& caption) {
  TReadRepDef d;
  d.FormName = formName;
  d.Caption = caption;
  d.Title = QStringLiteral("Laporan Maklumat Bacaan Murid (Program Nilam - Jauhari)");
  d.Orders = TRdBlwData::Orders();
  return d;
}
}  // namespace

TrepRdBlwLs::TrepRdBlwLs(TdmMain& main, const QString& formName, const QString& caption, QWidget* owner)
    : TrepReadRep(main, RdBlwReportDef(formName, caption), owner), data_(this) {
  spnYear = AddSpin(QStringLiteral("spnYear"), QStringLiteral("Year"), 1997, 2050, WorkDate().year());
  spnSMon = AddSpin(QStringLiteral("spnSMon"), QStringLiteral("Month"), 1, 12, 1);
  // Locked at its starting value 1, so the period runs from January: To set to 6 covers months 1
  // to 6.
  spnSMon->setEnabled(false);
  spnEMon = AddSpin(QStringLiteral("spnEMon"), QStringLiteral("To"), 1, 12, 12, true);
  // Reads from data_, which is declared before plMaster_ and therefore destroyed after it.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Year"), FieldType::String, 20);
  CreateCriteria();
}

TrepRdBlwLs::~TrepRdBlwLs() = default;

TRdBlwCriteria TrepRdBlwLs::Criteria() const {
  TRdBlwCriteria c;
  c.FromClass = FromClass();
  c.ToClass = ToClass();
  c.Year = spnYear->value();
  c.FromMonth = spnSMon->value();
  c.ToMonth = spnEMon->value();
  // A missing combo gives order 0, and so does currentIndex -1, when nothing is chosen.
  c.Order = cboOrderBy ? std::max(0, cboOrderBy->currentIndex()) : 0;
  return c;
}

bool TrepRdBlwLs::BuildData() { return data_.Build(*Main().db, Criteria()); }

void TrepRdBlwLs::SetOwnVariables() { SetReportVariable(QStringLiteral("Year"), TRdBlwData::YearText(Criteria())); }

TrepRdBlwStuLs::TrepRdBlwStuLs(TdmMain& main, QWidget* owner)
    : TrepRdBlwLs(main, QStringLiteral("repRdBlwStuLs"), QStringLiteral("Below Satisfy By Student (Jauhari)"), owner) {}

TrepPNRdBlwStuLs::TrepPNRdBlwStuLs(TdmMain& main, QWidget* owner)
    : TrepRdBlwLs(main, QStringLiteral("repPNRdBlwStuLs"), QStringLiteral("Below Satisfy By Student (2020 Format)"), owner) {}
