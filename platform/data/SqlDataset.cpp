#include "SqlDataset.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace {

QStringList Names(const QString& s) {
  QStringList out;
  for (const QString& n : s.split(u';', Qt::SkipEmptyParts))
    if (!n.trimmed().isEmpty()) out << n.trimmed();
  return out;
}

// Firebird's SQL type codes (without the nullable bit).
enum : int {
  SqlVarying = 448, SqlText = 452, SqlDouble = 480, SqlFloat = 482, SqlLong = 496, SqlShort = 500,
  SqlTimestamp = 510, SqlBlob = 520, SqlTime = 560, SqlDate = 570, SqlInt64 = 580, SqlBoolean = 32764,
};

FieldType TypeOf(const QSqlField& f, int* size) {
  const int t = f.typeID() & ~1;
  *size = 0;
  switch (t) {
    case SqlVarying: case SqlText:
      *size = f.length() % 4 == 0 ? static_cast<int>(f.length() / 4) : static_cast<int>(f.length());
      return t == SqlText ? FieldType::FixedChar : FieldType::String;
    case SqlShort: return f.precision() > 0 ? FieldType::BCD : FieldType::Smallint;
    case SqlLong: return f.precision() > 0 ? FieldType::BCD : FieldType::Integer;
    case SqlInt64: return f.precision() > 0 ? FieldType::BCD : FieldType::Largeint;
    case SqlDouble: case SqlFloat: return FieldType::Float;
    case SqlTimestamp: return FieldType::DateTime;
    case SqlDate: return FieldType::Date;
    case SqlTime: return FieldType::Time;
    case SqlBlob: return f.precision() > 0 ? FieldType::Memo : FieldType::Blob;
    case SqlBoolean: return FieldType::Boolean;
    default: break;
  }
  switch (f.metaType().id()) {
    case QMetaType::QString: return FieldType::String;
    case QMetaType::Int: return FieldType::Integer;
    case QMetaType::LongLong: return FieldType::Largeint;
    case QMetaType::Double: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::Bool: return FieldType::Boolean;
    default: return FieldType::Blob;
  }
}

// A stored value in the field's storage form.
QVariant FromDb(const QVariant& v, FieldType t) {
  if (v.isNull()) return {};
  switch (t) {
    case FieldType::FixedChar: {
      QString s = v.toString();
      int n = static_cast<int>(s.size());
      while (n > 0 && s[n - 1] == u' ') --n;
      s.truncate(n);
      return s;
    }
    case FieldType::Memo: case FieldType::FmtMemo:
      return v.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    default:
      return v;
  }
}

}  // namespace

