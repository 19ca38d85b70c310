#pragma once
// THemImport, the import of new students from the HEM system: the rows of its table TMurid whose
// standard ("KodTingkatan/Tahun", D1 .. D6) lies in the class range become Student rows, their
// fathers and mothers Parent rows (when no row of that IC is on file), and the rows of its table
// TBantuan SuppTrx rows. The HEM database is reached through the ODBC user data source "Hem".
//
// The whole import is one transaction: a row that fails leaves nothing behind. The students are read
// and inserted row by row, each text checked against its column first, so a row the school
// cannot store (too long, a NUL character, text the source could not decode) stops the import at
// once with the HEM student and field named. Each student is
// inserted under a temporary code; at the end only the students this import inserted get their
// codes, counted from the starting ID through the open classes of the standards in class-position
// order (then any other class), and their sequence numbers after the class's own, in the order
// the standard's result settings give (by name, or by sex and name). A new code that some student
// already has stops the import.
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include "framework/Session.h"

class DbConnection;
class QSqlQuery;
class QSqlRecord;
class TNulFields;

// Opens the ODBC user data source "Hem" (another name only where a caller must reach another
// source) under the connection name given; any failure gives
// ODBC User data source "Hem" not found !
QSqlDatabase OpenHemDataSource(const QString& connectionName, const QString& dataSource = QStringLiteral("Hem"));

struct THemImportCriteria {
  QString FromClass, ToClass;
  QString StartID;  // the first new student code
};

class THemImport {
 public:
  // The session is the login's: a run needs the right of the text-file import and export window.
  THemImport(DbConnection& school, QSqlDatabase hem, TSessionInfo session);

  // The class range's fault, or the missing starting ID; empty when the import may run.
  static QString Check(const THemImportCriteria& c);
  // The order of the students in their classes, by the RESULTDEF row of the first standard at or
  // after the start class's: " ORDER BY Name", " ORDER BY Sex DESC, Name", " ORDER BY Sex, Name"
  // or nothing.
  QString OrderClause(const QString& fromClass) const;
  // "Import HEM from Class 1A to 6Z ? ( ORDER BY Name )"
  QString Question(const THemImportCriteria& c) const;
  // Runs the import; answers the number of students inserted. Throws on any failure, after
  // rolling everything back.
  int Run(const THemImportCriteria& c);

  // The codes the last run gave, in the order given (for the caller's message).
  const QStringList& NewCodes() const { return newCodes_; }
  // What the clerk should check after the last run: the classes the import put students in that
  // the school has no open class of (HEM's class name gave another letter), each with the new
  // codes of its students ("Class 5M is not a class of the school: S0102"); empty when none.
  QStringList UnknownClassNotes() const;

  // The pupils of the last run whose HEM texts hold letters Malay, Chinese and Tamil writing do not
  // use (what a data source gives for bytes it could not decode), each with the HEM fields to
  // check; empty when none.
  QStringList TextNotes() const;
  // What the clerk should know of the pupils' starting date: the work date they were given when the
  // school has no semester start yet; empty otherwise.
  const QString& RegDateNote() const { return regDateNote_; }

  // An address split at commas (runs of commas count as one) into three lines; a fourth part
  // goes after the third line with a blank, further parts are dropped.
  static QStringList SplitAddress(const QString& address);

 private:
  // One value of a row as it goes to a column of the school, with the HEM field it came from (none
  // for what the import makes itself: only a HEM text is checked).
  struct ColumnValue {
    ColumnValue(const char* c, QVariant v, QString s = {}) : column(c), value(std::move(v)), source(std::move(s)) {}
    const char* column;
    QVariant value;
    QString source;
  };
  // Inserts a row after checking each HEM text against its column (EQuorvelError naming the field).
  void insertChecked(const QString& table, const QList<ColumnValue>& values);
  QString mapped(const QString& table, const QString& column, const QVariant& smm);
  QString nextTempCode(QString& counter);
  // Inserts one HEM student with his parents and aid rows under a new temporary code (returned).
  QString importRow(const QSqlRecord& r, const QVariant& regDate, QString& counter, QSqlQuery& aid, const TNulFields& aidNuls);
  void insertParent(const QSqlRecord& r, const QString& icNo, bool father);
  void renumber(const THemImportCriteria& c, const QStringList& imported);
  DbConnection& db_;
  QSqlDatabase hem_;
  TSessionInfo session_;
  QStringList newCodes_;
  QStringList newClasses_;  // the class of each new code, in the same order
  QString regDateNote_;
  QStringList rowSuspects_;                           // the HEM fields of the row being imported
  QSet<QString> cutFields_;                           // its HEM fields the data source cut at a NUL
  QList<std::pair<QString, QStringList>> suspects_;   // pupil code -> HEM fields to check
  QHash<QString, QString> finalCode_;                 // temporary code -> the code given
  QHash<QString, QHash<QString, int>> lengths_;  // text column lengths by table
};
