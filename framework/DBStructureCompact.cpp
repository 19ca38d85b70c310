// Compacting: dropping the bk_ copies whose every value is in the live table.
#include <QHash>
#include <QSqlQuery>
#include <algorithm>

#include "DBStructureCompact.h"
#include "DBStructureInternal.h"
#include "DBStructureRecovery.h"
#include "DBStructureUi.h"
#include "platform/db/Connection.h"

using namespace dbstructure;

namespace {

// A condition true when a value of the column holds data (not empty, not zero).
QString HoldsData(const TFieldDef& f, const QString& col) {
  // A NULL makes each of these comparisons unknown, so the row is not counted. Text of blanks
  // alone and a number 0 also count as empty, while for dates and binary blobs whatever is not
  // NULL counts as data.
  switch (TypeFamily(f.DataType)) {
    case TTypeFamily::Text: return QStringLiteral("TRIM(%1) <> ''").arg(col);
    case TTypeFamily::Small:
    case TTypeFamily::Integer:
    case TTypeFamily::Float: return QStringLiteral("%1 <> 0").arg(col);
    case TTypeFamily::TextBlob: return QStringLiteral("CHAR_LENGTH(%1) > 0").arg(col);
    default: return QStringLiteral("%1 IS NOT NULL").arg(col);
  }
}

// Why the backup may not be dropped ("" when every value it holds is in the live table): a
// column the live table lacks that holds data, or rows whose values the live table does not
// have (matched on the live table's key, every common column compared).
QString BackupStillNeeded(DbConnection& c, const TDBStructure& live, const TDBStructure& backup) {
  QStringList gone;
  QStringList match;
  const QStringList keys = live.KeyFields();
  for (const TFieldDef& bf : backup.FieldDefs) {
    const int li = live.FieldIndex(bf.Name);
    // A column the live table lacks cannot be compared row by row, so it blocks the drop as soon
    // as one row holds data in it, and stays out of the match.
    if (li < 0) {
      const qint64 n =
          c.Scalar(QStringLiteral("SELECT Count(*) FROM %1 WHERE %2").arg(backup.TableName, HoldsData(bf, bf.Name))).toLongLong();
      if (n > 0) gone << QStringLiteral("column %1 (%2 values) is no longer in the table").arg(bf.Name).arg(n);
      continue;
    }
    const bool key = keys.contains(bf.Name, Qt::CaseInsensitive);
    // IS NOT DISTINCT FROM treats two NULLs as equal. With a plain "=" a column empty on both
    // sides would compare as unknown, and an unchanged row would count as lost. Live key columns
    // cannot be NULL, so "=" is enough for them.
    match << (key ? QStringLiteral("l.%1 = b.%1") : QStringLiteral("l.%1 IS NOT DISTINCT FROM b.%1")).arg(bf.Name);
  }
  // Without a common column the WHERE of the subquery would be empty and the statement invalid.
  if (!match.isEmpty()) {
    // Counts backup rows with no full match: if the backup has (1, A) and (2, B) and the live
    // table (1, A) and (2, C), the count is 1. A live row edited or deleted since the upgrade
    // therefore also keeps the backup.
    const qint64 n = c.Scalar(QStringLiteral("SELECT Count(*) FROM %1 b WHERE NOT EXISTS (SELECT 1 FROM %2 l WHERE %3)")
                                  .arg(backup.TableName, live.TableName, match.join(QStringLiteral(" AND "))))
                         .toLongLong();
    if (n > 0) gone << QStringLiteral("%1 rows whose values the table does not hold").arg(n);
  }
  return gone.join(QStringLiteral("; "));
}

}  // namespace

std::vector<TBackupTableInfo> ListBackupTables(DbConnection& connection, const QStringList& tableNames) {
  std::vector<TBackupTableInfo> out;
  QHash<QString, QString> marks;  // upper-case backup name -> mark
  {
    // The prefix is in capitals because Firebird stores unquoted names that way. Other tables
    // starting with BK_ may turn up here too, but the loop below looks up only the names derived
    // from tableNames.
    QSqlQuery q = connection.Execute(QStringLiteral(
        "SELECT RDB$RELATION_NAME, CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$RELATIONS "
        "WHERE RDB$RELATION_NAME STARTING WITH 'BK_' AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    while (q.next()) marks.insert(Trimmed(q.value(0)), q.value(1).toString());
  }
  // Spares loading the whole database structure when there is nothing to judge.
  if (marks.isEmpty()) return out;
  TDBTableList existing;
  existing.LoadFromDatabase(connection);
  for (const QString& t : tableNames) {
    const QString bk = BackupTableName(t);
    auto it = marks.constFind(bk.toUpper());
    if (it == marks.constEnd()) continue;
    TBackupTableInfo info;
    info.TableName = t;
    info.BackupName = bk;
    info.BackupRows = CountRows(connection, bk);
    const TDBStructure* live = existing.Find(t);
    const TDBStructure* backup = existing.Find(bk);
    info.LiveRows = live ? CountRows(connection, t) : 0;
    // The order matters: the comparison needs a live table, and a pending copy must be kept
    // whatever its rows say, since recovery still relies on it.
    if (!live)
      info.Reason = QStringLiteral("table %1 is missing").arg(t);
    else if (it.value() == kPendingMark)
      info.Reason = QStringLiteral("its restructure did not finish");
    else if (backup)
      info.Reason = BackupStillNeeded(connection, *live, *backup);
    info.Droppable = info.Reason.isEmpty();
    out.push_back(info);
  }
  return out;
}

QStringList CompactDatabase(DbConnection& connection, const QStringList& tableNames, const TDbUi* ui) {
  const TDbUi& say = ui ? *ui : DbUi();
  const std::vector<TBackupTableInfo> all = ListBackupTables(connection, tableNames);
  QStringList droppable, kept;
  // The log is keyed by live table name, so each backup name must lead back to its table for the
  // DELETE below.
  QHash<QString, QString> tableOf;
  for (const TBackupTableInfo& b : all) {
    if (b.Droppable) {
      droppable << b.BackupName;
      tableOf.insert(b.BackupName, b.TableName);
    } else {
      kept << QStringLiteral("%1: %2").arg(b.BackupName, b.Reason);
    }
  }
  // Without a Confirm callback, or when the answer is no, nothing is dropped and the list stays
  // empty; the kept tables are still reported.
  QStringList dropped;
  if (!droppable.isEmpty() &&
      say.Confirm &&
      say.Confirm(QStringLiteral("Compact Database"),
                QStringLiteral("The following backup tables of earlier upgrades will be deleted:\n%1\n\nProceed ?")
                    .arg(droppable.join(QStringLiteral(", "))))) {
    const bool log = TableExists(connection, kLogTable);
    for (const QString& bk : droppable) {
      // Each table has its own try, so one that cannot be dropped is left out of the answer and
      // the next is still attempted.
      try {
        connection.ExecuteNonQuery(QStringLiteral("DROP TABLE ") + bk);
        // Recorded before the log lines are deleted, so a failing DELETE does not hide a table
        // that is already gone.
        dropped << bk;
        if (log) connection.ExecuteNonQuery(QStringLiteral("DELETE FROM RestructureLog WHERE TABLENAME = ?"), {tableOf.value(bk)});
      } catch (const EDatabaseError&) {
      }
    }
  }
  if (!kept.isEmpty() && say.Information)
    say.Information(QStringLiteral("These backup tables hold values their tables do not have and were kept (table "
                                 "RestructureLog lists the values an upgrade could not carry over):\n") +
                  kept.join(u'\n'));
  return dropped;
}
