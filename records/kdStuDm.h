#pragma once
// TdmStu: the student register's data. One student at a time (the STUDENT rows of the chosen
// class), the parent and guardian rows of PARENT, the student's aid (SUPPTRX) and dependant
// (DEPDTRX) rows, and every rule a change of a student passes: the field checks, the seat number
// of a new student, the quit-year checks, the guardian and household income derived before a
// save, the where-used check before a delete, the audit trail and the portal upload.
//
// Every dataset works on the main connection. A student's save or delete is one transaction with
// its audit row (and, for a delete, its aid and dependant rows); the portal is told after the
// commit. The other datasets' posts commit on their own. The login (who may change which class,
// the work date) is the main module's Session; the school's switches are the settings snapshot.
// A rule that fails throws EQuorvelError with the user's message; the module shows nothing.
#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "framework/DataModule.h"
#include "framework/LoggedTable.h"
#include "framework/SysSettings.h"
#include "framework/TrxLog.h"
#include "framework/WhereUsed.h"

class DbConnection;
class TdmMain;

class TdmStu : public TDataModule {
  Q_OBJECT
 public:
  // Works on the main module's connection and lookup tables; the settings are read now unless
  // given.
  explicit TdmStu(TdmMain& main, QObject* owner = nullptr);
  TdmStu(TdmMain& main, const TSysSettings& settings, QObject* owner = nullptr);
  ~TdmStu() override;
  const TSysSettings& Settings() const { return settings_; }

  TLoggedTable* tblStu;  // a delete takes the aid and dependant rows with it
  DataSource* dsStu;
  SqlQuery* sqlLookup;
  SqlTable* tblParent;
  DataSource* dsParent;
  SqlQuery* sqlStu;  // the current students of the parent shown
  DataSource* dsStuList;
  SqlQuery* sqlLibrary;
  DataSource* dsLibrary;
  SqlQuery* sqlSort;
  SqlQuery* sqlUpd;
  SqlTable* tblExClass;
  SqlTable* tblSuppTrx;
  DataSource* dsSuppTrx;
  SqlTable* tblDepdTrx;
  DataSource* dsDepdTrx;

  TTrxLog* TrxLog;  // the audit trail of student edits and deletes
  // Told how far the where-used scan before a delete has got (the window may show it).
  TProgressFn OnProgress;

  // Switches the class filter off, remembers the class and, when it is not empty, shows only the
  // current students of that class.
  void SetClassFilter(const QString& cls);
  QString ChosenClass() const { return class_; }

  // The student's household income from the parents' rows: father and mother (one parent counted
  // once when both ICs are the same), plus a guardian who is neither.
  static double HouseholdIncome(DbConnection& db, const QString& fIcNo, const QString& mIcNo, const QString& gIcNo);
  // Before a save of any register that keeps a pupil's family (current, former and new students):
  // the guardian follows GUARDTYPE ("B" or "F" the father, "M" the mother: an empty guardian IC is
  // taken from that parent, an empty parent IC from the guardian's; other types leave the ICs
  // alone), then INCOME := HouseholdIncome of the three ICs.
  static void DeriveFamily(DbConnection& db, Dataset& ds);
  // The student's sex and the parent's relation shown in Malay ("Lelaki"/"Perempuan", "Bapa",
  // "Ibu" ...); the stored codes are unchanged.
  static void ShowMalayTexts(Dataset& students, Dataset& parents);

  // The writes below need the student form's edit right (the rights provider of tblStu, which the
  // window's navigator sets; without one every right is granted): ERightsError otherwise. The
  // parent, aid and dependant tables follow the same provider.
  // Gives the students of a class consecutive seat numbers in one transaction: the current ones
  // first, then those who quit during the year, each group in the order of the sort item
  // (0 name, 1 ID, 2 boys first by name, 3 girls first by name, 4 boys first by ID, 5 girls first
  // by ID). An error rolls every number back and reaches the caller.
  void RenumberSeats(const QString& cls, int sortTag);
  // Print selection by the answer "C" (the class), "S" (the whole standard: classes starting with
  // the class's first character) or "A" (every student row); any other answer changes nothing
  // and answers false.
  bool SetPrintSelection(const QString& answer, const QString& cls, bool selected);

  bool EditLogging() const { return tblStu->Logging() && TrxLog->LogType() == QLatin1String("E"); }
  bool FamilyChanged() const { return familyChanged_; }

  // Handlers (bound by the constructor).
  void DataModuleCreate();
  void dsStuStateChange(DataSource& source);
  void tblStuNewRecord(Dataset& ds);
  void tblStuBeforeEdit(Dataset& ds);
  void tblStuAfterEdit(Dataset& ds);
  void tblStuBeforePost(Dataset& ds);
  void tblStuAfterPost(Dataset& ds);
  void tblStuAfterCancel(Dataset& ds);
  void tblStuBeforeDelete(Dataset& ds);
  void tblStuAfterDelete(Dataset& ds);
  void tblStuCODEValidate(Field& f);
  void CheckForBlank(Field& f);
  // A required field left blank refused; for a race, religion or nationality of a school that has
  // no such codes yet (a new school), the message says where they are set up.
  static void RequireCodedValue(TdmMain& main, const Field& f);
  void tblStuBDATEValidate(Field& f);
  void tblStuQDATEValidate(Field& f);
  void tblStuUPSRC1Validate(Field& f);
  void tblStuUPSRPValidate(Field& f);
  void tblStuUPSRSPValidate(Field& f);
  void tblStuUNIFINTValidate(Field& f);
  void tblStuBCENRLNOValidate(Field& f);
  void tblParentNewRecord(Dataset& ds);
  void tblParentBeforeEdit(Dataset& ds);
  void tblParentBeforePost(Dataset& ds);
  void tblParentAfterPost(Dataset& ds);
  void tblSuppTrxNewRecord(Dataset& ds);
  void tblSuppTrxSUPPIDValidate(Field& f);
  void tblDepdTrxNewRecord(Dataset& ds);

  // ---- Aid and dependant rows (the Support and Dependent grids).
  // The key of an aid row (SUPPID) or a dependant row (DEPDIC) is typed only in a new row: on
  // stored rows it is read-only, whatever the state. Each key is once per student: a second one
  // is refused with "Record Already Exist !" when it is typed and again when the row is posted.
  void dsDetailStateChange(DataSource& source);
  // Aid and dependant rows are stored at once: they are refused ("Save The Student First !")
  // while the student is new and unsaved (a cancelled student would leave them behind) or there
  // is no student.
  void CheckStudentSaved() const;
  void tblDepdTrxDEPDICValidate(Field& f);
  // Where the window moves the focus next: a nation whose SMM is "2" asks for the place of birth
  // (a parent's: the nationality certificate); a hostel type whose SMM is "A4" or above asks
  // whether the student is OKU.
  bool ForeignNation(const QString& nation) const;
  bool HostelAsksOku(const QString& hostelType) const;

 private:
  void SetUpDetailRows();
  void CheckClassRights();
  // A birth or quit date: a date, and not after the work date of the login.
  void CheckEntryDate(const QDate& d) const;
  void CheckFormRight(int bit, const char* message) const;
  QString Str(const char* field) const;

  TdmMain& main_;
  TSysSettings settings_;
  QString class_;
  QDate lastRegDate_;
  bool familyChanged_ = false;
  QString oldName_, oldGIcNo_, oldFIcNo_, oldMIcNo_;
  QString oldParentName_, oldParentHPhone_;
  QString deletedClass_, deletedCode_;
  std::function<void()> deletionUpload_;  // the portal's record of the row being deleted
};
