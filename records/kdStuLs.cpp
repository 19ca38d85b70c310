#include "kdStuLs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>

#include "framework/Dialogs.h"
#include "framework/General.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/WaitDlg.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/data/Errors.h"
#include "platform/db/Connection.h"
#include "platform/report/DatasetPipeline.h"

namespace {

constexpr auto S = FieldType::String;
constexpr auto D = FieldType::Date;
constexpr auto I = FieldType::Integer;
constexpr auto SI = FieldType::Smallint;
constexpr auto F = FieldType::Float;
constexpr auto M = FieldType::Memo;
constexpr auto C = FieldType::Currency;

struct WorkField {
  const char* name;
  FieldType type;
  int size;
};

// The student columns copied as they are. The portal password is not among them: it is never
// printed.
const WorkField kCopied[] = {
    {"SEQNO", I, 0}, {"CODE", S, 10}, {"NAME", S, 70}, {"CNAME", S, 12}, {"CLASS", S, 3}, {"NEWCLASS", S, 2},
    {"BAREA", S, 30}, {"BCERT", S, 25}, {"ICNO", S, 25}, {"NATION", S, 15}, {"BDATE", D, 0}, {"REGDATE", D, 0},
    {"QDATE", D, 0}, {"TDATE", D, 0}, {"REGSTD", S, 6}, {"TFFROM", S, 25}, {"DUTY1", S, 25}, {"DUTY2", S, 25},
    {"DUTY3", S, 25}, {"HADDR1", S, 35}, {"HADDR2", S, 35}, {"HADDR3", S, 35}, {"POSCOD", S, 6}, {"DISTRICT", S, 35},
    {"HTEL", S, 16}, {"QUITTO", S, 25}, {"QREM", S, 70}, {"UPSRKOD", S, 1}, {"UPSRYEAR", SI, 0}, {"UPSRNO", S, 15},
    {"UPSRC1", S, 2}, {"UPSRC2", S, 2}, {"UPSRB1", S, 2}, {"UPSRB2", S, 2}, {"UPSRE", S, 2}, {"UPSRE1", S, 2},
    {"UPSRM", S, 2}, {"UPSRS", S, 2}, {"UPSRP", S, 2}, {"UPSRSP", S, 3}, {"REMARK", M, 0}, {"EXREM", M, 0},
    {"EXREMM", M, 0}, {"OLDCODE", S, 10}, {"UNIFINT", S, 1}, {"SOCIINT", S, 1}, {"SPORINT", S, 1}, {"UNIFTAL", SI, 0},
    {"SOCITAL", SI, 0}, {"SPORTAL", SI, 0}, {"GUARDTYPE", S, 1}, {"GICNO", S, 25}, {"FICNO", S, 25}, {"MICNO", S, 25},
    {"INCOME", F, 0}, {"REGNO", S, 10}, {"M1GRED4", S, 1}, {"M1GRED5", S, 1}, {"M1GRED6", S, 1}, {"M4GRED4", S, 1},
    {"M4GRED5", S, 1}, {"M4GRED6", S, 1}, {"CHILDNO", SI, 0}, {"BEHAVIOUR", S, 1}, {"RESULTGRP", S, 20},
    {"USERNAME", S, 30}, {"OKUCARD", S, 12}};

// Description fields: (work field, student column, code table member, result column, size).
struct DescField {
  const char* name;
  const char* column;
  SqlTable* TdmMain::*table;
  const char* result;
  int size;
};
const DescField kDescs[] = {
    {"RACE", "RACE", &TdmMain::tblRace, "Description", 15},
    {"RELIGION", "RELIGION", &TdmMain::tblReligion, "Description", 15},
    {"STATE", "STATE", &TdmMain::tblState, "Description", 35},
    {"Country", "COUNTRY", &TdmMain::tblCtry, "Description", 35},
    {"SGROUP", "SGROUP", &TdmMain::tblSportGrp, "Description", 15},
    {"TRANSPORT", "TRANSPORT", &TdmMain::tblTrans, "Description", 20},
    {"HEALTHREM", "HEALTHREM", &TdmMain::tblSick, "Description", 50},
    {"Hos_TYPE", "HOS_TYPE", &TdmMain::tblHosTyp, "Description", 25},
    {"BloodType", "BLOODTYPE", &TdmMain::tblBloodT, "Description", 15},
    {"JobType", "JOBTYPE", &TdmMain::tblJobTyp, "Description", 35},
    {"SecdrSch", "SECDRSCH", &TdmMain::tblSecSch, "Description", 35},
    {"OKUCat", "OKUCAT", &TdmMain::tblOKUCat, "Description", 35},
    {"DutyC1", "DUTYC1", &TdmMain::tblDuty, "Description", 35},
    {"DutyC2", "DUTYC2", &TdmMain::tblDuty, "Description", 35},
    {"EXC1", "EXC1", &TdmMain::tblExClass, "Description", 35},
    {"EXC2", "EXC2", &TdmMain::tblExClass, "Description", 35},
    {"EXC3", "EXC3", &TdmMain::tblExClass, "Description", 35},
    {"EXC4", "EXC4", &TdmMain::tblExClass, "Description", 35},
    {"EXC5", "EXC5", &TdmMain::tblExClass, "Description", 35},
    {"EXC1C", "EXC1", &TdmMain::tblExClass, "CDesc", 30},
    {"EXC2C", "EXC2", &TdmMain::tblExClass, "CDesc", 30},
    {"EXC3C", "EXC3", &TdmMain::tblExClass, "CDesc", 30},
    {"EXC4C", "EXC4", &TdmMain::tblExClass, "CDesc", 30},
    {"EXC5C", "EXC5", &TdmMain::tblExClass, "CDesc", 30},
    {"ClassD", "CLASS", &TdmMain::tblClass, "CDesc", 10},
};

const WorkField kComputed[] = {
    {"SEX", S, 1}, {"LIB", S, 2}, {"OKU", S, 2}, {"DISTANCE", S, 20}, {"StartDate", D, 0}, {"Age1stJan", S, 5},
    {"Height", F, 0}, {"Weight", F, 0}, {"MaleCnt", SI, 0}, {"FemaleCnt", SI, 0}, {"ClassTeacher", S, 70},
    {"ClassTeacherC", S, 20}, {"Relative", S, 70}, {"Photo", FieldType::Blob, 0}};

// The guardian's, father's and mother's fields share one pattern: prefix PG, PF, PM.
const WorkField kParentFields[] = {{"ICNO", S, 25}, {"Name", S, 70}, {"CName", S, 20}, {"Relation", S, 35},
                                   {"Nation", S, 35}, {"TEL", S, 35}, {"FAX", S, 35}, {"HP", S, 35},
                                   {"Occup", S, 35}, {"Income", C, 0}, {"Add1", S, 35}, {"Add2", S, 35},
                                   {"Add3", S, 35}};

QComboBox* CodeCombo(QWidget* parent, const char* name, int maxLength) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->lineEdit()->setMaxLength(maxLength);
  QObject::connect(c, &QComboBox::editTextChanged, c, [c](const QString& t) {
    if (t != t.toUpper()) c->setEditText(t.toUpper());
  });
  return c;
}

