#include "kdTchLs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>
#include <QSqlQuery>

#include "framework/Dialogs.h"
#include "framework/SqlFuc.h"
#include "framework/WaitDlg.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/report/DatasetPipeline.h"
#include "records/kdTchDm.h"

namespace {
// Copied as they stand.
const char* kCopied[] = {"CODE",     "NAME",      "CNAME",   "ICNO",  "NATION", "BDATE", "ADDR1",
                         "ADDR2",    "ADDR3",     "POSCOD",  "DISTRICT", "TEL", "REGDATE", "QDATE",
                         "QREM",     "JOB",       "EDUCATION", "REMARK", "TCHTYPE", "GID", "POSTITLE",
                         "SESSION",  "BCENRLNO"};
const char* kJobKinds[] = {"TSCJOB", "TCCJOB", "HEMJOB"};
// The type list's items and the letters they select.
const char* kTypes[][2] = {{"Guru Besar", "G"}, {"Teacher", "T"}, {"Staff", "S"}, {"JuruTeknik", "J"}, {"Guard", "D"}};

QComboBox* CodeCombo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  return c;
}

QVariant Describe(Dataset* table, const QVariant& code, const char* result) {
  if (!table || !table->Active() || code.toString().isEmpty()) return {};
  return table->Lookup(QStringLiteral("Code"), code, QString::fromLatin1(result));
}
}  // namespace

TrepTchLs::TrepTchLs(QWidget* owner) : TrepRbRep(owner) {
  setObjectName(QStringLiteral("repTchLs"));
  setWindowTitle(QStringLiteral("Teacher Listing"));
  if (dmMain)
    dmMain->OpenOrRefresh({dmMain->tblRace, dmMain->tblReligion, dmMain->tblState, dmMain->tblTchSess,
                           dmMain->tblTchPos, dmMain->tblTscJob, dmMain->tblTccJob, dmMain->tblHemJob,
                           dmMain->sqlTch});

  QGridLayout* g = CriteriaLayout();
  cboFromCode = CodeCombo(gbCriteria, "cboFromCode");
  cboToCode = CodeCombo(gbCriteria, "cboToCode");
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->addItems({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Position")});
  chkCheckDate = new QCheckBox(QStringLiteral("Check Date"), gbCriteria);
  dtpFrom = new QDateEdit(gbCriteria);
  dtpTo = new QDateEdit(gbCriteria);
  for (QDateEdit* d : {dtpFrom, dtpTo}) {
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setEnabled(false);
  }
  cboStatus = new QComboBox(gbCriteria);
  cboStatus->addItem(QStringLiteral("Current"), QStringLiteral("C"));
  cboStatus->addItem(QStringLiteral("Quit"), QStringLiteral("Q"));
  cboStatus->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  cboSession = new QComboBox(gbCriteria);
  cboSession->addItem(QStringLiteral("ALL"), QStringLiteral("ALL"));
  chkMulti = new QCheckBox(QStringLiteral("Multi Selection"), gbCriteria);
  lstType = new QListWidget(gbCriteria);
  for (const auto& t : kTypes) {
    auto* it = new QListWidgetItem(QString::fromLatin1(t[0]), lstType);
    it->setData(Qt::UserRole, QString::fromLatin1(t[1]));
    it->setCheckState(lstType->count() == 1 ? Qt::Checked : Qt::Unchecked);
  }
  lstMulti = new QListWidget(gbCriteria);
  lstMulti->setSelectionMode(QAbstractItemView::MultiSelection);
  lstMulti->setEnabled(false);

  g->addWidget(new QLabel(QStringLiteral("Teacher ID"), gbCriteria), 0, 0);
  g->addWidget(cboFromCode, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), 0, 2);
  g->addWidget(cboToCode, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), 1, 0);
  g->addWidget(cboOrderBy, 1, 1);
  g->addWidget(chkCheckDate, 2, 0);
  g->addWidget(new QLabel(QStringLiteral("Starting Date"), gbCriteria), 2, 1);
  g->addWidget(dtpFrom, 2, 2);
  g->addWidget(dtpTo, 2, 3);
  g->addWidget(new QLabel(QStringLiteral("Status"), gbCriteria), 3, 0);
  g->addWidget(cboStatus, 3, 1);
  g->addWidget(new QLabel(QStringLiteral("Session"), gbCriteria), 3, 2);
  g->addWidget(cboSession, 3, 3);
  g->addWidget(chkMulti, 4, 0);
  g->addWidget(lstType, 5, 0, 1, 2);
  g->addWidget(lstMulti, 5, 2, 1, 2);
  connect(chkCheckDate, &QCheckBox::clicked, this, [this] { chkCheckDateClick(); });
  connect(chkMulti, &QCheckBox::clicked, this, [this] { chkMultiClick(); });

  sqlMaster = new SqlQuery(this);
  sqlMaster->Name = QStringLiteral("sqlMaster");
  sqlMaster->SetConnection(Connection());
  sqlMaster->SetSQL(QStringLiteral("SELECT * FROM Teacher WHERE Code BETWEEN :sFromCode AND :sToCode"));
  designSQL_ = sqlMaster->SQL();

  tblMaster = new MemDataset(this);
  tblMaster->Name = QStringLiteral("tblMaster");
  for (const char* f : kCopied) {
    const QString n = QString::fromLatin1(f);
    FieldType t = FieldType::String;
    int size = 70;
    if (n == QLatin1String("BDATE") || n == QLatin1String("REGDATE") || n == QLatin1String("QDATE")) t = FieldType::Date, size = 0;
    else if (n == QLatin1String("REMARK")) t = FieldType::Memo, size = 0;
    else if (n == QLatin1String("BCENRLNO")) t = FieldType::Integer, size = 0;
    tblMaster->AddField(n, t, size);
  }
  for (const char* f : {"STATE", "RACE", "RELIGION"}) tblMaster->AddField(QString::fromLatin1(f), FieldType::String, 35);
  tblMaster->AddField(QStringLiteral("SEX"), FieldType::String, 1);
  tblMaster->AddField(QStringLiteral("POSITION"), FieldType::Integer);
  for (const char* k : kJobKinds)
    for (int i = 1; i <= 6; ++i) {
      tblMaster->AddField(QString::fromLatin1(k) + QString::number(i), FieldType::String, 70);
      tblMaster->AddField(QString::fromLatin1(k) + QString::number(i) + u'C', FieldType::String, 30);
    }
  tblMaster->AddField(QStringLiteral("PHOTO"), FieldType::Blob);
  tblMaster->AddIndex(QStringLiteral("ID"), QStringLiteral("CODE"));
  tblMaster->AddIndex(QStringLiteral("Name"), QStringLiteral("NAME;CODE"));
  tblMaster->AddIndex(QStringLiteral("Position"), QStringLiteral("POSITION;CODE"));
  tblMaster->CreateDataSet();

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), tblMaster);
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);

  FormCreate();

  if (DbConnection* db = Connection(); db && db->Connected()) {
    try {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code, Name FROM Teacher WHERE QDate is null ORDER BY Code"));
      while (q.next()) {
        const QString code = q.value(0).toString();
        cboFromCode->addItem(code);
        cboToCode->addItem(code);
        auto* it = new QListWidgetItem(code + QStringLiteral("  ") + q.value(1).toString(), lstMulti);
        it->setData(Qt::UserRole, code);
      }
      if (dmMain && dmMain->tblTchSess->Active())
        for (dmMain->tblTchSess->First(); !dmMain->tblTchSess->Eof(); dmMain->tblTchSess->Next())
          cboSession->addItem(dmMain->tblTchSess->FieldValue(QStringLiteral("Description")).toString(),
                              dmMain->tblTchSess->FieldValue(QStringLiteral("Code")));
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()));
    }
    ResetRange();
  }
}

