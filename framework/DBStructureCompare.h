#pragma once
// The structure engine: comparing a definition with the table in the database.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "DBStructure.h"

class DbConnection;

// True when the program's definition and the one read from the database differ: field count,
// a name at some position, the type family at some position (taken from the old type), or the
// size of a String/FixedChar field.
bool StructureDiffers(const TDBStructure& newDef, const TDBStructure& oldDef);

// The keys and indexes of the program's definition that the table in the database (oldDef, as
// LoadFromDatabase reads it) lacks or has in another form (other fields, unique or descending).
// An index is found by its name, the key by being the key; the case-insensitive bit is not
// compared. Indexes the database has beyond the definition are left alone.
std::vector<TIndexDef> MissingIndexes(const TDBStructure& newDef, const TDBStructure& oldDef);
// Creates the missing keys and indexes of the table, dropping a differing one of the same name
// first. Answers one line per key or index that could not be made (with the server's reason).
QStringList CreateMissingIndexes(const TDBStructure& newDef, DbConnection& connection, const TDBStructure& oldDef);
