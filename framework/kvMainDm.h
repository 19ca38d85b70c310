#pragma once
// TdmMain: the main data module. It holds the one connection `db` to the open school database,
// the shared read-only tables and queries the modules use as lookup and settings sources, and the
// schema of the school database (DefineTables). The main window creates it before any school is
// opened and hands it to every window it opens; a window hands it to its data modules.
//
// The shared datasets are closed until a module asks for them with OpenOrRefresh; each later
// call re-reads them, so a module sees what other workstations wrote before it started.
#include <QList>
#include <QObject>
#include <initializer_list>

#include "DBStructureEngine.h"
#include "framework/DataModule.h"
#include "framework/Session.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

class TdmMain : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmMain(QObject* owner = nullptr);
  ~TdmMain() override;

  // Who works on the open school: set by the main window after each login (tests set it).
  TSessionInfo Session;

  // The connection to the open school (disconnected while none is open). User SYSDBA; the
  // database name, user and password are set when a school is opened.
  DbConnection* db = nullptr;

  // Settings rows.
  SqlTable* tblSysCnf = nullptr;  // SYSCONFIG (without UserID, Passwd, SenderID)
  SqlTable* tblResult = nullptr;  // RESULTDEF by STANDARD
  SqlTable* tblNilam = nullptr;   // NILAMDEF by STANDARD
  SqlTable* tblHeadC = nullptr;   // HEADCDEF by STANDARD
  // School structure.
  SqlTable* tblClass = nullptr;    // CLASS by Code
  SqlTable* tblClassD = nullptr;   // CLASSD by Code;Subject
  SqlTable* tblSubject = nullptr;  // SUBJECT by Code
  SqlTable* tblStdSubj = nullptr;  // STDSUBJ by Standard;Subject
  SqlTable* tblTest = nullptr;     // TESTFILE by STANDARD;TestNo
  SqlTable* tblHoliday = nullptr;  // HOLIDAY by STANDARD;HDate
  // Grade and reward bands.
  SqlTable* tblGrade = nullptr;       // GRADETBL by STANDARD;Grade
  SqlTable* tblTPGrade = nullptr;     // TPGRADETBL by STANDARD;Grade
  SqlTable* tblGradeCc = nullptr;     // GRDTBLCC by STANDARD;Grade
  SqlTable* tblSegkG = nullptr;       // SEGAKGRD by SG_Typ;STANDARD;Grade
  SqlTable* tblNlmRew = nullptr;      // NILAMREW by STANDARD;Prize
  SqlTable* tblNlm2020Rew = nullptr;  // NILAM2020REW by STANDARD;Prize
  // Personal code tables (by Code unless said).
  SqlTable* tblNation = nullptr;  // NATION by Nation
  SqlTable* tblRace = nullptr;
  SqlTable* tblReligion = nullptr;
  SqlTable* tblState = nullptr;
  SqlTable* tblCtry = nullptr;
  SqlTable* tblOccup = nullptr;
  SqlTable* tblJobTyp = nullptr;
  SqlTable* tblRelation = nullptr;
  SqlTable* tblGuard = nullptr;
  SqlTable* tblPStatus = nullptr;
  SqlTable* tblHosTyp = nullptr;
  SqlTable* tblSick = nullptr;
  SqlTable* tblTrans = nullptr;
  SqlTable* tblBloodT = nullptr;
  SqlTable* tblOKUCat = nullptr;
  SqlTable* tblSupport = nullptr;
  SqlTable* tblSecSch = nullptr;
  SqlTable* tblSportGrp = nullptr;
  SqlTable* tblDuty = nullptr;
  SqlTable* tblFees = nullptr;
  SqlTable* tblComen = nullptr;
  // Staff code tables (by Code).
  SqlTable* tblTchPos = nullptr;
  SqlTable* tblTchSess = nullptr;
  SqlTable* tblTscJob = nullptr;
  SqlTable* tblTccJob = nullptr;
  SqlTable* tblHemJob = nullptr;
  SqlTable* tblTchAbr = nullptr;
  SqlTable* tblUsers = nullptr;
  // Co-curriculum (by Code).
  SqlTable* tblExClass = nullptr;
  SqlTable* tblExClassP = nullptr;
  SqlTable* tblExC = nullptr;  // EXSTAGE
  SqlTable* tblExA = nullptr;  // EXACHIV
  SqlTable* tblTitle = nullptr;  // EXTITLE
  SqlTable* tblExKmm = nullptr;
  SqlTable* tblExKdm = nullptr;
  // Reading and visitors.
  SqlTable* tblActivity = nullptr;  // ACTIVITY by Code
  SqlTable* tblVisitor = nullptr;   // VISITOR by IcNo

  // Shared queries.
  SqlQuery* sqlStu = nullptr;     // current students (GYear=0) by Code
  SqlQuery* sqlTch = nullptr;     // serving teachers (no quit date) by Code
  SqlQuery* sqlParent = nullptr;  // all parents by IcNo
  SqlQuery* sqlBook = nullptr;    // codes of the books on loan (TrxQty=1)

  // The program's table definitions, in schema order (the 152 tables of the school database;
  // AddSystemTables adds the framework's own).
  virtual void DefineTables(TDBTableList& list);

  // For each dataset in order: re-read when open, else open.
  void OpenOrRefresh(std::initializer_list<Dataset*> dataSets);
  void OpenOrRefresh(const QList<Dataset*>& dataSets);
  // Opens the datasets tagged 1 or -1 (none of the shared ones is: they stay closed).
  void OpenDataSets();
  // Closes every dataset of the module.
  void CloseDataSets();
  // Re-reads every open shared dataset; closed ones stay closed.
  void RefreshDataSets();
  // Every shared dataset, tables first, in declaration order: DataSets() of the base.

 private:
  // A shared, read-only dataset (dates as date-time, money as float) without the hidden columns.
  SqlTable* MakeTable(const char* component, const char* table, const char* order, const QStringList& hidden = {});
  SqlQuery* MakeQuery(const char* component, const char* table, const QString& sql, const QStringList& hidden = {},
                      const QStringList& only = {});
};

