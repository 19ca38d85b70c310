#include "kdParLs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "framework/Dialogs.h"
#include "framework/LookDlg.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/WaitDlg.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/report/DatasetPipeline.h"

namespace {
// The children pipeline: SEX prints "L" for "M" and "P" otherwise.
class ChildPipeline : public qv::report::DatasetPipeline {
 public:
  using DatasetPipeline::DatasetPipeline;
  QVariant value(int column) const override {
    const QVariant v = DatasetPipeline::value(column);
    if (fieldNames().value(column).compare(QLatin1String("SEX"), Qt::CaseInsensitive) == 0)
      return v.toString().trimmed() == u"M" ? QStringLiteral("L") : QStringLiteral("P");
    return v;
  }
};

const char* const kWorkFields[] = {"REFNO",   "ICNO",     "NAME",     "CNAME",    "RELATION", "NATION",   "NACERT",
                                   "OLDIC",   "OCCUP",    "OCCUPLD",  "INCOME",   "ADDR1",    "ADDR2",    "ADDR3",
                                   "POSCOD",  "DISTRICT", "STATE",    "HTEL",     "OTEL",     "HPHONE",   "EPNAME",
                                   "EPADDR1", "EPADDR2",  "EPADDR3",  "EPPOSCOD", "EPDISTRICT", "EPSTATE", "INCTAXNO"};
}  // namespace

QString TrepPrtLs::DetailDesignSQL() {
  return QStringLiteral("SELECT Code, Name, CName, Sex, Class, SeqNo FROM Student WHERE (FIcNo=:IcNo) or (MIcNo=:IcNo) "
                        "or (GIcNo=:IcNo) ORDER BY Class, SeqNo");
}

TrepPrtLs::TrepPrtLs(QWidget* owner) : TrepRbRep(owner) {
  setObjectName(QStringLiteral("repPrtLs"));
  setWindowTitle(QStringLiteral("Parent Report"));
  QGridLayout* g = CriteriaLayout();
  auto combo = [this](const char* name, bool editable) {
    auto* c = new QComboBox(gbCriteria);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    return c;
  };
  cboFromCode = combo("cboFromCode", true);
  cboToCode = combo("cboToCode", true);
  cboOrderBy = combo("cboOrderBy", false);
  cboOrderBy->addItems({QStringLiteral("I/C No."), QStringLiteral("Name")});
  cboRepType = combo("cboRepType", false);
  cboRepType->addItem(QStringLiteral("Listing"), QStringLiteral("PrtList"));
  cboRepType->addItem(QStringLiteral("Card"), QStringLiteral("PrtCard"));
  cboRepType->addItem(QStringLiteral("Master List"), QStringLiteral("PrtMastLs"));
  cboRepType->addItem(QStringLiteral("Family Info (Current)"), QStringLiteral("PrtFInfo"));
  chkMulti = new QCheckBox(QStringLiteral("Multi Selection"), gbCriteria);
  chkMulti->setObjectName(QStringLiteral("chkMulti"));
  chkChildren = new QCheckBox(QStringLiteral("Print children details"), gbCriteria);
  chkChildren->setObjectName(QStringLiteral("chkChildren"));
  chkChildren->setVisible(false);
  dtpPrintDate = new QDateEdit(QDate::currentDate(), gbCriteria);
  dtpPrintDate->setObjectName(QStringLiteral("dtpPrintDate"));
  dtpPrintDate->setVisible(false);
  auto* btnPick = new QPushButton(QStringLiteral("..."), gbCriteria);
  btnPick->setObjectName(QStringLiteral("btnPick"));
  btnPick->setMaximumWidth(30);
  g->addWidget(new QLabel(QStringLiteral("Parent I/C"), gbCriteria), 0, 0);
  g->addWidget(cboFromCode, 0, 1);
  g->addWidget(btnPick, 0, 2);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), 0, 3);
  g->addWidget(cboToCode, 0, 4);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), 1, 0);
  g->addWidget(cboOrderBy, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Report Type"), gbCriteria), 1, 3);
  g->addWidget(cboRepType, 1, 4);
  g->addWidget(chkMulti, 2, 1);
  connect(btnPick, &QPushButton::clicked, this, &TrepPrtLs::cboFromCodeDropDown);
  connect(chkMulti, &QCheckBox::clicked, this, &TrepPrtLs::chkMultiClick);
  connect(cboRepType, &QComboBox::currentIndexChanged, this, &TrepPrtLs::cboRepTypeChange);
  for (QComboBox* c : {cboFromCode, cboToCode})
    connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, c] { CheckCode(c); });

  sqlMaster = new SqlQuery(this);
  sqlMaster->Name = QStringLiteral("sqlMaster");
  sqlMaster->SetConnection(Connection());
  sqlMaster->SetSQL(QStringLiteral("SELECT * FROM Parent p WHERE IcNo BETWEEN :sFromCode AND :sToCode"));
  designSQL_ = sqlMaster->SQL();
  sqlDetail = new SqlQuery(this);
  sqlDetail->Name = QStringLiteral("sqlDetail");
  sqlDetail->SetConnection(Connection());
  sqlDetail->SetSQL(DetailDesignSQL());
  tblWork = new MemDataset(this);
  tblWork->Name = QStringLiteral("tblWork");
  for (const char* f : kWorkFields)
    tblWork->AddField(QLatin1String(f), qstrcmp(f, "INCOME") == 0 ? FieldType::Float : FieldType::String,
                      qstrcmp(f, "INCOME") == 0 ? 0 : 70);
  tblWork->AddField(QStringLiteral("PHOTO"), FieldType::String, 255);
  tblWork->CreateDataSet();
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), tblWork);
  plDetail_ = std::make_unique<ChildPipeline>(QStringLiteral("plDetail"), sqlDetail);
  const int icCol = tblWork->FieldByName(QStringLiteral("ICNO")).Index();
  plMaster_->onTraversal = [this, icCol](qv::report::ReportPipeline& p) { OpenChildren(p.value(icCol).toString()); };
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("Print_Date"), FieldType::Date);

  if (dmMain && dmMain->db == Connection() && Connection() && Connection()->Connected()) {
    try {
      dmMain->OpenOrRefresh({dmMain->tblState, dmMain->sqlParent});
    } catch (const std::exception&) {
    }
  }
  FormCreate();
  cboRepTypeChange();

  if (DbConnection* db = Connection(); db && db->Connected()) {
    try {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT IcNo FROM Parent ORDER BY IcNo"));
      QStringList codes;
      while (q.next()) codes << q.value(0).toString();
      cboFromCode->addItems(codes);
      cboToCode->addItems(codes);
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Parent"), QStringLiteral("IcNo"), QString());
      cboFromCode->setEditText(mm.value(0).toString());
      cboToCode->setEditText(mm.value(1).toString());
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()));
    }
  }
}

