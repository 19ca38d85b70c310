#pragma once
// TdmStuH: the former students (STUDENT rows whose quit year GYEAR is not 0), one at a time in ID
// order, corrected under narrower rules than the current students (no quit-date, loan, mark or
// absence check, no audit trail, no portal), and the return of a former student to a current
// class. The guardian and household income are derived before every save exactly as for the
// current students (TdmStu::DeriveFamily).
//
// Every dataset works on the main connection; a correction commits on its own, a return in one
// transaction. A rule that fails throws EQuorvelError with the user's message; the module shows
// nothing.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include "framework/DataModule.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"

class TdmMain;

class TdmStuH : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmStuH(TdmMain& main, QObject* owner = nullptr);
  ~TdmStuH() override;

  SqlTable* tblStu;  // STUDENT by Code, filtered to GYear<>0
  DataSource* dsStu;
  SqlQuery* sqlLookup;   // the search list
  SqlQuery* sqlLibrary;  // the shown student's open loans and loans paid above their fine
  DataSource* dsLibrary;

  // The number of former students.
  int CountExStudents() const;
  // The open classes in standard and position order: where a former student may return.
  QStringList OpenClasses() const;
  // Reads the loans of a student into sqlLibrary (an old school without the library tables
  // shows none).
  void OpenLibrary(const QString& code);

  // The remark a returned student keeps: the stored remark, a line feed, and his enrolment and
  // quit history ("Previous Record: Enroll on <date> in Standard <std>; Have been quit on <date>
  // to <school> because <reason>; Last Class: <class>"), dates as dd/mm/yyyy, empty when none.
  static QString ReturnRemark(const QString& remark, const QDate& regDate, const QString& regStd, const QDate& qDate,
                              const QString& quitTo, const QString& qRem, const QString& lastClass);
  // Returns former student `code` to class `cls` from `startDate` in one transaction: seated after
  // the class's last current student (1 in a class without one), the class as starting standard,
  // GYEAR 0, the quit data emptied, the history appended to the remark; every other column
  // kept. Needs the second extra right of the window (bit 5 of the rights provider of tblStu) or
  // a supervisor or the service user (ERightsError otherwise). Answers the new seat. The student
  // list and the main module's current students are read again.
  int ReturnToClass(const QString& code, const QString& cls, const QDate& startDate);
  // Whether the login may return a former student (the check ReturnToClass makes).
  bool MayReturn() const;

  // Handlers (bound by the constructor).
  void dsStuStateChange(DataSource& source);
  void tblStuBeforePost(Dataset& ds);
  void tblStuAfterPost(Dataset& ds);
  void CheckForBlank(Field& f);
  void tblStuBDATEValidate(Field& f);
  void tblStuQDATEValidate(Field& f);
  void tblStuUPSRC1Validate(Field& f);
  void tblStuUPSRPValidate(Field& f);
  void tblStuUPSRSPValidate(Field& f);
  void tblStuUNIFINTValidate(Field& f);

 private:
  void DataModuleCreate();
  TdmMain& main_;
};
