#pragma once
// The operations behind the Index Rebuilder (ReIndex.h): dropping and re-creating the keys and
// indexes of chosen tables of the open school database, and compacting it (deleting the bk_
// copies that structure upgrades leave behind, only where the live table holds at least as many
// rows, after one confirmation).
#include <QStringList>

#include "DBStructureEngine.h"

class DbConnection;

struct TReIndexResult {
  QStringList Rebuilt;         // tables whose keys and indexes were all re-created
  QStringList Failed;          // tables with a key or index that could not be re-created
  QStringList DroppedBackups;  // bk_ tables deleted by compacting
  bool AllRebuilt() const { return Failed.isEmpty(); }
};

// Rebuilds the tables named in `tables` (any case; all of the list when empty), in list order,
// behind the progress window "Rebuild Index Files". Each failure shows "Unable To Rebuild <table>
// Index File !"; the end shows "Rebuild Index Completed." or "Some Of The Index Not Build !".
// With compact, the backup tables of every table of the list are offered for deletion first.
TReIndexResult RebuildIndexes(DbConnection& connection, const TDBTableList& list, const QStringList& tables,
                              bool compact);
