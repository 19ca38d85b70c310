/*
 * Loads the settings row into plain values, and writes a one-row table by counting its rows first
 * and then choosing UPDATE or INSERT.
 */
#include "SysSettings.h"

#include <QSqlQuery>

#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

TSysSettings TSysSettings::Read(DbConnection& db) {
  TSysSettings s;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT FIRST 1 SecuChk, TESSSTU, TESSTCH FROM SysConfig"));
  if (q.next()) {
    s.SecuChk = q.value(0).toInt();
    // Only 1 switches a portal on: NULL or text that is no number converts to 0, and 2 also gives
    // false.
    s.PortalStudents = q.value(1).toInt() == 1;
    s.PortalTeachers = q.value(2).toInt() == 1;
  }
  return s;
}

bool UpsertSingleRow(DbConnection& db, const QString& table, const QStringList& columns, const QVariantList& values) {
  // Identifiers cannot be bound as "?" parameters, so they are checked before they are joined into
  // the SQL.
  const QString t = SqlDataset::CheckIdentifier(table);
  QStringList cols;
  for (const QString& c : columns) cols << SqlDataset::CheckIdentifier(c);
  TransactionGuard tx(db);
  const bool exists = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t).toInt() > 0;
  if (exists) {
    QStringList sets;
    for (const QString& c : cols) sets << c + QStringLiteral(" = ?");
    // There is no WHERE, so every row of the table would change. Values bind by position and must
    // follow the order of columns.
    db.ExecuteNonQuery(QStringLiteral("UPDATE %1 SET %2").arg(t, sets.join(QStringLiteral(", "))), values);
  } else {
    // Two columns A and B give "(A,B) VALUES (?,?)".
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(t, cols.join(u','), QStringList(cols.size(), QStringLiteral("?")).join(u',')),
                       values);
  }
  tx.Commit();
  return !exists;
}