QString SqlDataset::CheckIdentifier(const QString& name) {
  static const QRegularExpression rx(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
  if (!rx.match(name).hasMatch()) throw EDatasetError(QStringLiteral("Invalid SQL name '%1'").arg(name));
  return name;
}

DbConnection& SqlDataset::Conn() const {
  if (!connection_) throw EDatasetError(QStringLiteral("%1: No database connection").arg(Name.isEmpty() ? objectName() : Name));
  if (!connection_->Connected()) connection_->Connect();
  return *connection_;
}

void SqlDataset::SetUpdateTable(const QString& table, const QString& keyFields) {
  updateTable_ = table.isEmpty() ? QString() : CheckIdentifier(table);
  keyFieldNames_ = keyFields;
  infoLoaded_ = false;
  insertStmt_ = nullptr;
  stmtCache_.clear();
}

void SqlDataset::FetchRows(QSqlQuery& q) {
  const QSqlRecord rec = q.record();
  const int n = rec.count();
  std::vector<int> map(n, -1);
  std::vector<FieldType> types(n, FieldType::Unknown);
  if (FieldCount() == 0 || AutoFields()) {
    SetAutoFields(true);
    for (int i = 0; i < n; ++i) {
      int size = 0;
      const FieldType t = TypeOf(rec.field(i), &size);
      if (FindField(rec.fieldName(i))) continue;  // a repeated column name keeps the first
      Field& f = CreateField(rec.fieldName(i), t, size, FieldKind::Data);
      if (t == FieldType::BCD) f.Precision = rec.field(i).precision();
    }
  }
  for (int i = 0; i < n; ++i)
    if (Field* f = FindField(rec.fieldName(i)); f && f->IsDataField()) {
      map[i] = f->Index();
      types[i] = f->DataType();
    }
  auto& store = Store();
  while (q.next()) {
    Record& r = NewStoredRecord();
    for (int i = 0; i < n; ++i)
      if (map[i] >= 0) r.values[map[i]] = FromDb(q.value(i), types[i]);
  }
  Q_UNUSED(store);
}

QSqlQuery& SqlDataset::Prepared(const QString& sql) {
  auto it = stmtCache_.find(sql);
  if (it == stmtCache_.end()) {
    QSqlQuery q(Conn().Database());
    if (!q.prepare(sql)) DbConnection::RaiseError(q.lastError(), sql);
    it = stmtCache_.emplace(sql, q).first;
  }
  return it->second;
}

void SqlDataset::LoadUpdateInfo() {
  if (infoLoaded_) return;
  insertStmt_ = nullptr;
  if (updateTable_.isEmpty()) throw EDatasetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name.isEmpty() ? objectName() : Name));
  columns_.clear();
  keys_.clear();
  DbConnection& c = Conn();
  // The table's columns and primary key from the system tables.
  QStringList tableCols;
  {
    QSqlQuery q = c.Execute(QStringLiteral(
        "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
        {updateTable_.toUpper()});
    while (q.next()) tableCols << q.value(0).toString();
  }
  if (tableCols.isEmpty()) throw EDatasetError(QStringLiteral("Table '%1' not found").arg(updateTable_));
  for (int i = 0; i < FieldCount(); ++i) {
    const Field& f = Fields(i);
    if (!f.IsDataField() || f.Tag == 99) continue;
    if (tableCols.contains(f.FieldName().toUpper())) columns_.push_back({i, f.FieldName().toUpper()});
  }
  QStringList keyNames = Names(keyFieldNames_);
  if (keyNames.isEmpty()) {
    QSqlQuery q = c.Execute(QStringLiteral(
        "SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS rc "
        "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
        "WHERE rc.RDB$RELATION_NAME = ? AND rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY s.RDB$FIELD_POSITION"),
        {updateTable_.toUpper()});
    while (q.next()) keyNames << q.value(0).toString();
  }
  if (keyNames.isEmpty())
    for (const Column& col : columns_)
      if (!Fields(col.field).IsBlob()) keyNames << col.name;
  for (const QString& k : keyNames) {
    Field& f = FieldByName(k);
    keys_.push_back({f.Index(), CheckIdentifier(k.toUpper())});
  }
  infoLoaded_ = true;
}

QVariant SqlDataset::ToParam(const Field& f, const QVariant& v) const {
  if (v.isNull()) {
    // A typed NULL: the driver sends SQL NULL.
    switch (f.DataType()) {
      case FieldType::Date: return QVariant(QMetaType::fromType<QDate>());
      case FieldType::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
      case FieldType::Time: return QVariant(QMetaType::fromType<QTime>());
      case FieldType::Blob: case FieldType::Graphic: return QVariant(QMetaType::fromType<QByteArray>());
      default:
        if (IsIntegerType(f.DataType())) return QVariant(QMetaType::fromType<int>());
        if (IsFloatType(f.DataType())) return QVariant(QMetaType::fromType<double>());
        return QVariant(QMetaType::fromType<QString>());
    }
  }
  if (f.DataType() == FieldType::Boolean) return v.toBool();
  if (IsMemoType(f.DataType())) return v.toString().toUtf8();
  return v;
}

