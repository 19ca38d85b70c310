#pragma once
// TDataModule: the base of every data module (Tdm...). A data module is constructed with what it
// needs (the connection; the main module for the shared lookup tables; a settings snapshot),
// never found through a global. It makes its datasets from the schema through MakeTable and
// MakeQuery, keeps its rules free of screens (a rule that fails throws EQuorvelError with the
// message the window's guard shows; EAbort stays the silent abort), and reports long work
// through a progress callback (TProgressFn). It includes no widget or dialog header; a test
// checks the includes of every data module.
#include <QList>
#include <QObject>
#include <QStringList>

#include "platform/data/SqlDataset.h"

class DbConnection;

// Which schema columns become fields, and how.
struct TSchemaFields {
  QStringList hidden{};      // columns left out
  QStringList only{};        // when not empty: only these columns
  bool sharedTypes = false;  // dates and times as date-time, money as float (the shared lookup sources)
  bool persistent = true;    // false: no fields now; they come from the table when it opens
  bool required = false;     // the schema's required columns are required fields
};

class TDataModule : public QObject {
  Q_OBJECT
 public:
  explicit TDataModule(DbConnection* db, QObject* owner = nullptr);
  DbConnection& Db() const;
  // Every dataset made through MakeTable / MakeQuery, in order.
  QList<Dataset*> DataSets() const { return dataSets_; }

  // One data field per column of the schema's table (upper-case names); EQuorvelError for a
  // table the schema does not know.
  static void AddSchemaFields(Dataset& ds, const QString& table, const TSchemaFields& fields = {});
  // Runs every field's check before a post: the first that fails focuses its field and its
  // error (or silent abort) goes on to the caller.
  static void ValidateRow(Dataset& ds);
  // Key fields (Tag 1 or -1) are read-only while a stored row is edited.
  static void SetKeyFieldsReadOnly(Dataset& ds, bool readOnly);

 protected:
  void SetConnection(DbConnection* db) { db_ = db; }
  // A table of the schema on the module's connection, ordered by `order` (";" list).
  template <class T = SqlTable>
  T* MakeTable(const QString& component, const QString& table, const QString& order, const TSchemaFields& fields = {}) {
    auto* t = new T(this);
    t->SetTableName(table);
    Prepare(*t, component, table, fields);
    if (!order.isEmpty()) t->SetIndexFieldNames(order);
    return t;
  }
  // A query with the fields of a schema table (empty table: fields from the query's columns).
  SqlQuery* MakeQuery(const QString& component, const QString& table, const QString& sql, const TSchemaFields& fields = {});

 private:
  void Prepare(SqlDataset& ds, const QString& component, const QString& table, const TSchemaFields& fields);
  DbConnection* db_ = nullptr;
  QList<Dataset*> dataSets_;
};
