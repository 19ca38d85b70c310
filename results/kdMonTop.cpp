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

namespace {
QStringList Codes(DbConnection& db, const QString& sql) {
  QStringList out;
  QSqlQuery q = db.Execute(sql);
  while (q.next()) out << q.value(0).toString();
  return out;
}
}  // namespace

TrepTopRank::TrepTopRank(TdmMain& main, TSheetOptions::Kind kind, QWidget* owner)
    : TrepRbRep(owner), main_(main), kind_(kind) {
  SetConnection(main.db);
  const auto check = [this](const char* name, const QString& caption, bool on) {
    auto* c = new QCheckBox(caption, gbCriteria);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    return c;
  };
  chkGrade = check("chkGrade", QStringLiteral("Print not calculate as grade"), false);
  chkCalc = check("chkCalc", QStringLiteral("Re-Calculate"), true);
}

TrepTopRank::~TrepTopRank() = default;

void TrepTopRank::Finish(QWidget* chooser, const QString& caption) {
  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  rngCode = new TCodeRange(QStringLiteral("Student ID"), gbCriteria, 10);
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  rngCode->SetExistsCheck(QStringLiteral("Code"), [this](const QString& code) {
    DbConnection* db = Connection();
    return !db || !db->Connected() || db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code = ?"), {code}).toInt() > 0;
  });
  const auto combo = [this](const char* name, const QStringList& items) {
    auto* c = new QComboBox(gbCriteria);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
  };
  cboStatus = combo("cboStatus", {});
  cboStatus->addItem(QStringLiteral("Current"), QStringLiteral("C"));
  cboStatus->addItem(QStringLiteral("Quit"), QStringLiteral("Q"));
  cboStatus->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  cboRepType = combo("cboRepType", {QStringLiteral("Listing"), QStringLiteral("Form")});
  cboOrderBy = combo("cboOrderBy", {QStringLiteral("Class Rank"), QStringLiteral("Standard Rank")});
  const QDate work = main_.Session.WorkDate.isValid() ? main_.Session.WorkDate : QDate::currentDate();
  spnYear = new QSpinBox(gbCriteria);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1900, 2900);
  spnYear->setValue(work.year());
  spnTop = new QSpinBox(gbCriteria);
  spnTop->setObjectName(QStringLiteral("spnTop"));
  spnTop->setRange(1, 999);
  spnTop->setValue(10);
  int r = 0;
  g->addWidget(new QLabel(caption, gbCriteria), r, 0);
  g->addWidget(chooser, r, 1);
  g->addWidget(new QLabel(QStringLiteral("Type"), gbCriteria), r, 2);
  g->addWidget(cboRepType, r++, 3);
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), r, 0);
  g->addWidget(rngClass, r++, 1, 1, 3);
  g->addWidget(new QLabel(rngCode->Caption(), gbCriteria), r, 0);
  g->addWidget(rngCode, r++, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Status"), gbCriteria), r, 0);
  g->addWidget(cboStatus, r, 1);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), r, 2);
  g->addWidget(spnYear, r++, 3);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), r, 0);
  g->addWidget(cboOrderBy, r, 1);
  g->addWidget(new QLabel(QStringLiteral("Top"), gbCriteria), r, 2);
  g->addWidget(spnTop, r++, 3);
  g->addWidget(chkGrade, r, 1);
  g->addWidget(chkCalc, r, 3);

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
    qv::widgets::Guarded([&] {
      rngClass->SetCodes(Codes(*db, QStringLiteral("SELECT Code FROM Class ORDER BY Code")));
      const QVariantList cls = GetMinMaxKey(*db, QStringLiteral("Class"), QStringLiteral("Code"),
                                            QStringLiteral("Code >= ? AND Code <= ?"), {QStringLiteral("1A"), QStringLiteral("6Z")});
      rngClass->SetRange(cls.value(0).toString(), cls.value(1).toString());
      rngCode->SetCodes(Codes(*db, QStringLiteral("SELECT Code FROM Student WHERE GYear = 0 ORDER BY Code")));
    });
  }
  connect(cboRepType, &QComboBox::currentIndexChanged, this, &TrepTopRank::cboRepTypeChange);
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
  const QString key = windowTitle() + QStringLiteral(" - ") + cboRepType->currentText();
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
        rngClass->Validate();
        rngCode->Validate();
      }))
    return false;
  TStudentSelection sel;
  sel.FromCode = rngCode->From();
  sel.ToCode = rngCode->To();
  sel.FromClass = rngClass->From();
  sel.ToClass = rngClass->To();
  sel.Status = cboStatus->currentData().toString();
  sel.NotGraduated = true;
  TSheetOptions o;
  o.Sheet = kind_;
  o.Year = spnYear->value();
  o.Recalc = chkCalc->isChecked();
  o.GradeForNotCalc = chkGrade->isChecked();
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
  if (!build.MissingStandards.isEmpty())
    ShowInfo(QStringLiteral("No Result Default for Standard ") + build.MissingStandards.join(QStringLiteral(", ")) +
             QStringLiteral(" ! Its students are not printed."));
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
