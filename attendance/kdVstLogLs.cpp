/*
 * Offers a range of parents' IC numbers, two dates and an order, and turns them into a printed
 * listing. The constructor builds the fields, registers the master dataset and the report
 * variables, and calls FormCreate last. Printing runs PrepareData first, which reads the fields
 * through Criteria, gathers the rows and fills the variables; without rows the base class's print
 * is not reached.
 */
#include "kdVstLogLs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/Translatable.h"

TrepVstLog::TrepVstLog(TdmMain& main, QWidget* owner) : TrepRbRep(owner), data_(main.db) {
  setObjectName(QStringLiteral("repVstLog"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Visitor Log Listing"));
  QGridLayout* g = CriteriaLayout();
  rngCode = new TCodeRange(QStringLiteral("Visitor ID"), gbCriteria, 25);
  QStringList codes;
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT IcNo FROM Parent ORDER BY IcNo"));
  while (q.next()) codes << q.value(0).toString().trimmed();
  rngCode->SetCodes(codes);
  const QDate today = main.Session.Today();
  const QDate first(today.year(), today.month(), 1);
  auto date = [this](const char* name, const QDate& d) {
    auto* e = new qv::widgets::DateBox(d, gbCriteria);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  dtpStaDate = date("dtpStaDate", first);
  // Going to the first of the next month and back one day gives the last day whatever the month's
  // length: 1 February 2024 becomes 1 March, then 29 February.
  dtpEndDate = date("dtpEndDate", first.addMonths(1).addDays(-1));
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  // Criteria passes on the position of the chosen item, 0 for IC# and 1 for Name, so a reordered
  // list needs Build and OrderIndex to change with it.
  cboOrderBy->addItems({QStringLiteral("IC#"), QStringLiteral("Name")});
  qv::widgets::SetFixedItems(cboOrderBy);
  g->addWidget(new QLabel(rngCode->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngCode, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Date"), gbCriteria), 1, 0);
  g->addWidget(dtpStaDate, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), 1, 2);
  g->addWidget(dtpEndDate, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), 2, 0);
  g->addWidget(cboOrderBy, 2, 1);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 100);
  FormCreate();
}

// Defined here because the unique_ptr member needs the complete DatasetPipeline type to delete it,
// and the header only declares that class.
TrepVstLog::~TrepVstLog() = default;

TVstLogLsCriteria TrepVstLog::Criteria() const {
  return {rngCode->From(), rngCode->To(), dtpStaDate->date(), dtpEndDate->date(), cboOrderBy->currentIndex()};
}

bool TrepVstLog::PrepareData() {
  const TVstLogLsCriteria c = Criteria();
  // The connection is handed over again at each run, so the rows are read through the window's
  // current one.
  data_.SetConnection(Connection());
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return false;
  SetReportVariable(QStringLiteral("Rep_Title"), QStringLiteral("Senarai Log Visitor"));
  SetReportVariable(QStringLiteral("Rep_Order"), TVstLogLsData::OrderIndex(c.OrderBy));
  SetReportVariable(QStringLiteral("Rep_Range"),
                    QStringLiteral("Parent: From ") + c.FromIc + QStringLiteral(" To ") + c.ToIc);
  return true;
}

void TrepVstLog::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
