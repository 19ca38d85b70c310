// Table definitions and schema lists of the structure engine, the statements they make, and
// the operations that create a table or rebuild its indexes.
#include "DBStructure.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>

#include "DBStructureUi.h"
#include "platform/db/Connection.h"

using namespace dbstructure;

namespace dbstructure {

// Semicolons, commas and white space all separate, and runs of them count as one: "A;B", "A, B"
// and "A ;B" each give A and B. An empty list gives no names.
QStringList SplitFields(const QString& fields) {
  QString s = fields;
  s.replace(u';', u',');
  static const QRegularExpression sep(QStringLiteral("[,\\s]+"));
  return s.split(sep, Qt::SkipEmptyParts);
}

}  // namespace dbstructure

namespace {
// A name the database accepts for a new object: names Firebird made up itself are not reused.
bool UsablePhysicalName(const QString& n) { return !n.isEmpty() && !n.startsWith(QStringLiteral("RDB$")); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// TDBStructure

TDBStructure::TDBStructure(const QString& tableName) : TableName(tableName) {}

void TDBStructure::AddField(const QString& name, FieldType type, int size, bool required) {
  FieldDefs.push_back(TFieldDef{name.toUpper(), type, size, required});
}

// Leaves PhysicalName empty, so ConstraintName and IndexName derive the name from the table.
void TDBStructure::AddIndex(const QString& name, const QString& fields, int options) {
  IndexDefs.push_back(TIndexDef{name.toUpper(), fields, options, {}});
}

int TDBStructure::FieldIndex(const QString& name) const {
  for (std::size_t i = 0; i < FieldDefs.size(); ++i)
    if (FieldDefs[i].Name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

const TIndexDef* TDBStructure::PrimaryKey() const {
  for (const TIndexDef& ix : IndexDefs)
    if (ix.IsPrimary()) return &ix;
  return nullptr;
}

// Empty when the definition has no key; CreateTableSQL then marks only the Required fields NOT
// NULL.
QStringList TDBStructure::KeyFields() const {
  const TIndexDef* pk = PrimaryKey();
  return pk ? SplitFields(pk->Fields) : QStringList();
}

// A usable name read from the database wins, so that a drop hits the constraint that really
// exists. Otherwise the cut applies after the prefix: STUDENTPAYMENTHISTORY gives
// PK_STUDENTPAYMENTHIS, 20 characters.
QString TDBStructure::ConstraintName() const {
  const TIndexDef* pk = PrimaryKey();
  if (pk && UsablePhysicalName(pk->PhysicalName)) return pk->PhysicalName;
  return (QStringLiteral("PK_") + TableName).left(20);
}

// Firebird index names are unique across the database, so table name plus index name must already
// differ within the first 20 characters.
QString TDBStructure::IndexName(const TIndexDef& index) const {
  if (UsablePhysicalName(index.PhysicalName)) return index.PhysicalName;
  return (TableName + index.Name.toUpper()).left(20);
}

// Builds the column list with a comma after each field, then closes it in one of three ways: with
// the key constraint, by turning the last comma into the parenthesis, or by adding one when there
// are no fields.
QString TDBStructure::CreateTableSQL() const {
  const QStringList keys = KeyFields();
  QString sql = QStringLiteral("CREATE TABLE ") + TableName + u'(';
  for (const TFieldDef& f : FieldDefs) {
    sql += f.Name + u' ' + SQLType(f.DataType);
    if (HasSizeClause(f.DataType)) sql += u'(' + QString::number(f.Size) + u')';
    // Firebird's grammar wants DEFAULT ahead of NOT NULL, so these two steps cannot change places.
    if (HasDefaultZero(f.DataType)) sql += QStringLiteral(" DEFAULT 0");
    // Key columns become NOT NULL even when not marked Required, because Firebird refuses a
    // primary key on nullable columns.
    if (f.Required || keys.contains(f.Name, Qt::CaseInsensitive)) sql += QStringLiteral(" NOT NULL");
    sql += u',';
  }
  if (PrimaryKey()) {
    sql += QStringLiteral("CONSTRAINT ") + ConstraintName() + QStringLiteral(" PRIMARY KEY (") + keys.join(u',') +
           QStringLiteral("))");
  } else if (sql.endsWith(u',')) {
    sql[sql.size() - 1] = u')';
  } else {
    sql += u')';
  }
  return sql;
}

QString TDBStructure::CreateIndexSQL(const TIndexDef& index) const {
  // Firebird orders a whole index one way: "CREATE DESCENDING INDEX", not DESC per column.
  QString fields = index.Fields;
  // SQL takes commas only, so "A;B" becomes "A,B"; a list already written with commas passes
  // unchanged.
  fields.replace(u';', u',');
  return QStringLiteral("CREATE ") + ((index.Options & ixUnique) ? QStringLiteral("UNIQUE ") : QString()) +
         ((index.Options & ixDescending) ? QStringLiteral("DESCENDING ") : QString()) + QStringLiteral("INDEX ") +
         IndexName(index) + QStringLiteral(" ON ") + TableName + u'(' + fields + u')';
}

// The key has to go as a constraint, since Firebird does not let DROP INDEX remove an index that
// backs one.
QString TDBStructure::DropIndexSQL(const TIndexDef& index) const {
  if (index.IsPrimary()) return QStringLiteral("ALTER TABLE ") + TableName + QStringLiteral(" DROP CONSTRAINT ") + ConstraintName();
  return QStringLiteral("DROP INDEX ") + IndexName(index);
}

// Takes the columns from the index passed in but the name from this definition's own key through
// ConstraintName, so a PhysicalName set on the argument has no effect here.
QString TDBStructure::AddPrimaryKeySQL(const TIndexDef& index) const {
  QString fields = index.Fields;
  fields.replace(u';', u',');
  return QStringLiteral("ALTER TABLE ") + TableName + QStringLiteral(" ADD CONSTRAINT ") + ConstraintName() +
         QStringLiteral(" PRIMARY KEY (") + fields + u')';
}

// ---------------------------------------------------------------------------------------------
// TDBTableList

TDBStructure& TDBTableList::Add(std::unique_ptr<TDBStructure> def) {
  // The first of two definitions of one name is the one found.
  const QString key = def->TableName.toUpper();
  // The size is read before the push, so it is the position the new item is about to take.
  if (!byName_.contains(key)) byName_.insert(key, int(items_.size()));
  items_.push_back(std::move(def));
  return *items_.back();
}

TDBStructure& TDBTableList::Add(const QString& tableName) { return Add(std::make_unique<TDBStructure>(tableName)); }

// Runs from the back because insert overwrites: with one name at positions 2 and 5, 5 is stored
// first and 2 replaces it, which keeps the rule that the first definition is found.
void TDBTableList::Reindex() {
  byName_.clear();
  for (std::size_t i = items_.size(); i-- > 0;) byName_.insert(items_[i]->TableName.toUpper(), int(i));
}

int TDBTableList::IndexOf(const QString& tableName) const {
  // The cache answers when the name there still is the item's (a definition may be renamed after
  // it was added); otherwise the list is searched.
  const auto it = byName_.constFind(tableName.toUpper());
  if (it != byName_.constEnd() && *it < int(items_.size()) &&
      items_[std::size_t(*it)]->TableName.compare(tableName, Qt::CaseInsensitive) == 0)
    return *it;
  // The result is not put in the cache, so a renamed definition is searched for on each call until
  // Reindex runs.
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->TableName.compare(tableName, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

TDBStructure* TDBTableList::Find(const QString& tableName) {
  const int i = IndexOf(tableName);
  return i < 0 ? nullptr : items_[std::size_t(i)].get();
}

const TDBStructure* TDBTableList::Find(const QString& tableName) const {
  const int i = IndexOf(tableName);
  return i < 0 ? nullptr : items_[std::size_t(i)].get();
}

QStringList TDBTableList::Names() const {
  QStringList n;
  for (const auto& d : items_) n << d->TableName;
  return n;
}

// The sort is stable so that definitions with equal names keep their adding order, and the first
// one added is still the one found. Positions change, hence the Reindex at the end.
void TDBTableList::SortByName() {
  std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
    return a->TableName.compare(b->TableName, Qt::CaseInsensitive) < 0;
  });
  Reindex();
}

// An existing table is left as it is, without comparing its columns or indexes. The key is already
// part of CREATE TABLE, so the loop makes just the other indexes. Database errors pass to the
// caller.
void CreateTableFromStructure(const TDBStructure& def, DbConnection& connection) {
  if (TableExists(connection, def.TableName)) return;
  connection.ExecuteNonQuery(def.CreateTableSQL());
  for (const TIndexDef& ix : def.IndexDefs)
    if (!ix.IsPrimary()) connection.ExecuteNonQuery(def.CreateIndexSQL(ix));
}

// Each index is dropped before it is made again, because the old one would block the name. A
// failed drop does not make the result false: if the index was simply absent, the creation still
// succeeds, and if it is still there, the creation fails and reports it. One failure does not stop
// the remaining indexes.
bool RebuildTableIndexes(const TDBStructure& def, DbConnection& connection) {
  bool ok = true;
  for (const TIndexDef& ix : def.IndexDefs) {
    const QString drop = def.DropIndexSQL(ix);
    try {
      connection.ExecuteNonQuery(drop);
    } catch (const EDatabaseError&) {
      DbInformation(QStringLiteral("Error statement! \n") + drop);
    }
    try {
      connection.ExecuteNonQuery(ix.IsPrimary() ? def.AddPrimaryKeySQL(ix) : def.CreateIndexSQL(ix));
    } catch (const EDatabaseError&) {
      ok = false;
    }
  }
  return ok;
}
