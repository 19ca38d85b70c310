#pragma once
// What the files of the structure engine share among themselves; not for use outside it.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>

#include "DBStructure.h"

class DbConnection;

namespace dbstructure {

// The marks a backup table carries in its description while, and after, a restructure runs.
inline const QString kPendingMark = QStringLiteral("Quorvel restructure pending");
inline const QString kCompleteMark = QStringLiteral("Quorvel restructure complete");
// The table that lists the values a restructure could not carry over.
inline const QString kLogTable = QStringLiteral("RestructureLog");

bool IsBlobType(FieldType t);
inline QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }
// The field type of a column as the system tables describe it.
FieldType TypeFromSystemTables(int type, int subType, int scale);
// A value as the program writes it in text.
QString ValueText(const QVariant& v);
QString ErrorText(const std::exception& e);
[[noreturn]] void RaiseRestructureError(const QString& table, const QString& reason);

void MarkBackup(DbConnection& c, const QString& bk, const QString& mark);
void DropTableIfExists(DbConnection& c, const QString& name);

// Carries the rows of the backup bk into the (empty) live table of newDef; see DBStructureCopy.cpp.
void CopyBack(DbConnection& c, const TDBStructure& newDef, const TDBStructure& oldDef, const QString& bk,
              const TRestructureOptions& opt);
// Throws EQuorvelError when a value of the backup cannot go into a column of newDef that may not
// be empty.
void CheckRequiredColumns(DbConnection& c, const TDBStructure& newDef, const TDBStructure& oldDef, const QString& bk);

}  // namespace dbstructure
