#include "kdMonResult.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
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

TrepResultSheet::TrepResultSheet(TdmMain& main, TSheetOptions::Kind kind, QWidget* owner)
    : TrepRbRep(owner), main_(main), kind_(kind) {
  SetConnection(main.db);
  const auto check = [this](const char* name, const QString& caption, bool on) {
    auto* c = new QCheckBox(caption, gbCriteria);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    return c;
  };
  chkGrade = check("chkGrade", QStringLiteral("Print not calculate as grade"), false);
  chkSumStd = check("chkSumStd", QStringLiteral("Summary by standard"), false);
  chkCalc = check("chkCalc", QStringLiteral("Re-Calculate"), true);
}

TrepResultSheet::~TrepResultSheet() = default;

void TrepResultSheet::Finish(QWidget* chooser, const QString& caption) {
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
  cboOrderBy = combo("cboOrderBy", {QStringLiteral("Seq No."), QStringLiteral("Class Rank"), QStringLiteral("Standard Rank"),
                                    QStringLiteral("Standard GPI"), QStringLiteral("Result Grade")});
  const QDate work = main_.Session.WorkDate.isValid() ? main_.Session.WorkDate : QDate::currentDate();
  spnYear = new QSpinBox(gbCriteria);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1900, 2900);
  spnYear->setValue(work.year());
  edtOrder = new QLineEdit(gbCriteria);
  edtOrder->setObjectName(QStringLiteral("edtOrder"));
  edtOrder->setPlaceholderText(QStringLiteral("(Class;SeqNo)"));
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
  g->addWidget(edtOrder, r++, 2, 1, 2);
  g->addWidget(chkGrade, r, 1);
  g->addWidget(chkSumStd, r, 2);
  g->addWidget(chkCalc, r, 3);

  tblMaster = new MemDataset(this);
  tblMaster->setObjectName(QStringLiteral("tblMaster"));
  DefineSheetFields(*tblMaster, kind_);
  tblMaster->CreateDataSet();
  tblSummary = new MemDataset(this);
  tblSummary->setObjectName(QStringLiteral("tblSummary"));
  DefineSheetSummaryFields(*tblSummary);
  tblSummary->CreateDataSet();
  using qv::report::DatasetPipeline;
  plMaster_ = std::make_unique<DatasetPipeline>(QStringLiteral("plMaster"), tblMaster);
  plSummary_ = std::make_unique<DatasetPipeline>(QStringLiteral("plSummary"), tblSummary);
  plSumStd_ = std::make_unique<DatasetPipeline>(QStringLiteral("plSumStd"), tblSummary);
  AddPipeline(plMaster_.get());
  AddPipeline(plSummary_.get());
  AddPipeline(plSumStd_.get());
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
  connect(cboRepType, &QComboBox::currentIndexChanged, this, &TrepResultSheet::cboRepTypeChange);
  connect(cboOrderBy, &QComboBox::currentIndexChanged, this, &TrepResultSheet::cboOrderByChange);
  cboRepTypeChange();
}

void TrepResultSheet::cboRepTypeChange() {
  const QString key = windowTitle() + QStringLiteral(" - ") + cboRepType->currentText();
  SetReportID(objectName() + u'-' + cboRepType->currentText());
  DbConnection* db = Connection();
  if (!db || !db->Connected()) return;
  // The type's factory layout, unless the user chose one of the school's own.
  const QString factory = u'*' + key;
  if (ppReport.TemplateName != factory && (ppReport.TemplateName.isEmpty() || ppReport.TemplateName.startsWith(u'*')))
    SelectReportFormat(factory, false);
}

void TrepResultSheet::cboOrderByChange() { chkSumStd->setChecked(cboOrderBy->currentIndex() >= 2); }

void TrepResultSheet::applyOrder() {
  const QString typed = edtOrder->text().trimmed();
  if (!typed.isEmpty()) {
    tblMaster->SetIndexFieldNames(CheckedSheetOrder(typed, tblMaster->FieldNames()));
  } else if (const QString fields = SheetOrderFields(cboOrderBy->currentIndex()); !fields.isEmpty()) {
    tblMaster->SetIndexFieldNames(fields);
  } else {
    tblMaster->SetIndexName(QStringLiteral("ResultGrade"));
  }
  // The last student of each class and standard in this order, where the summaries print.
  QList<QPair<QString, QString>> keys;
  for (tblMaster->First(); !tblMaster->Eof(); tblMaster->Next())
    keys.append({tblMaster->FieldByName(QStringLiteral("CLASS")).AsString(), tblMaster->FieldByName(QStringLiteral("Std")).AsString()});
  int i = 0;
  for (tblMaster->First(); !tblMaster->Eof(); tblMaster->Next(), ++i) {
    const bool last = i + 1 >= keys.size();
    tblMaster->Edit();
    tblMaster->FieldByName(QStringLiteral("ClsEnd")).SetValue(last || keys[i + 1].first != keys[i].first ? 1 : 0);
    tblMaster->FieldByName(QStringLiteral("StdEnd")).SetValue(last || keys[i + 1].second != keys[i].second ? 1 : 0);
    tblMaster->Post();
  }
  tblMaster->First();
}

bool TrepResultSheet::PrepareData() {
  if (!qv::widgets::Guarded([&] {
        rngClass->Validate();
        rngCode->Validate();
        if (const QString typed = edtOrder->text().trimmed(); !typed.isEmpty()) CheckedSheetOrder(typed, tblMaster->FieldNames());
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
  o.SummaryByStandard = chkSumStd->isChecked();
  Choose(o);
  TSheetBuild build;
  const bool ok = GatherReportData(
      [&] {
        tblMaster->SetIndexFieldNames({});
        build = BuildResultSheet(*Connection(), sel, o, main_.Session.DataPath);
        WriteBackGrades(*Connection(), build.GradeWrites);
        FillWorkTable(*tblMaster, build.Rows);
        FillWorkTable(*tblSummary, build.Summary);
        tblSummary->SetIndexFieldNames(QStringLiteral("Std;CLASS"));
        applyOrder();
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

void TrepResultSheet::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}

TrepMonResult::TrepMonResult(TdmMain& main, QWidget* owner) : TrepResultSheet(main, TSheetOptions::Monthly, owner) {
  setObjectName(QStringLiteral("repMonResult"));
  setWindowTitle(QStringLiteral("Monthly Result Sheet"));
  cboTestNo = new QComboBox(gbCriteria);
  cboTestNo->setObjectName(QStringLiteral("cboTestNo"));
  for (int n = 1; n <= 6; ++n) cboTestNo->addItem(QString::number(n));
  Finish(cboTestNo, QStringLiteral("Test"));
}

void TrepMonResult::Choose(TSheetOptions& o) const { o.Test = cboTestNo->currentIndex() + 1; }
