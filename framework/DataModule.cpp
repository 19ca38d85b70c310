/*
 * Builds a module's datasets on its one connection and gives them fields derived from the schema.
 * MakeQuery, like the header's MakeTable, goes through Prepare, which names the dataset, connects
 * it, adds the fields and records it in dataSets_. The static helpers keep no state and work on
 * the dataset they are handed.
 */
#include "DataModule.h"

#include "framework/kvSchema.h"
#include "platform/data/Money.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

namespace {
// Folds related types together: Date and Time both become DateTime, Currency becomes Float,
// AutoInc a plain Integer; other types pass unchanged.
FieldType SharedFieldType(FieldType t) {
  switch (t) {
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return FieldType::DateTime;
    case FieldType::Currency: return FieldType::Float;
    case FieldType::AutoInc: return FieldType::Integer;
    default: return t;
  }
}
}  // namespace

TDataModule::TDataModule(DbConnection* db, QObject* owner) : QObject(owner), db_(db) {}

DbConnection& TDataModule::Db() const {
  if (!db_) throw EQuorvelError(QStringLiteral("%1: no database connection").arg(objectName()));
  return *db_;
}

void TDataModule::AddSchemaFields(Dataset& ds, const QString& table, const TSchemaFields& fields) {
  const TSchemaTable* t = FindSchemaTable(table);
  if (!t) throw EQuorvelError(QStringLiteral("Unknown table ") + table);
  for (const TSchemaField& f : t->Fields) {
    const QString name = QString::fromLatin1(f.Name).toUpper();
    // Tested before the "only" list, so a column named in both is left out.
    if (fields.hidden.contains(name, Qt::CaseInsensitive)) continue;
    if (!fields.only.isEmpty() && !fields.only.contains(name, Qt::CaseInsensitive)) continue;
    Field& added = ds.AddField(name, fields.sharedTypes ? SharedFieldType(f.Type) : f.Type, f.Size, fields.required && f.Required);
    // Looks at the schema's type, not the field's, so a currency column turned into Float by
    // sharedTypes still gets the money format.
    if (f.Type == FieldType::Currency) added.DisplayFormat = MoneyFormat();  // money shows as money
  }
}

void TDataModule::ValidateRow(Dataset& ds) {
  for (int i = 0; i < ds.FieldCount(); ++i) {
    Field& f = ds.Fields(i);
    if (!f.OnValidate) continue;
    try {
      f.OnValidate(f);
    } catch (...) {
      f.FocusControl();
      throw;
    }
  }
}

void TDataModule::SetKeyFieldsReadOnly(Dataset& ds, bool readOnly) {
  const DataSetState st = ds.State();
  // In other states the flags stay as they were.
  if (st != DataSetState::Browse && st != DataSetState::Edit && st != DataSetState::Insert) return;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    Field& f = ds.Fields(i);
    if (f.Tag == 1 || f.Tag == -1) f.ReadOnly = readOnly;
  }
}

void TDataModule::Prepare(SqlDataset& ds, const QString& component, const QString& table, const TSchemaFields& fields) {
  ds.setObjectName(component);
  ds.Name = component;
  // A later SetConnection replaces db_ alone; it does not reconnect datasets prepared before it.
  ds.SetConnection(db_);
  if (!table.isEmpty() && fields.persistent) AddSchemaFields(ds, table, fields);
  dataSets_ << &ds;
}

SqlQuery* TDataModule::MakeQuery(const QString& component, const QString& table, const QString& sql,
                                 const TSchemaFields& fields) {
  auto* q = new SqlQuery(this);
  Prepare(*q, component, table, fields);
  q->SetSQL(sql);
  return q;
}