QVariant LookupIn(Dataset* table, const char* key, const QVariant& value, const char* result) {
  if (!table || !table->Active() || value.toString().isEmpty()) return {};
  return table->Lookup(QString::fromLatin1(key), value, QString::fromLatin1(result));
}

}  // namespace

TrepStuByClass::TrepStuByClass(QWidget* owner) : TrepRbRep(owner) {
  setObjectName(QStringLiteral("repStuByClass"));
  setWindowTitle(QStringLiteral("Student Listing By Class"));
  if (dmMain && dmMain->db->Connected())
    dmMain->OpenOrRefresh({dmMain->tblSysCnf, dmMain->tblRace, dmMain->tblReligion, dmMain->tblClass, dmMain->tblExClass,
                           dmMain->tblSportGrp, dmMain->tblOccup, dmMain->tblState, dmMain->tblTrans, dmMain->tblSick,
                           dmMain->tblHosTyp, dmMain->tblSecSch, dmMain->tblRelation, dmMain->tblCtry, dmMain->tblDuty,
                           dmMain->tblBloodT, dmMain->tblJobTyp, dmMain->tblOKUCat, dmMain->sqlTch, dmMain->sqlParent,
                           dmMain->sqlStu});

  QGridLayout* g = CriteriaLayout();
  cboFromCode = CodeCombo(gbCriteria, "cboFromCode", 10);
  cboToCode = CodeCombo(gbCriteria, "cboToCode", 10);
  cboFromClass = CodeCombo(gbCriteria, "cboFromClass", 2);
  cboToClass = CodeCombo(gbCriteria, "cboToClass", 2);
  chkDate = new QCheckBox(QStringLiteral("Check Date"), gbCriteria);
  chkDate->setObjectName(QStringLiteral("chkDate"));
  dtpFromDate = new QDateEdit(gbCriteria);
  dtpToDate = new QDateEdit(gbCriteria);
  chkOrderByDate = new QCheckBox(QStringLiteral("Order By Starting Date"), gbCriteria);
  chkOrderByDate->setObjectName(QStringLiteral("chkOrderByDate"));
  cboStatus = new QComboBox(gbCriteria);
  cboStatus->setObjectName(QStringLiteral("cboStatus"));
  cboStatus->addItem(QStringLiteral("Current"), QStringLiteral("C"));
  cboStatus->addItem(QStringLiteral("Quit"), QStringLiteral("Q"));
  cboStatus->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  spnTotalLine = new QSpinBox(gbCriteria);
  spnTotalLine->setObjectName(QStringLiteral("spnTotalLine"));
  spnTotalLine->setRange(1, 99);
  dtpPrintDate = new QDateEdit(QDate::currentDate(), gbCriteria);
  for (QDateEdit* d : {dtpFromDate, dtpToDate, dtpPrintDate}) {
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
  }
  int r = 0;
  auto row = [&](const QString& caption, QWidget* a, QWidget* b = nullptr) {
    g->addWidget(new QLabel(caption, gbCriteria), r, 0);
    g->addWidget(a, r, 1);
    if (b) {
      g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), r, 2);
      g->addWidget(b, r, 3);
    }
    ++r;
  };
  row(QStringLiteral("Student ID"), cboFromCode, cboToCode);
  row(QStringLiteral("Class"), cboFromClass, cboToClass);
  g->addWidget(chkDate, r++, 1);
  row(QStringLiteral("Starting Date"), dtpFromDate, dtpToDate);
  g->addWidget(chkOrderByDate, r++, 1);
  row(QStringLiteral("Status"), cboStatus);
  row(QStringLiteral("Total Line"), spnTotalLine);
  row(QStringLiteral("Print Date"), dtpPrintDate);
  connect(chkDate, &QCheckBox::toggled, this, [this] { chkDateClick(); });
  for (QComboBox* c : {cboFromCode, cboToCode, cboFromClass, cboToClass})
    connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, c] { cboFromCodeExit(c); });

  DbConnection* db = Connection();
  sqlMaster = new SqlQuery(this);
  sqlMaster->Name = QStringLiteral("sqlMaster");
  sqlMaster->SetConnection(db);
  sqlMaster->SetSQL(QStringLiteral("SELECT * FROM Student\nWHERE \nCode BETWEEN :sFromCode AND :sToCode"));
  designSQL_ = sqlMaster->SQL();
  sqlClass = new SqlQuery(this);
  sqlClass->SetConnection(db);
  sqlClass->SetReadOnly(true);
  sqlDetail = new SqlQuery(this);
  sqlDetail->SetConnection(db);
  sqlDetail->SetSQL(QStringLiteral("SELECT * FROM SuppTrx\nWHERE StuID=:Code\nORDER BY StuID"));

  tblMaster = new MemDataset(this);
  tblMaster->Name = QStringLiteral("tblMaster");
  for (const WorkField& f : kCopied) tblMaster->AddField(QString::fromLatin1(f.name), f.type, f.size);
  for (const DescField& f : kDescs) tblMaster->AddField(QString::fromLatin1(f.name), S, f.size);
  for (const WorkField& f : kComputed) tblMaster->AddField(QString::fromLatin1(f.name), f.type, f.size);
  for (const char* p : {"PG", "PF", "PM"})
    for (const WorkField& f : kParentFields)
      if (!(QLatin1String(p) != QLatin1String("PG") && QLatin1String(f.name) == QLatin1String("Relation")))
        tblMaster->AddField(QString::fromLatin1(p) + QString::fromLatin1(f.name), f.type, f.size);
  tblMaster->CreateDataSet();
  sqlDetail->SetMasterSource(tblMaster, QStringLiteral("CODE"));

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), tblMaster);
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), sqlDetail);
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 30);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("Print_Date"), FieldType::Date);

  FormCreate();

  if (db && db->Connected()) {
    try {
      QStringList codes, classes;
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code FROM Student WHERE GYear=0 ORDER BY Code"));
      while (q.next()) codes << q.value(0).toString();
      QSqlQuery c = db->Execute(QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
      while (c.next()) classes << c.value(0).toString();
      for (QComboBox* b : {cboFromCode, cboToCode}) b->addItems(codes);
      for (QComboBox* b : {cboFromClass, cboToClass}) b->addItems(classes);
      cboFromCode->setEditText(codes.value(0));
      cboToCode->setEditText(codes.isEmpty() ? QString() : codes.last());
      cboFromClass->setEditText(classes.value(0));
      cboToClass->setEditText(classes.isEmpty() ? QString() : classes.last());
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()));
    }
  }
  int repLine = 0;
  if (dmMain && dmMain->tblSysCnf->Active() && !dmMain->tblSysCnf->IsEmpty())
    repLine = dmMain->tblSysCnf->FieldByName(QStringLiteral("RepLine")).AsInteger();
  spnTotalLine->setValue(repLine > 0 ? repLine : 55);
  chkDateClick();
}

