/*
 * Looks for a key in a fixed list of table and column pairs and turns the hits into one refusal
 * text. CheckNotUsed runs FindWhereUsed and throws when anything was found. LockReferencedRow
 * serves the other side, the writer that is about to add a reference.
 */
#include "WhereUsed.h"

#include "framework/kvCalendar.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

QStringList FindWhereUsed(DbConnection& db, const QVariant& key, const QList<TWhereUsed>& places,
                          const TProgressFn& progress) {
  QStringList found;
  int counter = 0;
  const int total = static_cast<int>(places.size());
  for (const TWhereUsed& p : places) {
    if (progress) progress(total > 0 ? counter * 100 / total : 0, QStringLiteral("Table Name: ") + p.table);
    CheckWhereUsed(db, p.table, {p.column}, {key}, p.caption, nullptr, total, counter, found);
  }
  if (progress) progress(100, QString());
  return found;
}

void CheckNotUsed(DbConnection& db, const QString& code, const QList<TWhereUsed>& places,
                  const TProgressFn& progress) {
  const QStringList found = FindWhereUsed(db, code, places, progress);
  if (!found.isEmpty())
    throw EQuorvelError(QStringLiteral("Cannot Delete ") + code + QLatin1Char('\n') + found.join(QLatin1Char('\n')));
}

bool LockReferencedRow(DbConnection& db, const QString& table, const QString& keyColumn, const QVariant& key) {
  // SQL cannot bind table and column names as parameters, so both pass CheckIdentifier before they
  // enter the text; the key itself is bound.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? WITH LOCK")
                               .arg(SqlDataset::CheckIdentifier(keyColumn), SqlDataset::CheckIdentifier(table)),
                           {key});
  return q.next();
}
