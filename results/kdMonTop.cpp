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
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

TrepTopRank::TrepTopRank(TdmMain& main, TSheetOptions::Kind kind, QWidget* owner)
    : TrepRbRep(owner), main_(main), kind_(kind) {
  SetConnection(main.db);
  crit_.MakeChecks(gbCriteria);
}

TrepTopRank::~TrepTopRank() = default;

void TrepTopRank::Finish(QWidget* chooser, const QString& caption) {
  QGridLayout* g = CriteriaLayout();
  crit_.MakeRanges(gbCriteria, main_, [this] { return Connection(); });
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  cboOrderBy->addItems({QStringLiteral("Class Rank"), QStringLiteral("Standard Rank")});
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
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("Print_Year"), FieldType::Smallint);

  FormCreate();

  if (DbConnection* db = Connection(); db && db->Connected()) {
    qv::widgets::Guarded([&] { crit_.LoadCodes(*db); });
  }
  connect(crit_.RepType, &QComboBox::currentIndexChanged, this, &TrepTopRank::cboRepTypeChange);
  connect(cboOrderBy, &QComboBox::currentIndexChanged, this, &TrepTopRank::refilter);
  connect(spnTop, &QSpinBox::valueChanged, this, &TrepTopRank::refilter);
  cboRepTypeChange();
}

void TrepTopRank::applyFilter() {
  ApplyTopFilter(
      *tblMaster, [this] { return spnTop->value(); },
      [this] { return cboOrderBy->currentIndex() == 1 ? TTopOrder::StandardRank : TTopOrder::ClassRank; });
}

void TrepTopRank::refilter() {
  if (tblMaster->Filtered()) qv::widgets::Guarded([this] { applyFilter(); });
}

void TrepTopRank::cboRepTypeChange() {
  const QString key = windowTitle() + QStringLiteral(" - ") + crit_.RepType->currentText();
  SetReportID(key);
  DbConnection* db = Connection();
  if (!db || !db->Connected()) return;
  // The type's factory layout, unless the user chose one of the school's own.
  const QString factory = u'*' + key;
  if (ppReport.TemplateName != factory && (ppReport.TemplateName.isEmpty() || ppReport.TemplateName.startsWith(u'*')))
    SelectReportFormat(factory, false);
}

bool TrepTopRank::PrepareData() {
  if (!qv::widgets::Guarded([&] {
        crit_.Validate();
      }))
    return false;
  const TStudentSelection sel = crit_.Selection();
  TSheetOptions o;
  o.Sheet = kind_;
  crit_.Apply(o);
  Choose(o);
  TSheetBuild build;
  const bool ok = GatherReportData(
      [&] {
        tblMaster->SetFiltered(false);
        tblMaster->SetIndexFieldNames({});
        build = BuildTopRanking(*Connection(), sel, o);
        FillWorkTable(*tblMaster, build.Rows);
        applyFilter();
      },
      tblMaster);
  ShowMissingResultDefaults(build.MissingStandards);
  if (!ok) return false;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), cboOrderBy->currentText());
  SetReportVariable(QStringLiteral("Company_State"), SysMem ? SysMem->CompanyInfo.State : QString());
  SetReportVariable(QStringLiteral("Print_Year"), o.Year);
  return true;
}

void TrepTopRank::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}

TrepMonTop::TrepMonTop(TdmMain& main, QWidget* owner) : TrepTopRank(main, TSheetOptions::Monthly, owner) {
  setObjectName(QStringLiteral("repMonTop"));
  setWindowTitle(QStringLiteral("Top Ranking (Monthly)"));
  cboTestNo = new QComboBox(gbCriteria);
  cboTestNo->setObjectName(QStringLiteral("cboTestNo"));
  for (int n = 1; n <= 6; ++n) cboTestNo->addItem(QString::number(n));
  Finish(cboTestNo, QStringLiteral("Test"));
}

void TrepMonTop::Choose(TSheetOptions& o) const { o.Test = cboTestNo->currentIndex() + 1; }
