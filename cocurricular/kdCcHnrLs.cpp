/*
 * Builds the criteria page of the honour report and feeds its rows to the printer. The constructor
 * adds date, type and period controls to the grid supplied by TrepCrit, wraps the two datasets of
 * data_ in pipelines and fills in a starting date range. For a run, Criteria() gathers the
 * controls into one value, BuildReportData hands it to data_ with the student query, and
 * SetOwnVariables passes the range and period on as text. While rows print, each master row makes
 * data_ open the remark lines that belong to it.
 */
#include "kdCcHnrLs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/core/Errors.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

TRepCritDef TrepCcHnrLs::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repCcHnrLs");
  d.Caption = QStringLiteral("Co-Curriculum Honour Report");
  TRepCritRange cls = TRepCritRange::Class(QStringLiteral("Code >= ? AND Code <= ?"));
  // One default for each placeholder of the clause, in the same order: lower bound first, then
  // upper.
  cls.DefaultParams = {QStringLiteral("1A"), QStringLiteral("6Z")};
  d.Ranges = {cls};
  d.CheckDate = false;
  // The list comes from the data class because Criteria() passes on the bare index of the order
  // box, so both sides must count the same list.
  d.Orders = TCcHnrLsData::Orders();
  // The rows are ordered by the builder; the students are read by class and seat.
  for (int i = 0; i < d.Orders.size(); ++i) d.OrderClauses << QStringLiteral(" Order by Class,SeqNo");
  return d;
}

TrepCcHnrLs::TrepCcHnrLs(TdmMain& main, QWidget* owner) : TrepCrit(main, Definition(), owner), data_(main) {
  QGridLayout* g = CriteriaLayout();
  // The new rows go below whatever the base class has already put in the grid.
  int row = g->rowCount();
  dtpFromDate = new qv::widgets::DateBox(gbCriteria);
  dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
  dtpToDate = new qv::widgets::DateBox(gbCriteria);
  dtpToDate->setObjectName(QStringLiteral("dtpToDate"));
  for (QDateEdit* e : {dtpFromDate, dtpToDate}) {
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  g->addWidget(new QLabel(QStringLiteral("Date"), gbCriteria), row, 0);
  g->addWidget(dtpFromDate, row, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), row, 2);
  g->addWidget(dtpToDate, row, 3);
  ++row;
  cboCCType = new QComboBox(gbCriteria);
  cboCCType->setObjectName(QStringLiteral("cboCCType"));
  // An empty code stands for all types. Criteria() reads the item data and not the caption, so the
  // wording of the items can change without touching the filter.
  cboCCType->addItem(QStringLiteral("All"), QString());
  for (const char* t : {"U", "C", "S"})
    cboCCType->addItem(TCcHnrLsData::TypeName(QLatin1String(t)), QString::fromLatin1(t));
  qv::widgets::SetFixedItems(cboCCType);
  g->addWidget(new QLabel(QStringLiteral("Type"), gbCriteria), row, 0);
  g->addWidget(cboCCType, row, 1);
  cboPeriod = new QComboBox(gbCriteria);
  cboPeriod->setObjectName(QStringLiteral("cboPeriod"));
  cboPeriod->addItem(QStringLiteral("Penggal 1"), QStringLiteral("S1"));
  cboPeriod->addItem(QStringLiteral("Penggal 2"), QStringLiteral("S2"));
  cboPeriod->addItem(QStringLiteral("Tahunan"), QStringLiteral("Y"));
  qv::widgets::SetFixedItems(cboPeriod);
  cboPeriod->setCurrentIndex(2);
  g->addWidget(new QLabel(QStringLiteral("Period"), gbCriteria), row, 2);
  g->addWidget(cboPeriod, row, 3);

  // The pipelines read datasets that belong to data_. They are declared after it in the class, so
  // they are destroyed before it; keep that order.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  // The remark lines of each row printed, read from the row the report stands on.
  plMaster_->onTraversal = [this](qv::report::ReportPipeline& p) {
    data_.OpenLines([&p](const QString& field) { return p.value(p.fieldIndex(field)).toString(); });
  };
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddReportVariable(QStringLiteral("Date_Range"), FieldType::String, 80);
  AddReportVariable(QStringLiteral("Rep_Period"), FieldType::String, 50);
  CreateCriteria();

  // From the start of the semester we are in; to today.
  const QDate today = main.Session.Today();
  // Today stays the start when there is no connection, when the school year can't be loaded, or
  // when neither semester has begun.
  QDate from = today;
  if (main.db && main.db->Connected())
    qv::widgets::Guarded([&] {
      const TSchoolYear y = TSchoolYear::Load(*main.db);
      // The second semester is tested first, because a day after its start is also after the first
      // one's. With starts of 3 January and 12 June, 20 August gives 12 June and 1 March gives 3
      // January.
      if (y.StDate2.isValid() && today >= y.StDate2) from = y.StDate2;
      else if (y.StDate1.isValid() && today >= y.StDate1) from = y.StDate1;
    });
  dtpFromDate->setDate(from);
  dtpToDate->setDate(today);
}

TrepCcHnrLs::~TrepCcHnrLs() = default;

TCcHnrLsCriteria TrepCcHnrLs::Criteria() const {
  TCcHnrLsCriteria c;
  // The multi-select box and the order box may be absent; then the range mode and order 0 are
  // used.
  c.Multi = chkMultiSel && chkMultiSel->isChecked();
  c.FromDate = dtpFromDate->date();
  c.ToDate = dtpToDate->date();
  c.Type = cboCCType->currentData().toString();
  c.Period = cboPeriod->currentData().toString();
  c.Order = cboOrderBy ? cboOrderBy->currentIndex() : 0;
  return c;
}

QString TrepCcHnrLs::OwnRangeError() const {
  // Equal dates pass, so a report over a single day is possible.
  if (dtpFromDate->date() > dtpToDate->date()) return QStringLiteral("Invalid Range For Date");
  return {};
}

void TrepCcHnrLs::BuildReportData(SqlQuery& students) {
  data_.Build(students, Criteria(), Main().Session.DataPath);
  // Students without an honour in the range print nothing.
  if (data_.Master()->IsEmpty()) {
    // The check has to follow Build, which fills the master rows. Abort() then leaves the run, so
    // no empty report is shown.
    ShowInfo(QStringLiteral("No record to print !"));
    Abort();
  }
}

void TrepCcHnrLs::SetOwnVariables() {
  const QString format = QStringLiteral("dd/MM/yyyy");
  SetReportVariable(QStringLiteral("Date_Range"), dtpFromDate->date().toString(format) + QStringLiteral(" To ") +
                                                      dtpToDate->date().toString(format));
  SetReportVariable(QStringLiteral("Rep_Period"), qv::widgets::CurrentDesignText(cboPeriod));
}
