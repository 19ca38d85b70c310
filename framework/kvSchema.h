#pragma once
// The school database schema: the table definitions the program creates and upgrades a school
// database from. The data itself is in kvSchemaData.cpp, one block per table, in definition order.
#include <span>

#include "DBStructureEngine.h"

struct TSchemaField {
  const char* Name;
  FieldType Type;
  int Size = 0;  // characters, for String
  bool Required = false;
};

struct TSchemaIndex {
  const char* Name;
  const char* Fields;  // "A;B"
  int Options = 0;     // TIndexOption bits; the key is given by TSchemaTable::Key
};

struct TSchemaTable {
  const char* Name;
  const char* Key;  // key fields "A;B", "" for a table without key
  std::span<const TSchemaField> Fields;
  std::span<const TSchemaIndex> Indexes;
};

// All 160 tables in definition order: the program's 152, then the 8 framework tables.
std::span<const TSchemaTable> SchemaTables();
inline constexpr int ProgramTableCount = 152;

// A definition built from one schema block.
std::unique_ptr<TDBStructure> MakeTableDef(const TSchemaTable& table);
const TSchemaTable* FindSchemaTable(const QString& name);  // any case; nullptr when unknown

// Tells the dataset layer which columns hold money (shown as money): the schema's Currency
// fields. A column read with its table is money when that table's field is; one read without (an
// expression, a view) is money when every table that has a floating-point column of that name
// keeps money in it.
void UseSchemaMoneyColumns();

// The program's own tables (the first 152) appended to List in order.
void DefineProgramTables(TDBTableList& list);

// Appends the framework's own tables a list lacks, in this order: Company, Users, UserRights,
// UsrGrp, UsrGrpRights, TrxLog, RB_Folder, RB_Item, RB_Table, RB_Field, RB_Join, RB_User,
// DocNoLck.
void AddSystemTables(TDBTableList& list);
