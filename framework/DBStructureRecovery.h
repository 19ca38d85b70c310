#pragma once
// The structure engine: the state of a bk_ copy and the recovery of an interrupted restructure.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "DBStructure.h"


class DbConnection;

// The marker a backup table carries while a restructure is in progress.
QString BackupTableName(const QString& tableName);  // "bk_" + tableName
enum class TBackupState { None, Pending, Complete };
TBackupState BackupState(DbConnection& connection, const QString& tableName);

// Finishes or undoes restructures that were interrupted (power failure, killed program): for
// every table of the schema whose bk_ copy is still marked pending, either T already holds every
// row (the copy is marked complete), or T is missing or empty (T is created from the schema and
// filled from the copy). Any other state stops with EQuorvelError and touches nothing. Answers
// the names of the tables it recovered.
QStringList RecoverPendingRestructures(DbConnection& connection, const TDBTableList& schema,
                                       TRestructureReport* report = nullptr);
