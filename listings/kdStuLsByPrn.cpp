/*
 * Lists the students who meet one chosen check, without any student or class range. The "Report
 * By" index selects the condition that OwnStatementCriteria puts into the statement, and its text
 * becomes part of the report title in SetOwnVariables. BuildReportData does not pass that index
 * on: the rows depend on it through the student query alone.
 */
#include "kdStuLsByPrn.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

TRepCritDef TrepStuByPrnChk::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repStuByPrnChk");
  d.Caption = QStringLiteral("Student Listing By Print Check");
  d.StudentRange = false;
  d.MultiSelection = TRepCritDef::Multi::None;
  d.CheckDate = false;
  // BuildReportData reads the line total from spnTotLin, so this listing needs the frame's line
  // box.
  d.Lines = true;
  d.Orders = {QStringLiteral("Name"), QStringLiteral("Class, Seq#")};
  d.OrderClauses = {QStringLiteral(" Order by Name"), QStringLiteral(" Order by Class,SeqNo")};
  return d;
}

TrepStuByPrnChk::TrepStuByPrnChk(TdmMain& main, QWidget* owner)
    : TrepCrit(main, Definition(), owner), data_(main, TStuLsGroupData::Listing::PrintCheck) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  cboReportBy = new QComboBox(gbCriteria);
  cboReportBy->setObjectName(QStringLiteral("cboReportBy"));
  // The items come from the class that also interprets their index in SetPrintCheckStatement,
  // which keeps the list and its meaning in one place.
  cboReportBy->addItems(TStuLsGroupData::PrintCheckItems());
  qv::widgets::SetFixedItems(cboReportBy);
  const int row = CriteriaLayout()->rowCount();
  CriteriaLayout()->addWidget(new QLabel(QStringLiteral("Report By"), gbCriteria), row, 0);
  CriteriaLayout()->addWidget(cboReportBy, row, 1);
  if (main.db && main.db->Connected()) qv::widgets::Guarded([this] { data_.OpenSharedTables(); });
  CreateCriteria();
}

TrepStuByPrnChk::~TrepStuByPrnChk() = default;

void TrepStuByPrnChk::BuildReportData(SqlQuery& students) {
  data_.Build(students, spnTotLin->value(), cboOrderBy->currentIndex(), Main().Session.WorkDate, Main().Session.DataPath);
}

void TrepStuByPrnChk::OwnStatementCriteria(TStuStatementCriteria& c) const {
  // Takes the order index as well as the item, so a new entry in Orders has to be matched there
  // too.
  TStuLsGroupData::SetPrintCheckStatement(c, cboReportBy->currentIndex(), cboOrderBy->currentIndex());
}

void TrepStuByPrnChk::SetOwnVariables() {
  // Built from the item current at this moment, as a heading of the form "Student Listing " and
  // the item's text.
  SetReportVariable(QStringLiteral("Rep_Title"), QStringLiteral("Student Listing ") + qv::widgets::CurrentDesignText(cboReportBy));
  // Set to an empty text because the form offers no range to print.
  SetReportVariable(QStringLiteral("Rep_Range"), QString());
}