TrepStuByClass::~TrepStuByClass() = default;

void TrepStuByClass::chkDateClick() {
  const bool on = chkDate->isChecked();
  dtpFromDate->setEnabled(on);
  dtpToDate->setEnabled(on);
  chkOrderByDate->setEnabled(on);
  if (on) {
    const QDate today = QDate::currentDate();
    dtpFromDate->setDate(QDate(today.year(), today.month(), 1));
    dtpToDate->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
  } else {
    chkOrderByDate->setChecked(false);
  }
}

bool TrepStuByClass::cboFromCodeExit(QComboBox* combo) {
  const QString text = combo->currentText().trimmed();
  if (text.isEmpty() || combo->findText(text, Qt::MatchFixedString) >= 0) return true;
  ShowError(QStringLiteral("Code ") + text + QStringLiteral(" Not Found !"));
  combo->setFocus();
  return false;
}

bool TrepStuByClass::PrepareData() {
  const QString from = cboFromCode->currentText().trimmed(), to = cboToCode->currentText().trimmed();
  if (!CheckRange(from, to, QStringLiteral("Student ID"))) return false;
  QString cond;
  if (chkDate->isChecked()) cond += QStringLiteral(" AND RegDate >=:StaDate AND RegDate <=:EndDate");
  cond += QStringLiteral(" AND Class >=:StaClass AND Class <=:EndClass");
  const QString status = cboStatus->currentData().toString();
  if (status == QLatin1String("C")) cond += QStringLiteral(" AND QDate is null");
  else if (status == QLatin1String("Q")) cond += QStringLiteral(" AND QDate is not null");
  auto bind = [&](SqlQuery* q) {
    q->SetParam(QStringLiteral("StaClass"), cboFromClass->currentText().trimmed());
    q->SetParam(QStringLiteral("EndClass"), cboToClass->currentText().trimmed());
    if (chkDate->isChecked()) {
      q->SetParam(QStringLiteral("StaDate"), dtpFromDate->date());
      q->SetParam(QStringLiteral("EndDate"), dtpToDate->date());
    }
  };
  sqlClass->Close();
  sqlClass->ClearParams();
  sqlClass->SetSQL(QStringLiteral("SELECT Class, SUM(case when Sex='M' then 1 else 0 end) as Male, SUM(case when Sex='F' "
                                  "then 1 else 0 end) as FeMale FROM Student  WHERE ") +
                   cond.mid(5) + QStringLiteral(" Group by Class "));
  bind(sqlClass);
  const QString order = chkOrderByDate->isChecked() ? QStringLiteral(" Order by RegDate,Code") : QStringLiteral(" Order by Class,SeqNo");
  const bool found = GatherReportData(
      [&] {
        sqlClass->Open();
        sqlMaster->Close();
        sqlMaster->ClearParams();
        sqlMaster->SetSQL(designSQL_ + cond + order);
        sqlMaster->SetParam(QStringLiteral("sFromCode"), from);
        sqlMaster->SetParam(QStringLiteral("sToCode"), to);
        bind(sqlMaster);
        sqlMaster->Open();
      },
      sqlMaster);
  if (!found) return false;
  try {
    BuildReportData();
  } catch (const EQuorvelError& e) {
    ShowError(QStringLiteral("Generate table Terminated, Error Message :") + QChar(10) + e.Message());
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Generate table Terminated, Error Message :") + QChar(10) + QString::fromUtf8(e.what()));
  }
  return true;
}