TrepPrtLs::~TrepPrtLs() = default;

bool TrepPrtLs::CheckCode(QComboBox* cbo) {
  const QString text = cbo->currentText().trimmed();
  if (text.isEmpty() || chkMulti->isChecked() || !Connection() || !Connection()->Connected()) return true;
  if (Connection()->Scalar(QStringLiteral("SELECT COUNT(*) FROM Parent WHERE IcNo = ?"), {text}).toInt() > 0) return true;
  ShowError(QStringLiteral("I/C No. ") + text + QStringLiteral(" Not Found !"));
  cbo->setFocus();
  return false;
}

void TrepPrtLs::cboRepTypeChange() {
  const QString key = QStringLiteral("Parent ") + cboRepType->currentText();
  SetReportID(key);
  // Without a layout of the user's own for this type, the type's factory layout.
  const QString factory = QStringLiteral("*") + key;
  if (!btnSetup->isHidden() && Connection() && Connection()->Connected() && ppReport.TemplateName != key &&
      ppReport.TemplateName != factory &&
      (ppReport.TemplateName.isEmpty() || ppReport.TemplateName.startsWith(QStringLiteral("*Parent "))))
    SelectReportFormat(factory, false);
}

void TrepPrtLs::chkMultiClick() {
  MultiSelection.clear();
  if (chkMulti->isChecked()) {
    cboFromCode->setEditText(QString());
    cboToCode->setEditText(QString());
    cboToCode->setEnabled(false);
    cboFromCode->setFocus();
  } else {
    cboToCode->setEnabled(true);
    if (DbConnection* db = Connection(); db && db->Connected()) {
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Parent"), QStringLiteral("IcNo"), QString());
      cboFromCode->setEditText(mm.value(0).toString());
      cboToCode->setEditText(mm.value(1).toString());
    }
  }
}

void TrepPrtLs::cboFromCodeDropDown() {
  if (!Connection() || !Connection()->Connected()) return;
  SqlQuery q;
  q.SetConnection(Connection());
  q.SetSQL(QStringLiteral("SELECT IcNo, Name FROM Parent ORDER BY IcNo"));
  q.Open();
  TLookupDialogOptions opts;
  opts.Selected = {QStringLiteral("ICNO\t20\tIC#"), QStringLiteral("NAME\t40\tName")};
  opts.Caption = QStringLiteral("Parent I/C");
  opts.MultiSelect = chkMulti->isChecked();
  QVariantList values;
  QStringList names;
  QList<QVariantList> picked;
  if (!ShowLookupDialog(&q, opts, values, names, &picked)) return;
  if (chkMulti->isChecked()) {
    MultiSelection.clear();
    for (const QVariantList& row : picked) MultiSelection << row.value(0).toString();
    QStringList quoted;
    for (const QString& ic : MultiSelection) quoted << QuotedSQL(ic);
    cboFromCode->setEditText(quoted.join(QLatin1Char(',')));
  } else {
    cboFromCode->setEditText(values.value(0).toString());
  }
}

