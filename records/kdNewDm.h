#pragma once
// TdmNew: the intake register (STUNEW), next year's first-standard pupils registered before the
// year end: one new student at a time of the chosen class, the parents and guardians (PARENT rows
// shared with the student register), the ID series and the seat numbers. The family is derived
// before a save exactly as for the students (TdmStu::DeriveFamily).
//
// New IDs start at SYSCONFIG.NEWSTUID and continue from the numerically highest code of the
// intake, never taking a code any STUDENT row (current or former) holds. The re-assignment of
// every ID and seat and the sort of one class's seats each run in one transaction: an error
// changes nothing.
//
// Every dataset works on the main connection. A rule that fails throws EQuorvelError with the
// user's message; the module shows nothing.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include "framework/DataModule.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"

class TdmMain;

class TdmNew : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmNew(TdmMain& main, QObject* owner = nullptr);
  ~TdmNew() override;

  SqlTable* tblStu;  // STUNEW by Class;SeqNo, filtered by the chosen class
  DataSource* dsStu;
  SqlQuery* sqlLookup;  // the search list
  SqlTable* tblParent;  // PARENT by ICNo: the parent panel's row
  DataSource* dsParent;
  SqlQuery* sqlStu;  // the students (current and former) of the parent shown
  DataSource* dsStuList;

  // Switches the class filter off, remembers the class and, when it is not empty, shows only the
  // new students of that class.
  void SetClassFilter(const QString& cls);
  QString ChosenClass() const { return class_; }

  // The open classes of the intake's standard (the first standard), in position order.
  QStringList IntakeClasses() const;
  // The intake's standard: that of the first result settings row (the lowest), "1" without one.
  QString IntakeStandard() const;
  int CountAll() const;
  int CountClass(const QString& cls) const;

  // The ID a new student is offered: SYSCONFIG.NEWSTUID while the intake is empty, else the
  // code after the numerically highest intake code; either way moved on past every code a
  // student or another new student holds. Empty while no starting ID is configured or the
  // series has no code left: the user types one.
  QString NextStudentID() const;
  // Whether the login may re-assign the IDs: the window's second extra right (bit 5 of the
  // rights provider of tblStu), a supervisor or the service user.
  bool MayReassign() const;
  // The order of the re-assignment: the BYGENDER of the first result settings row, as the order
  // clause of the seat numbering (by name; boys or girls first). Empty for an unknown value.
  QString ReassignOrder() const;
  // Hands out every ID and seat of the intake again in one transaction: for each open class of
  // the intake's standard in position order, its new students in ReassignOrder get the IDs from
  // SYSCONFIG.NEWSTUID on (skipping the codes students and the untouched intake rows hold) and
  // the seats 1, 2, 3 ...; rows of other classes keep theirs. Answers the number of rows
  // renumbered. Needs MayReassign (ERightsError otherwise).
  int ReassignIDs();
  // Renumbers the seats of one class in one transaction, by the sort item (0 name, 1 ID, 2 boys
  // first by name, 3 girls first by name, 4 boys first by ID, 5 girls first by ID). For a
  // supervisor or the service user only (ERightsError otherwise).
  int SortSeats(const QString& cls, int sortTag);

  // Handlers (bound by the constructor).
  void dsStuStateChange(DataSource& source);
  void tblStuNewRecord(Dataset& ds);
  void tblStuBeforeEdit(Dataset& ds);
  void tblStuBeforePost(Dataset& ds);
  void tblStuAfterPost(Dataset& ds);
  void tblStuAfterDelete(Dataset& ds);
  void tblStuCODEValidate(Field& f);
  void CheckForBlank(Field& f);
  void tblStuBDATEValidate(Field& f);
  void tblParentBeforePost(Dataset& ds);
  void tblParentAfterPost(Dataset& ds);

 private:
  void DataModuleCreate();
  void RefreshAfterRenumber();
  TdmMain& main_;
  QString class_;
  QDate lastRegDate_;
};