void TrepStuByClass::BuildReportData() {
  tblMaster->EmptyDataSet();
  sqlMaster->First();
  const bool byDate = chkOrderByDate->isChecked();
  const int totalLine = spnTotalLine->value();
  while (!sqlMaster->Eof()) {
    const QString key = byDate ? QStringLiteral("ALL") : sqlMaster->FieldValue(QStringLiteral("CLASS")).toString();
    int lines = 0;
    while (!sqlMaster->Eof() && (byDate || sqlMaster->FieldValue(QStringLiteral("CLASS")).toString() == key)) {
      ++lines;
      tblMaster->Append();
      FillRow();
      if (!byDate) {
        const QVariant male = LookupIn(sqlClass, "CLASS", key, "MALE");
        const QVariant female = LookupIn(sqlClass, "CLASS", key, "FEMALE");
        tblMaster->FieldByName(QStringLiteral("MaleCnt")).SetValue(male);
        tblMaster->FieldByName(QStringLiteral("FemaleCnt")).SetValue(female);
      }
      tblMaster->Post();
      sqlMaster->Next();
    }
    for (; lines < totalLine; ++lines) {
      tblMaster->Append();
      tblMaster->FieldByName(QStringLiteral("CLASS")).SetValue(key);
      tblMaster->Post();
    }
  }
  tblMaster->First();
}