QString TrepPrtLs::MasterSQL() const {
  QString sql;
  const QString type = cboRepType->currentData().toString();
  if (chkMulti->isChecked()) {
    QStringList marks;
    for (int i = 0; i < MultiSelection.size(); ++i) marks << QStringLiteral(":ic%1").arg(i);
    sql = QStringLiteral("SELECT * FROM Parent p WHERE IcNo IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
  } else if (type == u"PrtFInfo") {
    sql = QStringLiteral("SELECT DISTINCT p.IcNo IC, p.* FROM Parent p LEFT JOIN Student s on s.GIcNo=p.IcNo "
                         "WHERE p.IcNo BETWEEN :sFromCode AND :sToCode AND s.QDate is Null");
  } else if (type == u"PrtCard") {
    sql = designSQL_ + QStringLiteral(" AND p.RefNo<>''");
  } else {
    sql = designSQL_;
  }
  sql += cboOrderBy->currentIndex() == 1 ? QStringLiteral(" Order by p.Name") : QStringLiteral(" Order by p.IcNo");
  return sql;
}

QString TrepPrtLs::DetailSQL() const {
  if (!chkMulti->isChecked() && cboRepType->currentData().toString() == u"PrtFInfo")
    return QStringLiteral("SELECT Code, Name, CName, Sex, Class, SeqNo FROM Student WHERE GIcNo=:IcNo AND QDate is Null "
                          "ORDER BY Class, SeqNo");
  return DetailDesignSQL();
}

void TrepPrtLs::OpenChildren(const QString& icNo) {
  sqlDetail->Close();
  sqlDetail->SetSQL(DetailSQL());
  sqlDetail->SetParam(QStringLiteral("IcNo"), icNo);
  sqlDetail->Open();
}

bool TrepPrtLs::OpenMaster() {
  const QString from = cboFromCode->currentText().trimmed();
  const QString to = cboToCode->currentText().trimmed();
  if (chkMulti->isChecked()) {
    if (MultiSelection.isEmpty()) {
      ShowError(QStringLiteral("No Record to print !!!"));
      return false;
    }
  } else if (!CheckRange(from, to, QStringLiteral("Parent ID"))) {
    return false;
  }
  return GatherReportData(
      [&] {
        sqlMaster->Close();
        sqlMaster->SetConnection(Connection());
        sqlMaster->ClearParams();
        sqlMaster->SetSQL(MasterSQL());
        if (chkMulti->isChecked()) {
          for (int i = 0; i < MultiSelection.size(); ++i) sqlMaster->SetParam(QStringLiteral("ic%1").arg(i), MultiSelection[i]);
        } else {
          sqlMaster->SetParam(QStringLiteral("sFromCode"), from);
          sqlMaster->SetParam(QStringLiteral("sToCode"), to);
        }
        sqlMaster->Open();
        sqlDetail->SetConnection(Connection());
        sqlDetail->SetSQL(DetailSQL());
      },
      sqlMaster);
}

void TrepPrtLs::BuildReportData() {
  tblWork->EmptyDataSet();
  QHash<QString, QString> states;
  if (DbConnection* db = Connection(); db && db->Connected()) {
    QSqlQuery q = db->Execute(QStringLiteral("SELECT Code, Description FROM State"));
    while (q.next()) states.insert(q.value(0).toString().trimmed(), q.value(1).toString());
  }
  for (sqlMaster->First(); !sqlMaster->Eof(); sqlMaster->Next()) {
    QVariantList row;
    for (const char* f : kWorkFields) {
      const QString name = QLatin1String(f);
      QVariant v = sqlMaster->FieldValue(name);
      if (name == u"STATE" || name == u"EPSTATE") v = states.value(v.toString().trimmed());
      row << v;
    }
    QString photo;
    if (SysMem) {
      photo = QDir(SysMem->DataPath).filePath(QStringLiteral("Image/") +
                                              CodeToFileName(sqlMaster->FieldValue(QStringLiteral("ICNO")).toString()) +
                                              QStringLiteral(".jpg"));
      if (!QFile::exists(photo)) photo.clear();
    }
    row << photo;
    tblWork->AppendRecord(row);
  }
  tblWork->First();
  // The children query open on the first parent, so the layouts see its columns.
  OpenChildren(tblWork->IsEmpty() ? QString() : tblWork->FieldByName(QStringLiteral("ICNO")).AsString());
}

void TrepPrtLs::btnPrintClick(QAbstractButton* sender) {
  if (!OpenMaster()) return;
  BuildReportData();
  const QString type = cboRepType->currentText();
  SetReportVariable(QStringLiteral("Rep_Title"), QStringLiteral("Parent ") + type);
  SetReportVariable(QStringLiteral("Rep_Order"), cboOrderBy->currentText());
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Parent: From ") + cboFromCode->currentText() +
                                                     QStringLiteral(" To ") + cboToCode->currentText());
  QString state;
  if (SysMem) state = SysMem->CompanyInfo.State;
  SetReportVariable(QStringLiteral("Company_State"), state);
  SetReportVariable(QStringLiteral("Print_Date"), dtpPrintDate->date());
  TrepRbRep::btnPrintClick(sender);
}