void SqlDataset::WriteInsert(Record& row) {
  LoadUpdateInfo();
  if (!insertStmt_) {
    QString cols, marks;
    for (const Column& c : columns_) {
      if (!cols.isEmpty()) {
        cols += u',';
        marks += u',';
      }
      cols += c.name;
      marks += u'?';
    }
    insertStmt_ = &Prepared(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(updateTable_, cols, marks));
  }
  QSqlQuery& q = *insertStmt_;
  int i = 0;
  for (const Column& c : columns_) q.bindValue(i++, ToParam(Fields(c.field), row.values[c.field]));
  if (!q.exec()) DbConnection::RaiseError(q.lastError());
  q.finish();
}

void SqlDataset::WriteUpdate(const Record& before, Record& row) {
  LoadUpdateInfo();
  QString set;
  std::vector<int> changed;
  for (const Column& c : columns_) {
    const QVariant& a = before.values[c.field];
    const QVariant& b = row.values[c.field];
    if (a.isNull() == b.isNull() && a == b) continue;
    if (!set.isEmpty()) set += u',';
    set += c.name + QStringLiteral("=?");
    changed.push_back(c.field);
  }
  if (changed.empty()) return;
  QString where;
  for (const Column& k : keys_) {
    if (!where.isEmpty()) where += QStringLiteral(" AND ");
    where += k.name + QStringLiteral(" IS NOT DISTINCT FROM ?");
  }
  if (where.isEmpty()) throw EDatasetError(QStringLiteral("Table '%1' has no key to update by").arg(updateTable_));
  QSqlQuery& q = Prepared(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(updateTable_, set, where));
  int i = 0;
  for (int f : changed) q.bindValue(i++, ToParam(Fields(f), row.values[f]));
  for (const Column& k : keys_) q.bindValue(i++, ToParam(Fields(k.field), before.values[k.field]));
  if (!q.exec()) DbConnection::RaiseError(q.lastError());
  const int n = q.numRowsAffected();
  if (n == 0) throw EDatabaseError(QStringLiteral("Record not found: it was changed or deleted by another user"));
}

void SqlDataset::WriteDelete(const Record& row) {
  LoadUpdateInfo();
  QString where;
  for (const Column& k : keys_) {
    if (!where.isEmpty()) where += QStringLiteral(" AND ");
    where += k.name + QStringLiteral(" IS NOT DISTINCT FROM ?");
  }
  if (where.isEmpty()) throw EDatasetError(QStringLiteral("Table '%1' has no key to delete by").arg(updateTable_));
  QSqlQuery& q = Prepared(QStringLiteral("DELETE FROM %1 WHERE %2").arg(updateTable_, where));
  int i = 0;
  for (const Column& k : keys_) q.bindValue(i++, ToParam(Fields(k.field), row.values[k.field]));
  if (!q.exec()) DbConnection::RaiseError(q.lastError());
  q.finish();
}

// ---------------------------------------------------------------- table

void SqlTable::SetTableName(const QString& table) {
  if (Active()) throw EDatasetError(QStringLiteral("Cannot change the table of an open dataset"));
  table_ = CheckIdentifier(table);
  SetUpdateTable(table_);
}

void SqlTable::Fetch() {
  if (table_.isEmpty()) throw EDatasetError(QStringLiteral("%1: No table name").arg(Name.isEmpty() ? objectName() : Name));
  QString sql = QStringLiteral("SELECT * FROM ") + table_;
  QVariantList params;
  if (MasterSource()) {
    const QStringList df = DetailFieldList();
    const QVariantList mv = MasterValues();
    QString where;
    for (int i = 0; i < df.size() && i < mv.size(); ++i) {
      if (!where.isEmpty()) where += QStringLiteral(" AND ");
      where += CheckIdentifier(df[i]) + QStringLiteral(" = ?");
      params << mv[i];
    }
    const bool masterReady = MasterSource()->Active() && !MasterSource()->IsEmpty();
    if (!masterReady) where = QStringLiteral("1=0");
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    if (!masterReady) params.clear();
  }
  QSqlQuery q = Conn().Execute(sql, params);
  FetchRows(q);
}