void TrepStuByClass::FillRow() {
  Dataset& w = *tblMaster;
  Dataset& s = *sqlMaster;
  auto sv = [&](const char* n) { return s.FieldValue(QString::fromLatin1(n)); };
  auto set = [&](const QString& n, const QVariant& v) { w.FieldByName(n).SetValue(v); };
  for (const WorkField& f : kCopied)
    if (s.FindField(QString::fromLatin1(f.name))) set(QString::fromLatin1(f.name), sv(f.name));
  if (dmMain)
    for (const DescField& f : kDescs) set(QString::fromLatin1(f.name), LookupIn(dmMain->*(f.table), "Code", sv(f.column), f.result));
  const QVariant dist = sv("DISTCEKM");
  if (!dist.isNull()) set(QStringLiteral("DISTANCE"), QString::number(dist.toDouble(), 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))) + QStringLiteral(" KM"));
  QDate stDate1;
  if (dmMain && dmMain->tblSysCnf->Active() && !dmMain->tblSysCnf->IsEmpty())
    stDate1 = dmMain->tblSysCnf->FieldByName(QStringLiteral("StDate1")).AsDate();
  const QDate reg = sv("REGDATE").toDate(), tDate = sv("TDATE").toDate();
  QDate start = reg.isValid() && (!stDate1.isValid() || reg > stDate1) ? reg : stDate1;
  if (tDate.isValid() && stDate1.isValid() && tDate > stDate1) start = tDate;
  set(QStringLiteral("StartDate"), start.isValid() ? QVariant(start) : QVariant());
  set(QStringLiteral("LIB"), sv("LIB").toInt() == 1 ? QStringLiteral("Ya") : QStringLiteral("-"));
  set(QStringLiteral("OKU"), sv("OKU").toInt() == 1 ? QStringLiteral("Ya") : QStringLiteral("-"));
  const QString sex = sv("SEX").toString();
  set(QStringLiteral("SEX"), sex == QLatin1String("F") ? QStringLiteral("P") : sex == QLatin1String("M") ? QStringLiteral("L") : QString());
  const QString code = sv("CODE").toString();
  const QDate work = SysMem && SysMem->WorkDate.isValid() ? SysMem->WorkDate : QDate::currentDate();
  DbConnection* db = Connection();
  if (db) {
    for (int smes : {1, 2}) {
      QSqlQuery q = db->Execute(QStringLiteral("Select StuID,Height,Weight From StuGrowD Where SmesYear =? And SmesNo =? And StuID =?"),
                                {work.year(), smes, code});
      if (q.next()) {
        set(QStringLiteral("Height"), q.value(1));
        set(QStringLiteral("Weight"), q.value(2));
      }
    }
  }
  const QDate bdate = sv("BDATE").toDate();
  if (bdate.isValid())
    set(QStringLiteral("Age1stJan"), QString::number(work.year() - 1 - bdate.year()) + u'-' + QString::number(12 - bdate.month()));
  if (dmMain) {
    const QVariant tch = LookupIn(dmMain->tblClass, "Code", sv("CLASS"), "FormTch");
    if (!chkOrderByDate->isChecked() && !tch.toString().isEmpty()) {
      set(QStringLiteral("ClassTeacher"), LookupIn(dmMain->sqlTch, "Code", tch, "Name"));
      set(QStringLiteral("ClassTeacherC"), LookupIn(dmMain->sqlTch, "Code", tch, "CName"));
    }
    auto parent = [&](const char* prefix, const char* icField) {
      const QString p = QString::fromLatin1(prefix);
      const QVariant ic = sv(icField);
      set(p + QStringLiteral("ICNO"), ic);
      Dataset* par = dmMain->sqlParent;
      if (!par->Active() || ic.toString().isEmpty() || !par->Locate(QStringLiteral("IcNo"), ic)) return false;
      auto pv = [&](const char* n) { return par->FieldValue(QString::fromLatin1(n)); };
      set(p + QStringLiteral("Name"), pv("Name"));
      set(p + QStringLiteral("CName"), pv("CName"));
      set(p + QStringLiteral("TEL"), pv("HTel"));
      set(p + QStringLiteral("FAX"), pv("OTel"));
      set(p + QStringLiteral("HP"), pv("HPhone"));
      set(p + QStringLiteral("Nation"), pv("Nation"));
      set(p + QStringLiteral("Income"), pv("Income"));
      set(p + QStringLiteral("Add1"), pv("Addr1"));
      set(p + QStringLiteral("Add2"), pv("Addr2"));
      set(p + QStringLiteral("Add3"), pv("Addr3"));
      const QString occLd = pv("OccupLD").toString();
      set(p + QStringLiteral("Occup"), !occLd.isEmpty() ? QVariant(occLd) : LookupIn(dmMain->tblOccup, "Code", pv("Occup"), "Description"));
      if (p == QLatin1String("PG")) set(QStringLiteral("PGRelation"), LookupIn(dmMain->tblRelation, "Code", pv("Relation"), "Description"));
      return true;
    };
    if (parent("PG", "GICNO") && db) {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code, Name, CName, Sex, Class, SeqNo FROM Student WHERE GIcNo=? AND QDate is "
                                               "null ORDER BY Class DESC, SeqNo"),
                                {sv("GICNO")});
      while (q.next())
        if (q.value(0).toString() != code) {
          set(QStringLiteral("Relative"), q.value(1).toString().trimmed() + QStringLiteral(" (") + q.value(4).toString() + u')');
          break;
        }
    }
    parent("PF", "FICNO");
    parent("PM", "MICNO");
  }
  const QString photo = QDir(SysMem ? SysMem->DataPath : QString()).filePath(QStringLiteral("Image/") + CodeToFileName(code) + QStringLiteral(".jpg"));
  if (QFile f(photo); f.exists() && f.open(QIODevice::ReadOnly)) set(QStringLiteral("Photo"), f.readAll());
}

void TrepStuByClass::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  const bool byDate = chkOrderByDate->isChecked();
  SetReportVariable(QStringLiteral("Rep_Title"), byDate ? QStringLiteral("Student Listing By Starting Date") : QStringLiteral("Student Listing By Class"));
  SetReportVariable(QStringLiteral("Rep_Order"), byDate ? QStringLiteral("Starting Date, Student ID") : QStringLiteral("Class, Seq No."));
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Student: From ") + cboFromCode->currentText().trimmed() +
                                                     QStringLiteral(" To ") + cboToCode->currentText().trimmed());
  SetReportVariable(QStringLiteral("Company_State"), SysMem ? QVariant(SysMem->CompanyInfo.State) : QVariant());
  SetReportVariable(QStringLiteral("Print_Date"), dtpPrintDate->date());
  TrepRbRep::btnPrintClick(sender);
}
