/*
 * Lists current students by the class they move to next year. The form is the frame's plus one
 * class range turned onto the next year's class column, and the rows come from the grouped listing
 * data shared with other listings, opened here in its NextYearClass mode. Build receives the line
 * total and the index of the order picked.
 */
#include "kdStuLsByNYC.h"

#include <QComboBox>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"

TRepCritDef TrepStuByNYC::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repStuByNYC");
  d.Caption = QStringLiteral("Student Listing By Next Year Class");
  // Starts as the ordinary class range and changes its column, so the limits test NewClass and not
  // the student's present class.
  TRepCritRange nyc = TRepCritRange::Class();
  nyc.Caption = QStringLiteral("Next Year Class");
  nyc.Column = QStringLiteral("NewClass");
  nyc.Checked = false;
  d.Ranges = {nyc};
  d.CheckDate = false;
  d.StatusBox = TRepCritDef::Status::Disabled;  // current students only
  d.MultiSelection = TRepCritDef::Multi::Hidden;
  d.Lines = true;
  d.Orders = {QStringLiteral("Student Name"), QStringLiteral("Student ID"), QStringLiteral("L->P; Student Name"), QStringLiteral("P->L; Student Name"), QStringLiteral("L->P; Student ID"), QStringLiteral("P->L; Student ID")};
  // Matched to Orders by position, with NewClass leading so that a class stays together. At index
  // 2, "L->P; Student Name", Sex DESC puts M before F and names sort within each sex.
  d.OrderClauses = {QStringLiteral(" Order by NewClass,Name"), QStringLiteral(" Order by NewClass,Code"), QStringLiteral(" Order by NewClass,Sex DESC,Name"), QStringLiteral(" Order by NewClass,Sex,Name"), QStringLiteral(" Order by NewClass,Sex DESC,Code"), QStringLiteral(" Order by NewClass,Sex,Code")};
  return d;
}

TrepStuByNYC::TrepStuByNYC(TdmMain& main, QWidget* owner)
    : TrepCrit(main, Definition(), owner), data_(main, TStuLsGroupData::Listing::NextYearClass) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  if (main.db && main.db->Connected()) qv::widgets::Guarded([this] { data_.OpenSharedTables(); });
  CreateCriteria();
}

TrepStuByNYC::~TrepStuByNYC() = default;

void TrepStuByNYC::BuildReportData(SqlQuery& students) {
  data_.Build(students, spnTotLin->value(), cboOrderBy->currentIndex(), Main().Session.WorkDate, Main().Session.DataPath);
}
