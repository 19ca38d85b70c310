// Restructuring one table through its bk_ copy.
#include <QSqlQuery>
#include <algorithm>

#include "DBStructureRestructure.h"
#include "DBStructureInternal.h"
#include "DBStructureRecovery.h"
#include "DBStructureUi.h"
#include "platform/db/Connection.h"

using namespace dbstructure;

namespace dbstructure {

[[noreturn]] void RaiseRestructureError(const QString& table, const QString& reason) {
  throw EDatabaseError(QStringLiteral("Unable to Restructure Table : ") + table + QStringLiteral("\n\n") + reason);
}

QString ErrorText(const std::exception& e) {
  // Program errors carry their text as a QString; others offer only what(), which is read in the
  // local 8-bit encoding. The dynamic cast works because the callers catch by reference.
  if (auto* q = dynamic_cast<const EQuorvelError*>(&e)) return q->Message();
  return QString::fromLocal8Bit(e.what());
}


void DropTableIfExists(DbConnection& c, const QString& name) {
  // DROP TABLE fails on a missing table, and the clean-up paths below cannot know how far the work
  // had come.
  if (TableExists(c, name)) c.ExecuteNonQuery(QStringLiteral("DROP TABLE ") + name);
}


}  // namespace dbstructure

void RestructureTable(const TDBStructure& newDef, DbConnection& connection, const TDBStructure& oldDef,
                      const TRestructureOptions& options) {
  const QString table = newDef.TableName;
  const QString bk = BackupTableName(table);
  auto step = [&](const char* name) {
    if (options.StepHook) options.StepHook(QString::fromLatin1(name));
  };

  // 1. The copy of the old rows; the live table is not touched until it holds every row.
  const TBackupState earlier = BackupState(connection, table);
  qint64 expected = 0;
  // A pending copy may hold the only full set of rows, so it must not be dropped here.
  // RecoverPendingRestructures has to settle it first.
  if (earlier == TBackupState::Pending)
    RaiseRestructureError(table, QStringLiteral("Table %1 holds the rows of an unfinished restructure.").arg(bk));
  try {
    if (earlier == TBackupState::Complete) connection.ExecuteNonQuery(QStringLiteral("DROP TABLE ") + bk);
    TDBStructure backup(bk);
    // Only the fields are taken over, so the copy has no key or index definitions from the old
    // table.
    backup.FieldDefs = oldDef.FieldDefs;
    CreateTableFromStructure(backup, connection);
    // The mark is set before the rows go in, so a run cut short during the insert leaves a copy
    // that recovery can recognise.
    MarkBackup(connection, bk, kPendingMark);
    QStringList oldCols;
    for (const TFieldDef& f : oldDef.FieldDefs) oldCols << f.Name;
    // The insert names no target columns. It relies on the copy having been created from the same
    // FieldDefs, in the same order as oldCols.
    connection.ExecuteNonQuery(QStringLiteral("INSERT INTO ") + bk + QStringLiteral(" SELECT ") + oldCols.join(u',') +
                               QStringLiteral(" FROM ") + table);
    const qint64 live = CountRows(connection, table);
    const qint64 copied = CountRows(connection, bk);
    if (live != copied)
      throw EQuorvelError(QStringLiteral("The copy holds %1 of %2 rows.").arg(copied).arg(live));
    expected = copied;
    // Checked while the live table still exists, so a value that does not fit a required column
    // stops the run before anything is dropped.
    CheckRequiredColumns(connection, newDef, oldDef, bk);
  } catch (const std::exception& e) {
    const QString reason = ErrorText(e);
    // The live table is intact; a partial copy is of no use.
    try {
      // Only a pending copy is removed; one marked complete by an earlier run stays if its drop
      // was what failed. Errors of this clean-up are swallowed so that the first reason reaches
      // the caller.
      if (BackupState(connection, table) == TBackupState::Pending) DropTableIfExists(connection, bk);
    } catch (const std::exception&) {
    }
    RaiseRestructureError(table, reason + QStringLiteral("\n\nThe table was left as it was."));
  }
  // This hook runs outside both try blocks: an exception thrown by it goes straight to the caller
  // and leaves the copy pending. The hooks below run inside the try, so a standard exception from
  // them triggers the restore.
  step("backup");

  // 2. The new table, filled from the copy.
  try {
    // From here until the new table is filled, the copy is the only holder of the rows.
    connection.ExecuteNonQuery(QStringLiteral("DROP TABLE ") + table);
    step("dropped");
    connection.ExecuteNonQuery(newDef.CreateTableSQL());
    step("table");
    // The secondary indexes exist before the rows arrive, so a duplicate in a unique one already
    // fails during CopyBack, while the copy can still restore the old table.
    for (const TIndexDef& ix : newDef.IndexDefs)
      if (!ix.IsPrimary()) connection.ExecuteNonQuery(newDef.CreateIndexSQL(ix));
    step("created");
    CopyBack(connection, newDef, oldDef, bk, options);
    const qint64 now = CountRows(connection, table);
    if (now != expected)
      throw EQuorvelError(QStringLiteral("The new table holds %1 of %2 rows.").arg(now).arg(expected));
    step("copied");
    MarkBackup(connection, bk, kCompleteMark);
  } catch (const std::exception& e) {
    // Put the table back as it was.
    const QString reason = ErrorText(e);
    try {
      // An open transaction from the failed step is ended first, so that the restore does not
      // build on its half-done work.
      if (connection.InTransaction()) connection.Rollback();
      // What stands under this name now may be nothing, or a new table that is empty or partly
      // filled, so it is removed and rebuilt from oldDef.
      DropTableIfExists(connection, table);
      CreateTableFromStructure(oldDef, connection);
      QStringList cols;
      for (const TFieldDef& f : oldDef.FieldDefs) cols << f.Name;
      connection.ExecuteNonQuery(QStringLiteral("INSERT INTO ") + table + u'(' + cols.join(u',') +
                                 QStringLiteral(") SELECT ") + cols.join(u',') + QStringLiteral(" FROM ") + bk);
      const qint64 restored = CountRows(connection, table);
      if (restored != expected)
        throw EQuorvelError(QStringLiteral("%1 of %2 rows put back").arg(restored).arg(expected));
      // The copy goes only after the counts agree. If the restore fails earlier, it keeps its
      // pending mark and recovery can use it.
      connection.ExecuteNonQuery(QStringLiteral("DROP TABLE ") + bk);
    } catch (const std::exception& e2) {
      RaiseRestructureError(table, reason + QStringLiteral("\n\nThe rows are kept in table ") + bk +
                                       QStringLiteral("; the next upgrade puts them back (") + ErrorText(e2) +
                                       QStringLiteral(")."));
    }
    // Reached when the restore succeeded; the caller still gets an exception, because the table
    // has its old form and not the requested one.
    RaiseRestructureError(table, reason + QStringLiteral("\n\nThe table was left as it was."));
  }
}
