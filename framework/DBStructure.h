#pragma once
// The database structure engine. The structure of a school database is kept in the program as
// table definitions (TDBStructure); the whole schema is a TDBTableList of them, filled by
// TdmMain::DefineTables. The engine turns a definition into CREATE statements, reads the
// structure of an existing database back into definitions, compares the two and restructures a
// table whose definition changed, keeping its rows.
//
// Restructuring a table T runs through a copy "bk_T":
//   1. bk_T is created with T's old columns (no keys), marked pending, and filled from T; the
//      row counts are compared before anything else happens;
//   2. T is dropped and re-created from the new definition;
//   3. the common columns are copied back from bk_T and the counts are compared again;
//   4. bk_T is marked complete and stays in the database (Compact drops it later).
// Every step commits on its own. When step 2 or 3 fails, T is restored from bk_T in its old form;
// when even that fails, bk_T keeps every row and stays marked pending, and the next upgrade run
// recovers T from it before it compares anything (RecoverPendingRestructures).
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/data/FieldType.h"

class DbConnection;

// Index option bits.
enum TIndexOption : int {
  ixPrimary = 0x01,
  ixUnique = 0x02,
  ixDescending = 0x04,
  ixCaseInsensitive = 0x08,  // kept in the definition; the statements ignore it
};

struct TFieldDef {
  QString Name;  // upper-cased
  FieldType DataType = FieldType::Unknown;
  int Size = 0;  // characters, for the text types
  bool Required = false;
};

struct TIndexDef {
  QString Name;    // upper-cased; empty for the primary key
  QString Fields;  // "A;B" or "A, B"
  int Options = 0;
  // The name the index (or key constraint) has in the database, when the definition was read
  // from it; empty for the program's own definitions.
  QString PhysicalName;
  bool IsPrimary() const { return (Options & ixPrimary) != 0; }
};

// One table definition.
class TDBStructure {
 public:
  explicit TDBStructure(const QString& tableName);

  QString TableName;  // as the definition spells it
  std::vector<TFieldDef> FieldDefs;
  std::vector<TIndexDef> IndexDefs;

  // Appends a field; the name is upper-cased.
  void AddField(const QString& name, FieldType type, int size = 0, bool required = false);
  // Appends an index; the name is upper-cased. An empty name with ixPrimary is the key.
  void AddIndex(const QString& name, const QString& fields, int options = 0);

  int FieldIndex(const QString& name) const;  // -1 when absent (any case)
  const TIndexDef* PrimaryKey() const;       // the first index with ixPrimary
  QStringList KeyFields() const;             // its field names as written

  // "PK_" + TableName, cut to 20 characters.
  QString ConstraintName() const;
  // TableName + the index's name, cut to 20 characters (or its physical name when it has one).
  QString IndexName(const TIndexDef& index) const;

  // The statements CreateTableFromStructure runs.
  QString CreateTableSQL() const;
  QString CreateIndexSQL(const TIndexDef& index) const;
  QString DropIndexSQL(const TIndexDef& index) const;
  QString AddPrimaryKeySQL(const TIndexDef& index) const;

  // The SQL type CREATE TABLE writes for a field type ("" for types without one).
  static QString SQLType(FieldType type);
  static bool HasSizeClause(FieldType type);
  static bool HasDefaultZero(FieldType type);
};

// The family of a field type: two types match in a comparison when their families are equal.
enum class TTypeFamily { Text, Small, Integer, Float, DateTime, TextBlob, BinaryBlob, Other };
TTypeFamily TypeFamily(FieldType type);

// A schema: definitions by table name (any case), in the order they were added.
class TDBTableList {
 public:
  TDBTableList() = default;
  TDBTableList(TDBTableList&&) = default;
  TDBTableList& operator=(TDBTableList&&) = default;

  void Clear() {
    items_.clear();
    byName_.clear();
  }
  int Count() const { return int(items_.size()); }
  TDBStructure& Items(int index) { return *items_[std::size_t(index)]; }
  const TDBStructure& Items(int index) const { return *items_[std::size_t(index)]; }
  // Adds a definition under its TableName; answers it.
  TDBStructure& Add(std::unique_ptr<TDBStructure> def);
  TDBStructure& Add(const QString& tableName);
  int IndexOf(const QString& tableName) const;  // -1 when absent
  TDBStructure* Find(const QString& tableName);
  const TDBStructure* Find(const QString& tableName) const;
  QStringList Names() const;
  void SortByName();

  // Reads the structure of every user table of the database (views left out), ordered by name.
  // Four metadata queries in all, whatever the number of tables. The progress callback, when
  // given, gets each table name with the percentage done.
  void LoadFromDatabase(DbConnection& connection,
                        const std::function<void(const QString&, int)>& progress = {});

 private:
  void Reindex();
  std::vector<std::unique_ptr<TDBStructure>> items_;
  QHash<QString, int> byName_;  // upper-cased name -> first position (a cache; checked on use)
};

// ---------------------------------------------------------------------------------------------
// Operations on a connected database. Statements run outside explicit transactions, so each one
// commits on its own (DDL must be committed before the table is used).

bool TableExists(DbConnection& connection, const QString& tableName);
// Creates the table with its key and indexes, unless a table of that name exists.
void CreateTableFromStructure(const TDBStructure& def, DbConnection& connection);
// Drops and re-creates every key and index of the table. A failed drop is reported through
// the message hook ("Error statement! \n" + statement) and the work goes on; a failed
// re-creation makes the result false.
bool RebuildTableIndexes(const TDBStructure& def, DbConnection& connection);
// The table counts (SELECT Count(*)); throws EDatabaseError.
qint64 CountRows(DbConnection& connection, const QString& tableName);

namespace dbstructure {
// Splits a field list ("A;B", "A, B") into names.
QStringList SplitFields(const QString& fields);
}  // namespace dbstructure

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
