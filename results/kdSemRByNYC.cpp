/*
 * Sets up and builds a result sheet grouped by the class students move to next year. The
 * constructor lays out the criteria and ties two in-memory tables to the report's pipelines.
 * PrepareData validates, turns the controls into a selection and options, builds the sheet, writes
 * the grades back and fills both tables. applyOrder then sorts the students and marks where each
 * class ends, which depends on the final order.
 */
#include "kdSemRByNYC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QSpinBox>

#include "framework/CodeRange.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

TrepSemRByNYC::TrepSemRByNYC(TdmMain& main, QWidget* owner) : TrepSheetRep(main, TSheetOptions::PeriodSheet, owner) {
  setObjectName(QStringLiteral("repSemRByNYC"));
  setWindowTitle(QStringLiteral("Semester Result Sheet (Next Year Class)"));
  crit_.Grade->setChecked(true);
  chkSumStd = new QCheckBox(QStringLiteral("Summary by standard"), gbCriteria);
  chkSumStd->setObjectName(QStringLiteral("chkSumStd"));
  cboPeriod = MakePeriodBox();
  crit_.MakeRanges(gbCriteria, main_, [this] { return Connection(); });
  crit_.DropUnused(false, true);
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  // The item positions are passed on as numbers to NextYearClassOrderFields, so adding or moving
  // an entry needs the same change there.
  cboOrderBy->addItems({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("P->L; Student Name"),
                        QStringLiteral("Class Rank"), QStringLiteral("Standard Rank")});
  qv::widgets::SetFixedItems(cboOrderBy);

  QGridLayout* g = CriteriaLayout();
  int r = 0;
  g->addWidget(new QLabel(QStringLiteral("Period"), gbCriteria), r, 0);
  g->addWidget(cboPeriod, r, 1);
  g->addWidget(new QLabel(QStringLiteral("Type"), gbCriteria), r, 2);
  g->addWidget(crit_.RepType, r++, 3);
  g->addWidget(new QLabel(QStringLiteral("Next Year Class"), gbCriteria), r, 0);
  g->addWidget(crit_.Class, r++, 1, 1, 3);
  g->addWidget(new QLabel(crit_.Code->Caption(), gbCriteria), r, 0);
  g->addWidget(crit_.Code, r++, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Status"), gbCriteria), r, 0);
  g->addWidget(crit_.Status, r, 1);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), r, 2);
  g->addWidget(crit_.Year, r++, 3);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), r, 0);
  g->addWidget(cboOrderBy, r++, 1);
  g->addWidget(crit_.Grade, r, 1);
  g->addWidget(chkSumStd, r, 2, 1, 2);

  tblMaster = new MemDataset(this);
  tblMaster->setObjectName(QStringLiteral("tblMaster"));
  DefineSheetFields(*tblMaster, TSheetOptions::PeriodSheet);
  tblMaster->CreateDataSet();
  tblSummary = new MemDataset(this);
  tblSummary->setObjectName(QStringLiteral("tblSummary"));
  DefineSheetSummaryFields(*tblSummary);
  tblSummary->CreateDataSet();
  using qv::report::DatasetPipeline;
  plMaster_ = std::make_unique<DatasetPipeline>(QStringLiteral("plMaster"), tblMaster);
  plSummary_ = std::make_unique<DatasetPipeline>(QStringLiteral("plSummary"), tblSummary);
  AddPipeline(plMaster_.get());
  AddPipeline(plSummary_.get());
  AddSheetVariables(cboOrderBy);

  FormCreate();

  LoadCodes();
  connect(crit_.RepType, &QComboBox::currentIndexChanged, this, &TrepSemRByNYC::cboRepTypeChange);
  // Selects the layout for the type shown at opening; the connection above handles later changes.
  cboRepTypeChange();
}

TrepSemRByNYC::~TrepSemRByNYC() = default;

void TrepSemRByNYC::cboRepTypeChange() { SelectTypeLayout(windowTitle() + QStringLiteral(" - ") + qv::widgets::CurrentDesignText(crit_.RepType)); }

void TrepSemRByNYC::applyOrder() {
  tblMaster->SetIndexFieldNames(NextYearClassOrderFields(cboOrderBy->currentIndex()));
  // The last printed student of each next year's class, where its summary prints.
  QHash<QString, int> last;
  // Each insert replaces the earlier position of the same class, so the last one remains. Rows 2A,
  // 2A, 2B leave 2A at 1 and 2B at 2, and the second pass sets ClsEnd to 0, 1, 1. The sort has to
  // come first, and ClsEnd must stay out of the order fields, or posting could move rows under the
  // counter.
  int i = 0;
  for (tblMaster->First(); !tblMaster->Eof(); tblMaster->Next(), ++i) last.insert(tblMaster->FieldByName(QStringLiteral("NEWCLASS")).AsString(), i);
  i = 0;
  for (tblMaster->First(); !tblMaster->Eof(); tblMaster->Next(), ++i) {
    tblMaster->Edit();
    tblMaster->FieldByName(QStringLiteral("ClsEnd")).SetValue(last.value(tblMaster->FieldByName(QStringLiteral("NEWCLASS")).AsString()) == i ? 1 : 0);
    tblMaster->Post();
  }
  tblMaster->First();
}

bool TrepSemRByNYC::PrepareData() {
  if (!qv::widgets::Guarded([&] { crit_.Validate(); })) return false;
  TStudentSelection sel = crit_.Selection();
  // Set on the selection and again on the options below, so that picking the students and building
  // the sheet both go by next year's class.
  sel.ByNewClass = true;
  TSheetOptions o;
  o.Sheet = kind_;
  o.ByNewClass = true;
  crit_.Apply(o);
  o.WorkDate = main_.Session.WorkDate;
  // The box counts from 0 and the sheet's periods from 1, so the first entry gives 1.
  o.Period = cboPeriod->currentIndex() + 1;
  o.SummaryByStandard = chkSumStd->isChecked();
  TSheetBuild build;
  const bool ok = GatherReportData(
      [&] {
        // The old order is dropped before the refill; applyOrder sets the chosen one once the rows
        // are in.
        tblMaster->SetIndexFieldNames({});
        build = BuildResultSheet(*Connection(), sel, o, {});
        // Comes after the build, so a build that throws writes no grades and leaves the tables
        // unfilled.
        WriteBackGrades(*Connection(), build.GradeWrites);
        FillWorkTable(*tblMaster, build.Rows);
        FillWorkTable(*tblSummary, build.Summary);
        tblSummary->SetIndexFieldNames(QStringLiteral("CLASS"));
        applyOrder();
      },
      tblMaster);
  return SheetBuilt(ok, build, o.Year);
}
