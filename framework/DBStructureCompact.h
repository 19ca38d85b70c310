#pragma once
// The structure engine: compacting, i.e. dropping the bk_ copies no longer needed.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "DBStructure.h"
#include "DBStructureUi.h"

class DbConnection;

// Compact: the backup tables that may be dropped, with their row counts. A backup table is
// offered only when its restructure is complete and every value it holds is in its live table:
// each of its rows is found there (by key) with the same values in every column both have, and
// a column the live table lacks holds no data.
struct TBackupTableInfo {
  QString TableName;   // the live table
  QString BackupName;  // its bk_ copy as the database names it
  qint64 LiveRows = 0;
  qint64 BackupRows = 0;
  bool Droppable = false;
  QString Reason;  // why it is kept
};
std::vector<TBackupTableInfo> ListBackupTables(DbConnection& connection, const QStringList& tableNames);
// Drops the droppable backup tables of the list after one confirmation (ui's Confirm, DbUi()'s
// when null), with their lines of the restructure log; answers the names dropped. Backup tables
// that may not be dropped are reported (ui's Information) and kept.
QStringList CompactDatabase(DbConnection& connection, const QStringList& tableNames, const TDbUi* ui = nullptr);
