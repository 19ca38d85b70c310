/*
 * Builds one set of shared read-only lookup tables and queries over a single database connection
 * and controls when they are open. The constructor makes the connection first, then each dataset
 * through the local MakeTable and MakeQuery, which lock it against editing. Nothing is opened
 * there: callers either open the tagged datasets together or name the ones they need. The bulk
 * methods walk DataSets(), so they need no list of their own.
 */
#include "kvMainDm.h"

#include "kvSchema.h"

TdmMain::TdmMain(QObject* owner) : TDataModule(nullptr, owner) {
  UseSchemaMoneyColumns();
  setObjectName(QStringLiteral("dmMain"));
  db = new DbConnection(this);
  // The base is constructed before db exists, so the connection is handed over here, ahead of the
  // first MakeTable or MakeQuery call.
  SetConnection(db);
  db->setObjectName(QStringLiteral("db"));
  db->SetUserName(QStringLiteral("SYSDBA"));

  tblSysCnf = MakeTable("tblSysCnf", "SYSCONFIG", "", {"USERID", "PASSWD", "SENDERID"});
  tblResult = MakeTable("tblResult", "RESULTDEF", "STANDARD");
  tblNilam = MakeTable("tblNilam", "NILAMDEF", "STANDARD");
  tblHeadC = MakeTable("tblHeadC", "HEADCDEF", "STANDARD");

  tblClass = MakeTable("tblClass", "CLASS", "Code");
  tblClassD = MakeTable("tblClassD", "CLASSD", "Code;Subject");
  tblSubject = MakeTable("tblSubject", "SUBJECT", "Code");
  tblStdSubj = MakeTable("tblStdSubj", "STDSUBJ", "Standard;Subject");
  tblTest = MakeTable("tblTest", "TESTFILE", "STANDARD;TestNo");
  tblHoliday = MakeTable("tblHoliday", "HOLIDAY", "STANDARD;HDate");

  tblGrade = MakeTable("tblGrade", "GRADETBL", "STANDARD;Grade");
  tblTPGrade = MakeTable("tblTPGrade", "TPGRADETBL", "STANDARD;Grade");
  tblGradeCc = MakeTable("tblGradeCc", "GRDTBLCC", "STANDARD;Grade");
  // Three order fields: rows group by SG_Typ, then by STANDARD, and Grade orders the rows within
  // each pair.
  tblSegkG = MakeTable("tblSegkG", "SEGAKGRD", "SG_Typ;STANDARD;Grade");
  tblNlmRew = MakeTable("tblNlmRew", "NILAMREW", "STANDARD;Prize");
  tblNlm2020Rew = MakeTable("tblNlm2020Rew", "NILAM2020REW", "STANDARD;Prize");

  tblNation = MakeTable("tblNation", "NATION", "Nation");
  tblRace = MakeTable("tblRace", "RACE", "Code");
  tblReligion = MakeTable("tblReligion", "RELIGION", "Code");
  tblState = MakeTable("tblState", "STATE", "Code");
  tblCtry = MakeTable("tblCtry", "COUNTRY", "Code");
  tblOccup = MakeTable("tblOccup", "OCCUP", "Code");
  tblJobTyp = MakeTable("tblJobTyp", "JOBTYPE", "Code");
  tblRelation = MakeTable("tblRelation", "RELATION", "Code");
  tblGuard = MakeTable("tblGuard", "GUARDSTA", "Code");
  tblPStatus = MakeTable("tblPStatus", "PSTATUS", "Code");
  tblHosTyp = MakeTable("tblHosTyp", "HOSTYPE", "Code");
  tblSick = MakeTable("tblSick", "SICKNESS", "Code");
  tblTrans = MakeTable("tblTrans", "TRANSPORT", "Code");
  tblBloodT = MakeTable("tblBloodT", "BLOODTYPE", "Code");
  tblOKUCat = MakeTable("tblOKUCat", "OKUCAT", "Code");
  tblSupport = MakeTable("tblSupport", "SUPPTBL", "Code");
  tblSecSch = MakeTable("tblSecSch", "SECDRSCH", "Code");
  tblSportGrp = MakeTable("tblSportGrp", "SPORTGRP", "Code");
  tblDuty = MakeTable("tblDuty", "DUTY", "Code");
  tblFees = MakeTable("tblFees", "FEES", "Code");
  tblComen = MakeTable("tblComen", "COMEN", "Code");

  tblTchPos = MakeTable("tblTchPos", "TCHPOS", "Code");
  tblTchSess = MakeTable("tblTchSess", "TCHSESS", "Code");
  tblTscJob = MakeTable("tblTscJob", "TSCJOB", "Code");
  tblTccJob = MakeTable("tblTccJob", "TCCJOB", "Code");
  tblHemJob = MakeTable("tblHemJob", "HEMJOB", "Code");
  tblTchAbr = MakeTable("tblTchAbr", "TCHABR", "Code");
  tblUsers = MakeTable("tblUsers", "USERS", "Code");

  tblExClass = MakeTable("tblExClass", "EXCLASS", "Code");
  tblExClassP = MakeTable("tblExClassP", "EXCLASSP", "Code");
  tblExC = MakeTable("tblExC", "EXSTAGE", "Code");
  tblExA = MakeTable("tblExA", "EXACHIV", "Code");
  tblTitle = MakeTable("tblTitle", "EXTITLE", "Code");
  tblExKmm = MakeTable("tblExKmm", "EXKMM", "Code");
  tblExKdm = MakeTable("tblExKdm", "EXKDM", "Code");

  tblActivity = MakeTable("tblActivity", "ACTIVITY", "Code");
  tblVisitor = MakeTable("tblVisitor", "VISITOR", "IcNo");

  // Only rows with GYear equal to 0 are read; in SQL a null GYear fails this test too. SELECT *
  // picks up columns added to the table later, so one that belongs in the hidden list must be
  // added there by hand.
  sqlStu = MakeQuery("sqlStu", "Student", QStringLiteral("SELECT * FROM Student\nWHERE GYear=0\nORDER BY Code"),
                     {"RESULTGRP", "DISTANCE", "EXREM1UD", "EXREMUD", "EXBONUS", "EXTITLE", "EXTITLEA", "EXTITLEM",
                      "EXTITLEN", "NOTE1", "NOTE2", "USERNAME", "USERPSWD"});
  // A row whose QDate gets filled in drops out of this set at the next refresh.
  sqlTch = MakeQuery("sqlTch", "Teacher", QStringLiteral("SELECT * FROM Teacher\nWHERE QDate is Null\nORDER BY Code"),
                     {"TSCJOB1", "TSCJOB2", "TSCJOB3", "TSCJOB4", "TSCJOB5", "TSCJOB6", "TCCJOB1", "TCCJOB2", "TCCJOB3",
                      "TCCJOB4", "TCCJOB5", "TCCJOB6", "HEMJOB1", "HEMJOB2", "HEMJOB3", "HEMJOB4", "HEMJOB5", "HEMJOB6"});
  sqlParent = MakeQuery("sqlParent", "Parent", QStringLiteral("SELECT * FROM Parent\nORDER BY IcNo"));
  // The empty braces fill the hidden argument so that CODE lands in the "only" list. TrxQty=1 is
  // an exact match: a book with 0 or 2 is left out.
  sqlBook = MakeQuery("sqlBook", "Book", QStringLiteral("SELECT Code FROM Book\nWHERE TrxQty=1\nORDER BY Code"), {},
                      {"CODE"});
}

