#include "SeatNumbers.h"

#include <QSqlQuery>
#include <QStringList>

#include "platform/db/Connection.h"

QString SeatOrderClause(int byGender, int mainOrder) {
  const QString key = mainOrder != 0 ? QStringLiteral("Code") : QStringLiteral("Name");
  switch (byGender) {
    case 0: return QStringLiteral(" ORDER BY ") + key;
    case 1: return QStringLiteral(" ORDER BY Sex DESC, ") + key;
    case 2: return QStringLiteral(" ORDER BY Sex, ") + key;
    default: return {};
  }
}

namespace {
QStringList StudentsOf(DbConnection& db, const QString& cls, const QString& orderClause, bool quit) {
  // The order clause is one of SeatOrderClause's fixed texts.
  const QString sql = QStringLiteral("SELECT Code FROM Student WHERE QDate is %1 and GYear=0 AND Class = ?")
                          .arg(quit ? QStringLiteral("not null") : QStringLiteral("null")) +
                      orderClause;
  QStringList codes;
  QSqlQuery q = db.Execute(sql, {cls});
  while (q.next()) codes << q.value(0).toString();
  return codes;
}
}  // namespace

int NumberClassSeats(DbConnection& db, const QString& cls, int byGender, int mainOrder, bool withQuit) {
  const QString orderClause = SeatOrderClause(byGender, mainOrder);
  TransactionGuard guard(db);
  int seq = 0;
  for (const bool quit : {false, true}) {
    if (quit && !withQuit) break;
    for (const QString& code : StudentsOf(db, cls, orderClause, quit))
      db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET SeqNo = ? WHERE Code = ?"), {++seq, code});
  }
  guard.Commit();
  return seq;
}

int NextClassSeat(DbConnection& db, const QString& cls) {
  return db.Scalar(QStringLiteral("SELECT MAX(SeqNo) FROM Student WHERE GYear=0 AND Class=?"), {cls}).toInt() + 1;
}

int RenumberStandardSeats(DbConnection& db, const QString& standard, int byGender, int mainOrder, bool withQuit) {
  if (standard.isEmpty()) throw EQuorvelError(QStringLiteral("Standard must have a value !"));
  TransactionGuard guard(db);
  // A prefix match without wildcards: the standard's own characters match only themselves.
  db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET SeqNo = 0 WHERE Class STARTING WITH ?"), {standard});
  // The standard's classes are those whose code begins with it, the pupils just unnumbered: a
  // class's standard is the first character of its code (CLASSSTD is set from it on every save,
  // and a class stored without CLASSSTD still belongs to that standard).
  QStringList classes;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code FROM Class WHERE Code STARTING WITH ? AND COALESCE(Closed, 0) = 0 "
                                            "ORDER BY ClassPos, Code"),
                             {standard});
    while (q.next()) classes << q.value(0).toString();
  }
  for (const QString& cls : classes) NumberClassSeats(db, cls, byGender, mainOrder, withQuit);
  guard.Commit();
  return int(classes.size());
}

int NumberIntakeSeats(DbConnection& db, const QString& cls, int byGender, int mainOrder) {
  TransactionGuard guard(db);
  QStringList codes;
  {
    // The order clause is one of SeatOrderClause's fixed texts.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code FROM StuNew WHERE Class = ?") + SeatOrderClause(byGender, mainOrder), {cls});
    while (q.next()) codes << q.value(0).toString();
  }
  int seq = 0;
  for (const QString& code : codes) db.ExecuteNonQuery(QStringLiteral("UPDATE StuNew SET SeqNo = ? WHERE Code = ?"), {++seq, code});
  guard.Commit();
  return seq;
}
