// The marks of the bk_ copies, and the recovery of restructures that were interrupted.
#include <QSqlQuery>
#include <algorithm>

#include "DBStructureRecovery.h"
#include "DBStructureInternal.h"
#include "platform/db/Connection.h"

using namespace dbstructure;

namespace dbstructure {

void MarkBackup(DbConnection& c, const QString& bk, const QString& mark) {
  // COMMENT ON takes no parameters, so the mark is placed between quotes as it stands and must not
  // contain an apostrophe.
  c.ExecuteNonQuery(QStringLiteral("COMMENT ON TABLE ") + bk + QStringLiteral(" IS '") + mark + u'\'');
}

}  // namespace dbstructure

QString BackupTableName(const QString& tableName) { return QStringLiteral("bk_") + tableName; }

TBackupState BackupState(DbConnection& connection, const QString& tableName) {
  // No row means there is no copy. Any description other than the pending mark, a missing one
  // included, counts as Complete, and RestructureTable drops such a copy before it makes a new
  // one.
  QSqlQuery q = connection.Execute(
      QStringLiteral("SELECT CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
      {BackupTableName(tableName).toUpper()});
  if (!q.next()) return TBackupState::None;
  return q.value(0).toString() == kPendingMark ? TBackupState::Pending : TBackupState::Complete;
}

QStringList RecoverPendingRestructures(DbConnection& connection, const TDBTableList& schema, TRestructureReport* report) {
  // The names are gathered first and the query goes out of scope before any table is created or
  // dropped. Cutting three characters turns BK_ORDERS into ORDERS.
  QStringList pending;
  {
    QSqlQuery q = connection.Execute(QStringLiteral(
        "SELECT RDB$RELATION_NAME, CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$RELATIONS "
        "WHERE RDB$RELATION_NAME STARTING WITH 'BK_' AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    while (q.next())
      if (q.value(1).toString() == kPendingMark) pending << Trimmed(q.value(0)).mid(3);
  }
  if (pending.isEmpty()) return {};
  TDBTableList existing;
  // This is a snapshot taken before any repair; the loop does not refresh it after creating or
  // dropping a table.
  existing.LoadFromDatabase(connection);
  QStringList recovered;
  for (const QString& upperName : pending) {
    const TDBStructure* def = schema.Find(upperName);
    const TDBStructure* bkDef = existing.Find(QStringLiteral("BK_") + upperName);
    // A copy whose table is not in the schema is passed over and keeps its pending mark.
    if (!def || !bkDef) continue;
    const QString bk = BackupTableName(def->TableName);
    const qint64 backupRows = CountRows(connection, bk);
    const bool liveExists = existing.Find(upperName) != nullptr;
    const qint64 liveRows = liveExists ? CountRows(connection, def->TableName) : 0;
    // The decision rests on row counts alone. Two empty tables also match here, so the next branch
    // is reached only when the live table has rows, for example 120 against 0 in the copy.
    if (liveExists && liveRows == backupRows) {
      MarkBackup(connection, bk, kCompleteMark);  // the live table holds every row
    } else if (liveExists && backupRows == 0) {
      connection.ExecuteNonQuery(QStringLiteral("DROP TABLE ") + bk);  // the copy never got its rows
    } else if (!liveExists || liveRows == 0) {
      // An empty live table may still have a form other than the schema's, so the copy goes into
      // the columns it really has. Only a missing table is created from the schema.
      const TDBStructure* liveDef = liveExists ? existing.Find(upperName) : def;
      if (!liveExists) CreateTableFromStructure(*def, connection);
      TRestructureOptions opt;
      opt.Report = report;
      CopyBack(connection, *liveDef, *bkDef, bk, opt);
      // The check comes before the mark is changed, so after a failure the copy stays pending and
      // a later run finds it again.
      if (CountRows(connection, def->TableName) != backupRows)
        throw EQuorvelError(QStringLiteral("Unable to Restructure Table : %1\n\nThe rows kept in %2 could not be put back.")
                                .arg(def->TableName, bk));
      MarkBackup(connection, bk, kCompleteMark);
      recovered << def->TableName;
    } else {
      // Both tables hold rows but in different numbers, say 30 and 100, so neither can be taken as
      // the full set and the choice is left to a person.
      throw EQuorvelError(QStringLiteral("Unable to Restructure Table : %1\n\nTable %2 holds %3 rows and table %4 holds %5 "
                                         "from an unfinished restructure. Nothing was changed; please ask for support.")
                              .arg(def->TableName, def->TableName)
                              .arg(liveRows)
                              .arg(bk)
                              .arg(backupRows));
    }
  }
  return recovered;
}
