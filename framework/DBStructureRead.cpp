// Reading the structure of an existing database back into definitions.
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "DBStructureInternal.h"
#include "DBStructureRecovery.h"
#include "DBStructureUi.h"
#include "platform/db/Connection.h"

using namespace dbstructure;

namespace {
// A read-only metadata query, read once front to back (no row cache).
QSqlQuery ReadOnce(DbConnection& connection, const QString& sql) {
  QSqlQuery q(connection.Database());
  // Forward-only has to be set before exec to take effect; the result can then only be walked with
  // next(), which is how the loops below use it.
  q.setForwardOnly(true);
  if (!q.exec(sql)) DbConnection::RaiseError(q.lastError(), sql);
  return q;
}
}  // namespace

// Fills the list in three passes over the system tables: tables, then their fields, then their
// indexes. byName links the passes by holding the address of each definition that Add returns, so
// those addresses must stay valid while more tables are added.
void TDBTableList::LoadFromDatabase(DbConnection& connection, const std::function<void(const QString&, int)>& progress) {
  Clear();
  QHash<QString, TDBStructure*> byName;
  {
    // The system tables pad names with blanks, hence the TRIM on each name that serves as a key or
    // is stored. Views are recognised by their RDB$VIEW_BLR and left out.
    QSqlQuery q = ReadOnce(connection, QStringLiteral(
        "SELECT TRIM(r.RDB$RELATION_NAME) FROM RDB$RELATIONS r "
        "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL ORDER BY r.RDB$RELATION_NAME"));
    while (q.next()) {
      const QString name = q.value(0).toString();
      byName.insert(name, &Add(name));
    }
  }
  {
    // The fields of every user table (a view's fields are passed over below).
    QSqlQuery q = ReadOnce(connection, QStringLiteral(
        "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
        "f.RDB$FIELD_SCALE, COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH), "
        "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "WHERE COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0 "
        "ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION"));
    QString current;
    TDBStructure* def = nullptr;
    // Rows arrive sorted by table, so the hash is consulted only when the name changes. For a
    // relation that the first pass left out, such as a view, def becomes null and its fields are
    // skipped.
    while (q.next()) {
      const QString relation = q.value(0).toString();
      if (relation != current) {
        current = relation;
        def = byName.value(relation);
      }
      if (!def) continue;
      const QString field = q.value(1).toString();
      if (field == u"DB_KEY") continue;
      const FieldType type = TypeFromSystemTables(q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt());
      // The query prefers the length in characters to the length in bytes, so a VARCHAR(40) gives
      // 40 whatever its character set. Types without a size clause get 0: an Integer does not
      // carry its storage length into the definition.
      const int size = TDBStructure::HasSizeClause(type) ? q.value(5).toInt() : 0;
      // The last value marks a required column. The column's own null flag counts first, then that
      // of its domain, and with neither set the column may be empty.
      def->FieldDefs.push_back(TFieldDef{field, type, size, q.value(6).toInt() == 1});
    }
  }
  {
    // Indexes with their segments, and the constraint each one serves.
    QSqlQuery q = ReadOnce(connection, QStringLiteral(
        "SELECT TRIM(i.RDB$RELATION_NAME), TRIM(i.RDB$INDEX_NAME), COALESCE(i.RDB$UNIQUE_FLAG, 0), "
        "COALESCE(i.RDB$INDEX_TYPE, 0), TRIM(s.RDB$FIELD_NAME), TRIM(rc.RDB$CONSTRAINT_TYPE), TRIM(rc.RDB$CONSTRAINT_NAME) "
        "FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
        "LEFT JOIN RDB$RELATION_CONSTRAINTS rc ON rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
        "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 "
        "ORDER BY i.RDB$RELATION_NAME, i.RDB$INDEX_ID, s.RDB$FIELD_POSITION"));
    TDBStructure* def = nullptr;
    QString currentIndex;
    while (q.next()) {
      TDBStructure* d = byName.value(Trimmed(q.value(0)));
      if (!d) continue;
      const QString indexName = Trimmed(q.value(1));
      const QString field = Trimmed(q.value(4));
      // The query returns one row per index segment, and the sort keeps the segments of one index
      // together and in key order. A change of table or index name therefore starts a new
      // definition; otherwise the field is appended, so segments A and B become "A;B". On the
      // first row def is still null, so back() below is never called on an empty list.
      if (d != def || indexName != currentIndex) {
        def = d;
        currentIndex = indexName;
        const QString ctype = Trimmed(q.value(5));
        TIndexDef ix;
        // A primary key is recorded under its constraint name rather than its index name. Its Name
        // stays unset and it does not get ixUnique, even though its index is unique.
        if (ctype == u"PRIMARY KEY") {
          ix.Options = ixPrimary;
          ix.PhysicalName = Trimmed(q.value(6));
        } else {
          ix.PhysicalName = indexName;
          // The table name is cut from the front of the index name: CUSTOMERCITY on table CUSTOMER
          // gives CITY. An index without that prefix keeps its full name.
          ix.Name = indexName.startsWith(def->TableName.toUpper()) ? indexName.mid(def->TableName.size()) : indexName;
          if (q.value(2).toInt() == 1) ix.Options |= ixUnique;
        }
        if (q.value(3).toInt() == 1) ix.Options |= ixDescending;
        ix.Fields = field;
        def->IndexDefs.push_back(ix);
      } else {
        def->IndexDefs.back().Fields += u';' + field;
      }
    }
  }
  if (progress) {
    const int total = Count();
    // Progress is reported after all three passes have ended. With four tables the callback gets
    // 25, 50, 75 and 100; with none the loop does not run, so there is no division by zero.
    for (int i = 0; i < total; ++i) progress(Items(i).TableName, int((i + 1) * 100 / total));
  }
}

bool TableExists(DbConnection& connection, const QString& tableName) {
  // Unquoted names are stored in upper case, so the name is raised before the comparison and
  // callers may pass any spelling.
  return !connection
              .Scalar(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                     "AND RDB$RELATION_NAME = ?"),
                      {tableName.toUpper()})
              .isNull();
}

qint64 CountRows(DbConnection& connection, const QString& tableName) {
  // A table name cannot be a bound parameter, so it goes into the text unquoted and must be a
  // plain identifier. The server folds its case, so bk_Orders finds BK_ORDERS.
  return connection.Scalar(QStringLiteral("SELECT Count(*) As Cnt FROM ") + tableName).toLongLong();
}
