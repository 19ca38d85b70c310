/*
 * Lists the students who hold one chosen duty. The duty box is filled from the duty table and its
 * trimmed text is used twice: OwnStatementCriteria narrows the student statement with it, and
 * BuildReportData passes it to data_.Build with the order picked. The constructor sets up the
 * pipeline and the box first, then opens the shared tables and gives the box a starting code if
 * the database is connected.
 */
#include "kdStuLsByDuty.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"

TRepCritDef TrepStuByDuty::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repStuByDuty");
  d.Caption = QStringLiteral("Student Listing By Duty");
  TRepCritRange cls = TRepCritRange::Class();
  cls.Checked = false;
  d.Ranges = {cls};
  d.MultiSelection = TRepCritDef::Multi::None;
  d.CheckDateCaption = QStringLiteral("Check Date");
  d.Orders = {QStringLiteral("Name"), QStringLiteral("Class, Seq#")};
  // The order picked orders the work table by the first duty; the query is by class and seat.
  d.OrderClauses = {QStringLiteral(" Order by Class,SeqNo"), QStringLiteral(" Order by Class,SeqNo")};
  return d;
}

TrepStuByDuty::TrepStuByDuty(TdmMain& main, QWidget* owner) : TrepCrit(main, Definition(), owner), data_(main) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  cboDuty = new TLookupComboDlg(gbCriteria);
  cboDuty->setObjectName(QStringLiteral("cboDuty"));
  // LookupField names the column the box matches on, the same Code that leads the drop-down
  // columns and fills the starting value below.
  cboDuty->LookupField = QStringLiteral("Code");
  cboDuty->NotFoundLabel = QStringLiteral("Code");
  cboDuty->Caption = QStringLiteral("Duty");
  cboDuty->Selected = {{QStringLiteral("Code"), 7, QStringLiteral("Code")}, {QStringLiteral("Description"), 35, QStringLiteral("Description")}};
  cboDuty->SetLookupTable(main.tblDuty);
  // Duty codes are capitals: one typed in small letters is the same duty.
  cboDuty->Edit()->setValidator(new qv::widgets::UpperCaseValidator(cboDuty->Edit()));
  const int row = CriteriaLayout()->rowCount();
  CriteriaLayout()->addWidget(new QLabel(QStringLiteral("Duty"), gbCriteria), row, 0);
  CriteriaLayout()->addWidget(cboDuty, row, 1);
  if (main.db && main.db->Connected())
    qv::widgets::Guarded([this, &main] {
      data_.OpenSharedTables();
      // The box starts with the first value GetMinMaxKey returns for the duty codes. If opening
      // the shared tables throws, this step is skipped and no starting code is assigned.
      cboDuty->AssignText(GetMinMaxKey(*main.db, QStringLiteral("Duty"), QStringLiteral("Code"), QString()).value(0).toString());
    });
  CreateCriteria();
}

TrepStuByDuty::~TrepStuByDuty() = default;

// Trimmed exactly as in BuildReportData, so the statement and the rows are made for the same code;
// a stray blank in one of them would make the two differ.
void TrepStuByDuty::OwnStatementCriteria(TStuStatementCriteria& c) const { TStuLsByDutyData::AddDutyClause(c, cboDuty->Text().trimmed()); }

void TrepStuByDuty::BuildReportData(SqlQuery& students) {
  data_.Build(students, cboDuty->Text().trimmed(),
              cboOrderBy->currentIndex() == 1 ? TStuLsByDutyData::Order::ClassSeq : TStuLsByDutyData::Order::Name,
              Main().Session.WorkDate, Main().Session.DataPath);
}
