#include "kdSemRByNYC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QSpinBox>

#include "framework/CodeRange.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"

TrepSemRByNYC::TrepSemRByNYC(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main) {
  setObjectName(QStringLiteral("repSemRByNYC"));
  setWindowTitle(QStringLiteral("Semester Result Sheet (Next Year Class)"));
  SetConnection(main.db);
  crit_.MakeChecks(gbCriteria);
  crit_.Grade->setChecked(true);
  chkSumStd = new QCheckBox(QStringLiteral("Summary by standard"), gbCriteria);
  chkSumStd->setObjectName(QStringLiteral("chkSumStd"));
  cboPeriod = new QComboBox(gbCriteria);
  cboPeriod->setObjectName(QStringLiteral("cboPeriod"));
  cboPeriod->addItems({QStringLiteral("Semester 1"), QStringLiteral("Semester 2"), QStringLiteral("Yearly")});
  crit_.MakeRanges(gbCriteria, main_, [this] { return Connection(); });
  crit_.DropUnused(false, true);
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  cboOrderBy->addItems({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("P->L; Student Name"),
                        QStringLiteral("Class Rank"), QStringLiteral("Standard Rank")});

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
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("Print_Year"), FieldType::Smallint);

  FormCreate();

  if (DbConnection* db = Connection(); db && db->Connected()) {
    qv::widgets::Guarded([&] { crit_.LoadCodes(*db); });
  }
  connect(crit_.RepType, &QComboBox::currentIndexChanged, this, &TrepSemRByNYC::cboRepTypeChange);
  cboRepTypeChange();
}

TrepSemRByNYC::~TrepSemRByNYC() = default;

void TrepSemRByNYC::cboRepTypeChange() {
  const QString key = windowTitle() + QStringLiteral(" - ") + crit_.RepType->currentText();
  SetReportID(key);
  DbConnection* db = Connection();
  if (!db || !db->Connected()) return;
  // The type's factory layout, unless the user chose one of the school's own.
  const QString factory = u'*' + key;
  if (ppReport.TemplateName != factory && (ppReport.TemplateName.isEmpty() || ppReport.TemplateName.startsWith(u'*')))
    SelectReportFormat(factory, false);
}

void TrepSemRByNYC::applyOrder() {
  tblMaster->SetIndexFieldNames(NextYearClassOrderFields(cboOrderBy->currentIndex()));
  // The last printed student of each next year's class, where its summary prints.
  QHash<QString, int> last;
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
  sel.ByNewClass = true;
  TSheetOptions o;
  o.Sheet = TSheetOptions::PeriodSheet;
  o.ByNewClass = true;
  crit_.Apply(o);
  o.Period = cboPeriod->currentIndex() + 1;
  o.SummaryByStandard = chkSumStd->isChecked();
  TSheetBuild build;
  const bool ok = GatherReportData(
      [&] {
        tblMaster->SetIndexFieldNames({});
        build = BuildResultSheet(*Connection(), sel, o, {});
        WriteBackGrades(*Connection(), build.GradeWrites);
        FillWorkTable(*tblMaster, build.Rows);
        FillWorkTable(*tblSummary, build.Summary);
        tblSummary->SetIndexFieldNames(QStringLiteral("CLASS"));
        applyOrder();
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

void TrepSemRByNYC::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
