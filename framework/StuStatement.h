#pragma once
// StudentStatementBuilder: the student query of a report's criteria, as SQL text with named
// placeholders and the values bound to them. Nothing of the criteria is ever written into the
// text: codes, classes and dates are all bound values.
//
// Range form: the saved statement (by default the student reports' "SELECT * FROM Student",
// "WHERE ", "Code BETWEEN :sFromCode AND :sToCode"), then, each beginning with " AND ", the class
// range, the registration-date range (before the class range where the report says so), the
// report's own range or clause, the status, and the order clause.
// Picked form (multi selection): "SELECT * FROM Student WHERE Code IN (:sPick0, :sPick1, ...)",
// one placeholder per picked code in pick order, then the order clause unless the report orders
// the picked rows itself. An empty pick is refused with "No Record to print !!!".
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class SqlQuery;

// One "From .. To" range over a student column: " AND <Column> >=:<FromParam> AND <Column>
// <=:<ToParam>".
struct TStuStatementRange {
  QString Column;
  QString FromParam, ToParam;
  QVariant From, To;
};

struct TStuStatementCriteria {
  enum class Status { Current, Quit, All };
  QString SavedSQL = DefaultSavedSQL();
  QString FromCode, ToCode;        // sFromCode, sToCode
  bool Multi = false;              // the picked codes instead of everything below
  QStringList Picked;              // in pick order
  bool ClassRange = true;          // " AND Class >=:StaClass AND Class <=:EndClass"
  QString FromClass, ToClass;
  bool CheckDate = false;          // " AND RegDate >=:StaDate AND RegDate <=:EndDate"
  QDate FromDate, ToDate;
  bool DateBeforeClass = false;    // the card, the master list and the certificate
  QList<TStuStatementRange> Ranges;  // the report's own ranges, after the date
  QString OwnClause;               // the report's own clause (" AND ..."), after its ranges
  QList<QPair<QString, QVariant>> OwnParams;
  Status State = Status::Current;
  QString OrderClause;             // " Order by Class,SeqNo"
  bool OrderWhenPicked = true;     // false: the picked form has no order clause

  static QString DefaultSavedSQL() {
    return QStringLiteral("SELECT * FROM Student\nWHERE \nCode BETWEEN :sFromCode AND :sToCode");
  }
};

struct TStuStatement {
  QString SQL;
  QList<QPair<QString, QVariant>> Params;  // in the order their placeholders appear
  QVariant Param(const QString& name) const;
  // Sets the query's text and binds every value (the query closed first).
  void ApplyTo(SqlQuery& query) const;
};

class StudentStatementBuilder {
 public:
  // Throws EQuorvelError "No Record to print !!!" for a picked form without a pick.
  static TStuStatement Build(const TStuStatementCriteria& c);
  // The status clause: "" for all students, " AND QDate is null" for current students,
  // " AND QDate is not null" for students who quit.
  static QString StatusClause(TStuStatementCriteria::Status status);
};
