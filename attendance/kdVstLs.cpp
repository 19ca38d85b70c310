/*
 * Prints the visitors whose IC numbers fall in a chosen range. The constructor fills the range
 * with the numbers of the Visitor table and registers the master dataset and two report variables.
 * A click on print has the data built from the criteria and goes on to the base class only if rows
 * came back.
 */
#include "kdVstLs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/Translatable.h"

TrepVstLs::TrepVstLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), data_(main.db) {
  setObjectName(QStringLiteral("repVstLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Visitor Listing"));
  QGridLayout* g = CriteriaLayout();
  rngCode = new TCodeRange(QStringLiteral("Code"), gbCriteria, 25);
  QStringList codes;
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT IcNo FROM Visitor ORDER BY IcNo"));
  while (q.next()) codes << q.value(0).toString().trimmed();
  rngCode->SetCodes(codes);
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  // Criteria hands over the position chosen here, 0 for I/C and 1 for Name, not the text.
  cboOrderBy->addItems({QStringLiteral("I/C"), QStringLiteral("Name")});
  qv::widgets::SetFixedItems(cboOrderBy);
  g->addWidget(new QLabel(QStringLiteral("I/C No."), gbCriteria), 0, 0);
  g->addWidget(rngCode, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), 1, 0);
  g->addWidget(cboOrderBy, 1, 1);

  // The window owns the pipeline, and AddPipeline gets a plain pointer. The pipeline is built on
  // data_, which is declared before it and so is destroyed after it.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 100);
  FormCreate();
}

TrepVstLs::~TrepVstLs() = default;

TVstLsCriteria TrepVstLs::Criteria() const { return {rngCode->From(), rngCode->To(), cboOrderBy->currentIndex()}; }

bool TrepVstLs::PrepareData() {
  // Read once, so that the rows and the printed range come from the same choices.
  const TVstLsCriteria c = Criteria();
  data_.SetConnection(Connection());
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return false;
  // The report's title follows the window's caption: changing one changes the other.
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("I/C No.: From ") + c.FromIc + QStringLiteral(" To ") + c.ToIc);
  SetReportVariable(QStringLiteral("Rep_Order"), QString());
  return true;
}

void TrepVstLs::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
