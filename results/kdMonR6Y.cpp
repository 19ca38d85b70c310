/*
 * Builds a six-year result sheet: it shows the criteria, fills a work table with the student rows
 * and hands that table to the report layout through a pipeline. The derived constructor makes its
 * chooser box and passes it to Finish(), which must run before PrepareData() because it creates
 * the table that PrepareData() fills. The base sets the common options itself and asks the derived
 * window through Choose() for the remaining one.
 */
#include "kdMonR6Y.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/CodeRange.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"

TrepResult6Y::TrepResult6Y(TdmMain& main, TSheetOptions::Kind kind, QWidget* owner)
    : TrepSheetRep(main, kind, owner) {}

TrepResult6Y::~TrepResult6Y() = default;

void TrepResult6Y::Finish(QWidget* chooser, const QString& caption) {
  QGridLayout* g = CriteriaLayout();
  // The connection goes in as a lambda, so it is looked up when called and not fixed while the
  // window is being built.
  crit_.MakeRanges(gbCriteria, main_, [this] { return Connection(); });
  crit_.DropUnused(true, true);
  int r = 0;
  g->addWidget(new QLabel(caption, gbCriteria), r, 0);
  g->addWidget(chooser, r, 1);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), r, 2);
  g->addWidget(crit_.Year, r++, 3);
  g->addWidget(new QLabel(crit_.Class->Caption(), gbCriteria), r, 0);
  g->addWidget(crit_.Class, r++, 1, 1, 3);
  g->addWidget(new QLabel(crit_.Code->Caption(), gbCriteria), r, 0);
  g->addWidget(crit_.Code, r++, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Status"), gbCriteria), r, 0);
  g->addWidget(crit_.Status, r, 1);
  g->addWidget(crit_.Grade, r, 2, 1, 2);

  tblMaster = new MemDataset(this);
  tblMaster->setObjectName(QStringLiteral("tblMaster"));
  DefineSheetFields(*tblMaster, kind_);
  tblMaster->CreateDataSet();
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), tblMaster);
  AddPipeline(plMaster_.get());
  AddSheetVariables(nullptr);

  FormCreate();

  LoadCodes();
}

bool TrepResult6Y::PrepareData() {
  if (!qv::widgets::Guarded([&] { crit_.Validate(); })) return false;
  const TStudentSelection sel = crit_.Selection();
  TSheetOptions o;
  o.Sheet = kind_;
  o.SixYears = true;
  crit_.Apply(o);
  o.WorkDate = main_.Session.WorkDate;
  Choose(o);
  // Declared outside the lambda because SheetBuilt() still needs it after the gathering has ended.
  TSheetBuild build;
  const bool ok = GatherReportData(
      [&] {
        build = BuildResultSheet(*Connection(), sel, o, {});
        FillWorkTable(*tblMaster, build.Rows);
      },
      tblMaster);
  return SheetBuilt(ok, build, o.Year);
}

TrepMonR6Y::TrepMonR6Y(TdmMain& main, QWidget* owner) : TrepResult6Y(main, TSheetOptions::Monthly, owner) {
  setObjectName(QStringLiteral("repMonR6Y"));
  setWindowTitle(QStringLiteral("Monthly Result Sheet (6 Years)"));
  cboTestNo = MakeTestBox();
  Finish(cboTestNo, QStringLiteral("Test"));
}

// The box counts from 0 and the tests from 1, so its first entry gives Test 1.
void TrepMonR6Y::Choose(TSheetOptions& o) const { o.Test = cboTestNo->currentIndex() + 1; }