// This body runs before QObject deletes the children, so the datasets close while db still exists.
TdmMain::~TdmMain() {
  for (Dataset* ds : DataSets()) ds->Close();
}

// The qualified call is needed because this method hides the base's MakeTable of the same name.
SqlTable* TdmMain::MakeTable(const char* component, const char* table, const char* order, const QStringList& hidden) {
  auto* t = TDataModule::MakeTable(QLatin1String(component), QLatin1String(table), QLatin1String(order),
                                   {hidden, {}, true});
  t->SetReadOnly(true);
  return t;
}

SqlQuery* TdmMain::MakeQuery(const char* component, const char* table, const QString& sql, const QStringList& hidden,
                             const QStringList& only) {
  auto* q = TDataModule::MakeQuery(QLatin1String(component), QLatin1String(table), sql, {hidden, only, true});
  q->SetReadOnly(true);
  return q;
}

// Filled from DefineProgramTables alone; a dataset made in the constructor adds nothing to the
// list here.
void TdmMain::DefineTables(TDBTableList& list) { DefineProgramTables(list); }

void TdmMain::OpenOrRefresh(std::initializer_list<Dataset*> dataSets) {
  // The explicit QList selects the other overload; passing the initializer list on as it is would
  // call this method again without end.
  OpenOrRefresh(QList<Dataset*>(dataSets.begin(), dataSets.end()));
}

// Works in list order and skips null entries; a dataset already open is refreshed rather than
// reopened.
void TdmMain::OpenOrRefresh(const QList<Dataset*>& dataSets) {
  for (Dataset* ds : dataSets) {
    if (!ds) continue;
    if (ds->Active())
      ds->Refresh();
    else
      ds->Open();
  }
}

// Opens just the datasets tagged 1 or -1; one tagged 0 or 2 stays closed until something else
// opens it. Those already open are not refreshed.
void TdmMain::OpenDataSets() {
  for (Dataset* ds : DataSets())
    if ((ds->Tag == 1 || ds->Tag == -1) && !ds->Active()) ds->Open();
}

// Ignores Tag, so a later OpenDataSets does not bring back untagged datasets that were open
// before.
void TdmMain::CloseDataSets() {
  for (Dataset* ds : DataSets()) ds->Close();
}

// Unlike OpenOrRefresh, this leaves closed datasets closed.
void TdmMain::RefreshDataSets() {
  for (Dataset* ds : DataSets())
    if (ds->Active()) ds->Refresh();
}
