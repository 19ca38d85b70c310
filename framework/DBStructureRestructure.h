#pragma once
// The structure engine: restructuring a table through its bk_ copy.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "DBStructure.h"

class DbConnection;

// What a restructure could not carry over: one line per value or column.
// Every value is also kept in table RestructureLog (table, column, row key, old value, what became of
// it) and stays in the bk_ copy; Lines holds examples for the message, Count all of them.
struct TRestructureReport {
  QStringList Lines;
  qint64 Count = 0;
  void Add(const QString& table, const QString& text) { Lines << table + QStringLiteral(": ") + text; }
};

struct TRestructureOptions {
  // Row by row copy (the "-C" switch): a value that cannot be converted is left empty and
  // reported; a memo column that became text is copied too.
  bool RowByRow = false;
  TRestructureReport* Report = nullptr;
  // Progress of the row-by-row copy (percent).
  std::function<void(int)> Progress;
  // Test hook: called with the step name ("backup", "dropped", "table" (the new table made, its
  // indexes not yet), "created", "copied") after each
  // step. Throwing an EDatabaseError from it simulates a failure at that point (the table is put
  // back); throwing anything not derived from std::exception simulates an interruption (the
  // program dying there): it passes through untouched.
  std::function<void(const QString&)> StepHook;
};

// Restructures one table whose definition differs (the caller has compared and asked). On
// failure throws EDatabaseError "Unable to Restructure Table : T\n\n<reason>"; the rows are then
// back in T (old form) or, when even the restore failed, kept in bk_T for the next run.
void RestructureTable(const TDBStructure& newDef, DbConnection& connection, const TDBStructure& oldDef,
                      const TRestructureOptions& options = {});
