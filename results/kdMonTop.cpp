/*
 * Prints the best students of each class or standard: the rows for the whole selection are built
 * into a work table, and a filter then limits what is shown. The derived constructor sets its
 * names, makes its chooser and calls Finish(), which creates the controls, the table and its
 * pipeline. PrepareData() fills the table and puts the filter on last. After that, a change of the
 * "Top" number or of the order only filters the same rows again, without a new build.
 */
#include "kdMonTop.h"

#include <QCheckBox>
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
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

TrepTopRank::TrepTopRank(TdmMain& main, TSheetOptions::Kind kind, QWidget* owner)
    : TrepSheetRep(main, kind, owner) {}

TrepTopRank::~TrepTopRank() = default;

void TrepTopRank::Finish(QWidget* chooser, const QString& caption) {
  QGridLayout* g = CriteriaLayout();
  crit_.MakeRanges(gbCriteria, main_, [this] { return Connection(); });
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  cboOrderBy->addItems({QStringLiteral("Class Rank"), QStringLiteral("Standard Rank")});
  qv::widgets::SetFixedItems(cboOrderBy);
  spnTop = new QSpinBox(gbCriteria);
  spnTop->setObjectName(QStringLiteral("spnTop"));
  spnTop->setRange(1, 999);
  spnTop->setValue(10);
  int r = 0;
  g->addWidget(new QLabel(caption, gbCriteria), r, 0);
  g->addWidget(chooser, r, 1);
  g->addWidget(new QLabel(QStringLiteral("Type"), gbCriteria), r, 2);
  g->addWidget(crit_.RepType, r++, 3);
  g->addWidget(new QLabel(crit_.Class->Caption(), gbCriteria), r, 0);
  g->addWidget(crit_.Class, r++, 1, 1, 3);
  g->addWidget(new QLabel(crit_.Code->Caption(), gbCriteria), r, 0);
  g->addWidget(crit_.Code, r++, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Status"), gbCriteria), r, 0);
  g->addWidget(crit_.Status, r, 1);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), r, 2);
  g->addWidget(crit_.Year, r++, 3);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), r, 0);
  g->addWidget(cboOrderBy, r, 1);
  g->addWidget(new QLabel(QStringLiteral("Top"), gbCriteria), r, 2);
  g->addWidget(spnTop, r++, 3);
  g->addWidget(crit_.Grade, r, 1);
  g->addWidget(crit_.Calc, r, 3);

  tblMaster = new MemDataset(this);
  tblMaster->setObjectName(QStringLiteral("tblMaster"));
  DefineSheetFields(*tblMaster, kind_);
  tblMaster->CreateDataSet();
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), tblMaster);
  AddPipeline(plMaster_.get());
  AddSheetVariables(cboOrderBy);

  FormCreate();

  LoadCodes();
  // Connected after the set-up, so the handlers don't run for the values set above; the direct
  // call at the end selects the first layout.
  connect(crit_.RepType, &QComboBox::currentIndexChanged, this, &TrepTopRank::cboRepTypeChange);
  connect(cboOrderBy, &QComboBox::currentIndexChanged, this, &TrepTopRank::refilter);
  connect(spnTop, &QSpinBox::valueChanged, this, &TrepTopRank::refilter);
  cboRepTypeChange();
}

// Hands over the number and the order as callbacks, so they read the controls at the time they are
// called. Index 1 is Standard Rank; any other index counts as Class Rank.
void TrepTopRank::applyFilter() {
  ApplyTopFilter(
      *tblMaster, [this] { return spnTop->value(); },
      [this] { return cboOrderBy->currentIndex() == 1 ? TTopOrder::StandardRank : TTopOrder::ClassRank; });
}

void TrepTopRank::refilter() {
  // Without a filter no rows have been prepared yet, so a change in the controls has nothing to
  // show again.
  if (tblMaster->Filtered()) qv::widgets::Guarded([this] { applyFilter(); });
}

void TrepTopRank::cboRepTypeChange() { SelectTypeLayout(windowTitle() + QStringLiteral(" - ") + qv::widgets::CurrentDesignText(crit_.RepType)); }

bool TrepTopRank::PrepareData() {
  if (!qv::widgets::Guarded([&] {
        crit_.Validate();
      }))
    return false;
  const TStudentSelection sel = crit_.Selection();
  TSheetOptions o;
  o.Sheet = kind_;
  crit_.Apply(o);
  o.WorkDate = main_.Session.WorkDate;
  Choose(o);
  TSheetBuild build;
  const bool ok = GatherReportData(
      [&] {
        // The filter and order of an earlier printing are taken off before the table is filled
        // again; applyFilter() sets the new filter once the rows are in.
        tblMaster->SetFiltered(false);
        tblMaster->SetIndexFieldNames({});
        build = BuildTopRanking(*Connection(), sel, o);
        FillWorkTable(*tblMaster, build.Rows);
        applyFilter();
      },
      tblMaster);
  return SheetBuilt(ok, build, o.Year);
}

TrepMonTop::TrepMonTop(TdmMain& main, QWidget* owner) : TrepTopRank(main, TSheetOptions::Monthly, owner) {
  setObjectName(QStringLiteral("repMonTop"));
  // Must come before Finish(), which ends in cboRepTypeChange() and builds the layout key from
  // this title.
  setWindowTitle(QStringLiteral("Top Ranking (Monthly)"));
  cboTestNo = MakeTestBox();
  Finish(cboTestNo, QStringLiteral("Test"));
}

// Box index 0 is Test 1, index 1 is Test 2, and so on.
void TrepMonTop::Choose(TSheetOptions& o) const { o.Test = cboTestNo->currentIndex() + 1; }
