/*
 * Lets the user choose a class range, year and semester and prints the height and weight sheets
 * that match. The constructor builds the controls, joins the datasets of data_ to the report
 * through two pipelines and declares the report variables. On Print, PrepareData reads the
 * controls, builds the data and fills the variables, and only when it succeeds does the base class
 * go on to print. The detail rows are not read in that step but during the report run, one master
 * row at a time.
 */
#include "kdSHWLs.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

TrepSHWLs::TrepSHWLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main.db) {
  setObjectName(QStringLiteral("repSHWLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Height and Weight Listing"));

  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  rngClass->SetExistsCheck(QStringLiteral("Class"));
  const QDate work = main_.Session.Today();
  spnFromYear = new QSpinBox(gbCriteria);
  spnFromYear->setObjectName(QStringLiteral("spnFromYear"));
  // The range has to be set before the value: a new QSpinBox accepts 0 to 99, so a year such as
  // 2024 would be cut to 99 and then raised to 1900 by the range.
  spnFromYear->setRange(1900, 2900);
  spnFromYear->setValue(work.year());
  cboSmesNo = new QComboBox(gbCriteria);
  cboSmesNo->setObjectName(QStringLiteral("cboSmesNo"));
  // The semester number travels as item data, which is what Criteria reads, so the wording shown
  // can change without affecting the selection.
  cboSmesNo->addItem(QStringLiteral("Penggal 1"), 1);
  cboSmesNo->addItem(QStringLiteral("Penggal 2"), 2);
  qv::widgets::SetFixedItems(cboSmesNo);
  cboSmesNo->setCurrentIndex(0);
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Year"), gbCriteria), 1, 0);
  g->addWidget(spnFromYear, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Semester #"), gbCriteria), 2, 0);
  g->addWidget(cboSmesNo, 2, 1);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  // Each sheet's rows are read as the report reaches it.
  plMaster_->onTraversal = [this](qv::report::ReportPipeline& p) {
    // The three key fields of the current master row identify the sheet whose rows are opened;
    // their names must match the fields of data_.Master().
    auto v = [&p](const char* f) { return p.value(p.fieldIndex(QLatin1String(f))); };
    data_.OpenRows(v("CLASS").toString(), v("SMESYEAR").toInt(), v("SMESNO").toInt());
  };
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  for (const char* n : {"Range_Class", "Range_Subject", "Range_Test"})
    AddReportVariable(QLatin1String(n), FieldType::String, 100);

  FormCreate();

  // Without a live connection the window still opens, but the class lists are not loaded.
  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      main_.OpenOrRefresh({main_.tblSysCnf, main_.tblClass});
      rngClass->LoadCodes(*db, QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
    });
  }
}

TrepSHWLs::~TrepSHWLs() = default;

TSHWLsCriteria TrepSHWLs::Criteria() const {
  TSHWLsCriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.Year = spnFromYear->value();
  c.SmesNo = cboSmesNo->currentData().toInt();
  return c;
}

bool TrepSHWLs::PrepareData() {
  // The criteria are read once, so the data and the range texts printed with it describe the same
  // selection even though the controls can change later.
  const TSHWLsCriteria c = Criteria();
  // The connection is taken from main_ again on each run, so the data does not depend on the
  // pointer it was given at construction.
  data_.SetConnection(main_.db);
  // On failure the report variables keep their former values and the caller must not print.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return false;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), QString());
  // For classes 1A to 3C this reads "Class: From 1A To 3C".
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  SetReportVariable(QStringLiteral("Range_Subject"), QString());
  SetReportVariable(QStringLiteral("Range_Test"),
                    QStringLiteral("Year: ") + QString::number(c.Year) + QStringLiteral("; Smester#: ") + qv::widgets::CurrentDesignText(cboSmesNo));
  return true;
}

void TrepSHWLs::btnPrintClick(QAbstractButton* sender) {
  // The data must be ready before the base class starts the report, and a failed build ends the
  // click here.
  if (!PrepareData()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
