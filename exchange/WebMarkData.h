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
// time instead. A remote grade "T" arrives empty. An empty remote mark is no mark: a row without
// mark or grade leaves the student's stored line as it is, a grade without a mark keeps the
// stored mark (-1, absent, on a new line). Heights and weights and comments add one ImportLog row
// ("H/W", "CMT") per class imported.
//
// The remote database is another system's and may hold what the school would never store: a
// row is refused, and named in Refused, when its mark is not a finite number in the subject's
// range, a grade subject's line holds a mark or a grade other than "A" to "F", its student is
// not one of the school's (a student ID with a NUL character in it included) or, on a mark
// sheet, not of the sheet's class, its student is on the sheet already, a text of it is longer
// than the school's field keeps, a height or weight is not one a child can measure (0, not
// measured, or kHeightMin..kHeightMax cm, kWeightMin..kWeightMax kg), or a comment code is not in
// the comment table. A refused student keeps the line the school had for him; a sheet of which
// no row is taken stays as it was. A comment sheet keeps, besides, the comments of the students
// the remote sheet does not name.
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
  int Kept = 0;          // the remote mark rows without mark or grade: the student keeps his line
  QStringList Refused;   // one line per remote row left out: class, sheet, student, value and why
};

enum class TWebSheetKind { Growth, Comment };

// What a child can measure: a height in centimetres and a weight in kilograms outside these is a
// slip (another unit, a stray digit), never stored. 0 is the entry's "not measured".
constexpr double kHeightMin = 40, kHeightMax = 200;
constexpr double kWeightMin = 5, kWeightMax = 150;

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
