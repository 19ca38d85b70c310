#pragma once
// TdmTransf: moving a current student to another class during the year, leaving a trace in the
// old class. In one transaction: a copy of the student's row stays in the old class under a copy
// code (the ID with "T" appended; a 10-character ID gives its first 9 characters and "T"),
// marked as having left on the transfer date towards the new class (OldCode = the student ID);
// the student's own row moves to the new class on the next free seat (SeatNumbers), with the
// transfer date and the old class. The copy carries the student's particulars; columns it does
// not carry take their defaults.
//
// A stored copy is overwritten only when it is this student's copy of this year (GYear 0,
// OldCode = the student ID), so a second transfer of the same student in a year replaces his
// first copy. A copy code held by any other row (another student whose 10-character ID shares
// its first 9 characters, an ID that ends in "T", a former student) is never touched: the
// character before "T" is replaced by the first of 0-9, A-Z that gives a free code.
#include <QDate>
#include <QObject>
#include <QString>

#include "framework/DataModule.h"
#include "platform/data/DataSource.h"

class TdmMain;

class TdmTransf : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmTransf(TdmMain& main, QObject* owner = nullptr);
  ~TdmTransf() override;

  // The current students without a quit date, by Code: the student lookup of the window.
  SqlQuery* sqlStu = nullptr;
  DataSource* dsStu = nullptr;

  // Opens the student lookup and opens or refreshes the main module's classes and students.
  void Open();

  struct TTransfer {
    QString CopyCode;  // the code of the copy left in the old class
    QString OldClass;
    int Seat = 0;  // the student's seat in the new class
  };
  // Transfers the student; EQuorvelError (nothing changed) when the student is not a current
  // student without a quit date, the class is unknown or is his own, or no copy code is free;
  // a database error rolls the whole transfer back.
  TTransfer TransferStudent(const QString& studentCode, const QString& newClass, const QDate& transferDate);

  // The first copy code of an ID: "20020022" -> "20020022T", "2013000123" -> "201300012T".
  static QString CopyCodeOf(const QString& studentCode);

 private:
  TdmMain& main_;
};
