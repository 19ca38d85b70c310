/*
 * Prints, for a class range, a span of tests and a year, how many subjects each student has at
 * each grade. The constructor lays out the criteria and registers two pipelines, one over data_'s
 * master table and one over its detail table. btnPrintClick then builds both tables from one
 * Criteria snapshot, sets the headings and passes on to the base print.
 */
#include "kdMarkGredD.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "results/AnalysisRep.h"

TrepMarkGradeD::TrepMarkGradeD(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repMarkGradeD"));
  setWindowTitle(QStringLiteral("Mark Analyse By Grade (Individual)"));
  SetConnection(main.db);
  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  auto spin = [this](const char* name, int lo, int hi, int value) {
    auto* s = new QSpinBox(gbCriteria);
    s->setObjectName(QLatin1String(name));
    // Precedes the value because the default upper limit of 99 would clamp the year.
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
  };
  spnFromTest = spin("spnFromTest", 1, 6, 1);
  spnToTest = spin("spnToTest", 1, 6, 6);
  spnFromYear = spin("spnFromYear", 1900, 2900, WorkYear(main));
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Test #"), gbCriteria), 1, 0);
  auto* tests = new QHBoxLayout;
  tests->addWidget(spnFromTest);
  tests->addWidget(new QLabel(QStringLiteral("To"), gbCriteria));
  tests->addWidget(spnToTest);
  tests->addStretch();
  g->addLayout(tests, 1, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), 2, 0);
  g->addWidget(spnFromYear, 2, 1);

  // The pipelines are created on data_'s own tables, so data_ has to outlive them; being declared
  // before them in the header, it is destroyed after them.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Range_Class"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Subject"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Test"), FieldType::String, 100);
  FormCreate();
  if (DbConnection* db = main_.db; db && db->Connected())
    qv::widgets::Guarded([&] { rngClass->SetCodes(TableCodes(*db, QStringLiteral("Class"))); });
}

// Defined where DatasetPipeline is complete, as unique_ptr requires for deleting it.
TrepMarkGradeD::~TrepMarkGradeD() = default;

TMarkGradeDCriteria TrepMarkGradeD::Criteria() const {
  // Filled by position: class from and to, test from and to, then the year. The last three are all
  // plain numbers, so a swapped pair would still compile and quietly select other tests.
  return {rngClass->From(), rngClass->To(), spnFromTest->value(), spnToTest->value(), spnFromYear->value()};
}

void TrepMarkGradeD::btnPrintClick(QAbstractButton* sender) {
  const TMarkGradeDCriteria c = Criteria();
  // A false result ends the print here, before any heading is set.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  // Uses the same snapshot as the build, so the heading matches the data even if a control changes
  // in between.
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: %1; Test#: From %2 To %3").arg(c.Year).arg(c.FromTest).arg(c.ToTest));
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
