#pragma once
// The structure engine: restructuring a table through its bk_ copy.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "DBStructure.h"

class DbConnection;


// Restructures one table whose definition differs (the caller has compared and asked). On
// failure throws EDatabaseError "Unable to Restructure Table : T\n\n<reason>"; the rows are then
// back in T (old form) or, when even the restore failed, kept in bk_T for the next run.
void RestructureTable(const TDBStructure& newDef, DbConnection& connection, const TDBStructure& oldDef,
                      const TRestructureOptions& options = {});