TrepTchLs::~TrepTchLs() = default;

void TrepTchLs::ResetRange() {
  DbConnection* db = Connection();
  if (!db || !db->Connected()) return;
  const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Teacher"), QStringLiteral("Code"), QString());
  cboFromCode->setEditText(mm.value(0).toString());
  cboToCode->setEditText(mm.value(1).toString());
}

void TrepTchLs::showEvent(QShowEvent* e) {
  TrepRbRep::showEvent(e);
  if (!e->spontaneous()) cboOrderBy->setCurrentIndex(0);
}

void TrepTchLs::chkCheckDateClick() {
  const bool on = chkCheckDate->isChecked();
  dtpFrom->setEnabled(on);
  dtpTo->setEnabled(on);
  if (on) {
    const QDate today = QDate::currentDate();
    dtpFrom->setDate(QDate(today.year(), today.month(), 1));
    dtpTo->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
  }
}

void TrepTchLs::chkMultiClick() {
  const bool multi = chkMulti->isChecked();
  if (multi) {
    cboFromCode->setEditText(QString());
    cboToCode->setEditText(QString());
    chkCheckDate->setChecked(false);
    chkCheckDateClick();
  } else {
    lstMulti->clearSelection();
    ResetRange();
  }
  cboFromCode->setEnabled(!multi);
  cboToCode->setEnabled(!multi);
  lstType->setEnabled(!multi);
  cboStatus->setEnabled(!multi);
  chkCheckDate->setEnabled(!multi);
  lstMulti->setEnabled(multi);
}

QStringList TrepTchLs::SelectedCodes() const {
  QStringList codes;
  for (int i = 0; i < lstMulti->count(); ++i)
    if (lstMulti->item(i)->isSelected()) codes << lstMulti->item(i)->data(Qt::UserRole).toString();
  return codes;
}

