#pragma once
// TWebMarkImport: fetches the class sheets kept in the remote results database into the school's
// database, replacing the local sheets of the same class and period: mark sheets of a test
// (MarkSh/MarkShD), height and weight sheets of a semester (StuGrow/StuGrowD) and comment sheets
// of a semester (StuCome/StuComeD). One bound remote query per import, walked once in class
// order; each class is written in one local transaction (its removal, its rows and its ImportLog
// row), so a failure leaves that class as it was and stops the import with the database's
// message; the classes before it stay imported.
//
// Marks: a class whose standard has the test closed is skipped and named; a class with a waiting
// ImportLog row (no Import_By) is not written, the row is stamped "MARK" with the user and the
// time instead. A remote grade "T" arrives empty, an empty mark as 0. Heights and weights and
// comments add one ImportLog row ("H/W", "CMT") per class imported.
//
// The remote database is another system's and may hold what the school would never store: a
// row is refused, and named in Refused, when its mark is not a finite number in the subject's
// range, its student is not one of the school's (a student ID with a NUL character in it
// included), its student is on the sheet already, or a text of it is longer than the school's
// field keeps (the texts of heights, weights and comments too). A refused student keeps the line
// the school had for him; a sheet of which no row is taken stays as it was.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include "framework/Session.h"

class DbConnection;

struct TWebImportCriteria {
  QString FromClass, ToClass;
  int Year = 0;
  int TestNo = 1;  // the test (marks) or the semester (heights and weights, comments)
};

struct TWebImportResult {
  QStringList Imported;  // the classes replaced
  QStringList Stamped;   // the classes left for a waiting ImportLog row
  QStringList Closed;    // the classes skipped for a closed test
  int Stored = 0;        // the remote rows stored
  QStringList Refused;   // one line per remote row left out: class, sheet, student, value and why
};

enum class TWebSheetKind { Growth, Comment };

class TWebMarkImport {
 public:
  // The session is the login's: an import needs the right of Import Web Mark and is logged under
  // the login's code.
  TWebMarkImport(DbConnection& local, DbConnection& remote, TSessionInfo session);

  TWebImportResult ImportMarks(const TWebImportCriteria& c);
  TWebImportResult ImportSheets(TWebSheetKind kind, const TWebImportCriteria& c);

  // Told "Class ID: <class>" and the percentage done as each class begins.
  std::function<void(const QString& status, int percent)> OnProgress;
  // The time stamped into ImportLog (default: now).
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

 private:
  DbConnection& local_;
  DbConnection& remote_;
  TSessionInfo session_;
  QString user_;
};
