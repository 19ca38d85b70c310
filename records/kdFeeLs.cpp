/*
 * Takes a class range and a year, builds the fee listing's work tables from them and prints
 * through the report base class. The constructor makes the criteria, pipelines and report
 * variables before FormCreate and reads the classes from the database after it. Printing runs in a
 * fixed order: gather the data, set the headings and fee parameters, then call the base.
 */
#include "kdFeeLs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QSqlQuery>

#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DataLink.h"

TrepFeeLs::TrepFeeLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repFeeLs"));
  setWindowTitle(QStringLiteral("Student Fees Listing"));

  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2);
  speYear = new QSpinBox(gbCriteria);
  speYear->setObjectName(QStringLiteral("speYear"));
  speYear->setRange(1900, 2900);
  const QDate work = main_.Session.Today();
  speYear->setValue(work.year());
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), 1, 0);
  g->addWidget(speYear, 1, 1);

  // The pipelines read the datasets of data_. It is declared before them in the class, so it is
  // destroyed after them.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Range_Class"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Test"), FieldType::String, 100);

  FormCreate();

  // Without a connected database the window is still built; the class range is then left unfilled.
  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
      QStringList codes;
      while (q.next()) codes << q.value(0).toString().trimmed();
      rngClass->SetCodes(codes);
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Class"), QStringLiteral("Code"), QString());
      rngClass->SetRange(mm.value(0).toString().trimmed(), mm.value(1).toString().trimmed());
    });
  }
}

// Defined here because the header only declares DatasetPipeline, and unique_ptr needs the full
// type to delete it.
TrepFeeLs::~TrepFeeLs() = default;

TFeeLsCriteria TrepFeeLs::Criteria() const {
  TFeeLsCriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.Year = speYear->value();
  return c;
}

void TrepFeeLs::btnPrintClick(QAbstractButton* sender) {
  // The criteria are read once, so the printed headings name the same range and year the data was
  // built for.
  const TFeeLsCriteria c = Criteria();
  // When gathering answers false, nothing is set and nothing printed.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), QStringLiteral("Seq#"));
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: ") + QString::number(c.Year));
  // The layout prints a receipt and an amount column for each of these.
  ppReport.SetParameter(QStringLiteral("FeeCodes"), data_.FeeCodes());
  ppReport.SetParameter(QStringLiteral("FeeTotals"), data_.FeeTotals());
  TrepRbRep::btnPrintClick(sender);
}