QString TrepTchLs::MasterSQL(QVariantMap* params) const {
  QString sql;
  if (chkMulti->isChecked()) {
    // The chosen codes go in as bound values.
    QStringList marks;
    const QStringList codes = SelectedCodes();
    for (int i = 0; i < codes.size(); ++i) {
      marks << QStringLiteral(":sCode%1").arg(i);
      if (params) params->insert(QStringLiteral("sCode%1").arg(i), codes[i]);
    }
    sql = QStringLiteral("SELECT * FROM Teacher WHERE Code IN (") + marks.join(u',') + u')';
  } else {
    sql = designSQL_;
    if (params) {
      params->insert(QStringLiteral("sFromCode"), cboFromCode->currentText().trimmed());
      params->insert(QStringLiteral("sToCode"), cboToCode->currentText().trimmed());
    }
    if (chkCheckDate->isChecked()) {
      sql += QStringLiteral(" AND RegDate >=:StaDate AND RegDate <=:EndDate");
      if (params) {
        params->insert(QStringLiteral("StaDate"), dtpFrom->date());
        params->insert(QStringLiteral("EndDate"), dtpTo->date());
      }
    }
    QStringList types;
    for (int i = 0; i < lstType->count(); ++i)
      if (lstType->item(i)->checkState() == Qt::Checked)
        types << u'\'' + lstType->item(i)->data(Qt::UserRole).toString() + u'\'';
    if (!types.isEmpty()) sql += QStringLiteral(" AND TchType IN (") + types.join(u',') + u')';
    if (cboSession->currentData().toString() != QLatin1String("ALL")) {
      sql += QStringLiteral(" AND Session=:sSession");
      if (params) params->insert(QStringLiteral("sSession"), cboSession->currentData());
    }
    const QString status = cboStatus->currentData().toString();
    if (status == QLatin1String("C")) sql += QStringLiteral(" AND QDate is null");
    else if (status == QLatin1String("Q")) sql += QStringLiteral(" AND QDate is not null");
  }
  return sql + QStringLiteral(" Order by Code");
}

void TrepTchLs::BuildReportData() {
  tblMaster->EmptyDataSet();
  tblMaster->SetIndexName(QString());
  TdmMain* m = dmMain;
  for (sqlMaster->First(); !sqlMaster->Eof(); sqlMaster->Next()) {
    QVariantList row;
    for (const char* f : kCopied) row << sqlMaster->FieldValue(QString::fromLatin1(f));
    row << Describe(m ? m->tblState : nullptr, sqlMaster->FieldValue(QStringLiteral("STATE")), "Description")
        << Describe(m ? m->tblRace : nullptr, sqlMaster->FieldValue(QStringLiteral("RACE")), "Description")
        << Describe(m ? m->tblReligion : nullptr, sqlMaster->FieldValue(QStringLiteral("RELIGION")), "Description");
    const QString sex = sqlMaster->FieldValue(QStringLiteral("SEX")).toString();
    row << (sex == QLatin1String("F") ? QVariant(QStringLiteral("P"))
                                      : sex == QLatin1String("M") ? QVariant(QStringLiteral("L")) : QVariant());
    const QVariant ord = Describe(m ? m->tblTchPos : nullptr, sqlMaster->FieldValue(QStringLiteral("POSTITLE")), "OrdNum");
    row << (ord.isNull() ? 0 : ord.toInt());
    SqlTable* jobTables[3] = {m ? m->tblTscJob : nullptr, m ? m->tblTccJob : nullptr, m ? m->tblHemJob : nullptr};
    for (int k = 0; k < 3; ++k)
      for (int i = 1; i <= 6; ++i) {
        const QVariant code = sqlMaster->FieldValue(QString::fromLatin1(kJobKinds[k]) + QString::number(i));
        row << Describe(jobTables[k], code, "Description") << Describe(jobTables[k], code, "CDesc");
      }
    QVariant photo;
    QFile file(TdmTch::PhotoFileName(sqlMaster->FieldValue(QStringLiteral("CODE")).toString()));
    if (file.exists() && file.open(QIODevice::ReadOnly)) photo = file.readAll();
    row << photo;
    tblMaster->AppendRecord(row);
  }
  const QString order = cboOrderBy->currentText();
  tblMaster->SetIndexName(order == QLatin1String("Name") ? QStringLiteral("Name")
                          : order == QLatin1String("Position") ? QStringLiteral("Position")
                                                              : QStringLiteral("ID"));
  tblMaster->First();
}

void TrepTchLs::btnPrintClick(QAbstractButton* sender) {
  const QString from = cboFromCode->currentText().trimmed();
  const QString to = cboToCode->currentText().trimmed();
  if (chkMulti->isChecked()) {
    if (SelectedCodes().isEmpty()) {
      ShowError(QStringLiteral("No Record to print !!!"));
      return;
    }
  } else if (!CheckRange(from, to, QStringLiteral("Teacher ID"))) {
    return;
  }
  const bool found = GatherReportData(
      [&] {
        QVariantMap params;
        sqlMaster->Close();
        sqlMaster->SetConnection(Connection());
        sqlMaster->SetSQL(MasterSQL(&params));
        sqlMaster->ClearParams();
        for (auto it = params.cbegin(); it != params.cend(); ++it) sqlMaster->SetParam(it.key(), it.value());
        sqlMaster->Open();
      },
      sqlMaster);
  if (!found) return;
  BuildReportData();
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), cboOrderBy->currentText());
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Teacher: From ") + from + QStringLiteral(" To ") + to);
  TrepRbRep::btnPrintClick(sender);
}