void SqlTable::DoOpen() {
  if (MasterSource() && FieldCount() == 0) {
    // The fields must exist before the master's values can be matched to them.
    QSqlQuery q = Conn().Execute(QStringLiteral("SELECT * FROM ") + CheckIdentifier(table_) + QStringLiteral(" WHERE 1=0"));
    FetchRows(q);
  }
  Fetch();
}

bool SqlTable::ReloadForMaster() {
  if (!Active()) return false;
  ClearRecords();
  Fetch();
  for (auto& r : Store()) CalculateRecord(*r);
  RebuildView();
  return true;
}

// ---------------------------------------------------------------- query

void SqlQuery::SetSQL(const QString& sql) {
  if (Active()) Close();
  sql_ = sql;
}

void SqlQuery::SetParam(const QString& name, const QVariant& value) { params_.insert(name.toUpper(), value); }

QSqlQuery SqlQuery::Run() {
  if (MasterSource()) {
    const QStringList mf = Names(MasterFields());
    const QVariantList mv = MasterValues();
    for (int i = 0; i < mf.size() && i < mv.size(); ++i) params_.insert(mf[i].toUpper(), mv[i]);
  }
  QSqlQuery q(Conn().Database());
  q.setForwardOnly(true);
  if (!q.prepare(sql_)) DbConnection::RaiseError(q.lastError(), sql_);
  // Bind every named parameter of the statement; one that was never given is NULL.
  static const QRegularExpression rx(QStringLiteral(R"('(?:[^']|'')*'|"(?:[^"]|"")*"|:([A-Za-z_][A-Za-z0-9_$]*))"));
  auto it = rx.globalMatch(sql_);
  QStringList seen;
  while (it.hasNext()) {
    const auto m = it.next();
    const QString name = m.captured(1);
    if (name.isEmpty() || seen.contains(name, Qt::CaseInsensitive)) continue;
    seen << name;
    q.bindValue(u':' + name, params_.value(name.toUpper()));
  }
  if (!q.exec()) DbConnection::RaiseError(q.lastError(), sql_);
  return q;
}

void SqlQuery::DoOpen() {
  QSqlQuery q = Run();
  FetchRows(q);
}

bool SqlQuery::ReloadForMaster() {
  if (!Active()) return false;
  ClearRecords();
  QSqlQuery q = Run();
  FetchRows(q);
  for (auto& r : Store()) CalculateRecord(*r);
  // The rows are the master's already: no client-side link on top.
  RebuildView();
  return true;
}

int SqlQuery::ExecSQL() {
  QSqlQuery q = Run();
  return q.isSelect() ? 0 : q.numRowsAffected();
}

// ---------------------------------------------------------------- client dataset

void TIBClientDataSet::FetchFieldDefs(bool clear) {
  if (!IB_Connection || TableName.trimmed().isEmpty()) return;
  if (clear) ClearFields();
  const QString t = TableName.trimmed();
  QString sql;
  if (t.startsWith(QStringLiteral("SELECT "), Qt::CaseInsensitive))
    sql = QStringLiteral("SELECT * FROM (") + t + QStringLiteral(") WHERE 0=1");
  else
    sql = QStringLiteral("SELECT * FROM ") + SqlDataset::CheckIdentifier(t) + QStringLiteral(" WHERE 0=1");
  QSqlQuery q = IB_Connection->Execute(sql);
  const QSqlRecord rec = q.record();
  for (int i = 0; i < rec.count(); ++i) {
    int size = 0;
    const FieldType type = TypeOf(rec.field(i), &size);
    if (Field* f = FindField(rec.fieldName(i))) {
      Q_UNUSED(f);  // an existing definition keeps its place; its events stay
      continue;
    }
    AddField(rec.fieldName(i), type, size, false);
  }
}

void TIBClientDataSet::PrePost() {
  if (!ValidateBeforePost) return;
  if (Validator) {
    if (!Validator(*this)) Abort();
    return;
  }
  for (int i = 0; i < FieldCount(); ++i) {
    Field& f = Fields(i);
    if (!f.OnValidate) continue;
    try {
      f.OnValidate(f);
    } catch (...) {
      f.FocusControl();
      Abort();
    }
  }
}
