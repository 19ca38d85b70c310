#include "SqlDataset.h"

#include "platform/data/Money.h"

#include <QRegularExpression>
#include <algorithm>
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

// A field made for a column read: a number column that holds money shows as money.
void ShowMoneyAsMoney(Field& field, const QSqlField& column) {
  if (IsFloatType(field.DataType()) && field.DisplayFormat.isEmpty() && IsMoneyColumn(column.tableName(), column.name()))
    field.DisplayFormat = MoneyFormat();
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
  // A letter or '_', then letters, digits, '_' and '$' (ASCII only); checked for every name of
  // every statement built, so by hand.
  auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
  bool ok = !name.isEmpty() && letter(name.front().unicode());
  for (qsizetype i = 1; ok && i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    ok = letter(c) || (c >= u'0' && c <= u'9') || c == u'$';
  }
  if (!ok) throw EDatasetError(QStringLiteral("Invalid SQL name '%1'").arg(name));
  return name;
}

DbConnection& SqlDataset::Conn() const {
  if (!connection_) throw EDatasetError(QStringLiteral("%1: No database connection").arg(Name.isEmpty() ? objectName() : Name));
  connection_->EnsureConnected();
  return *connection_;
}

void SqlDataset::SetConnection(DbConnection* connection) {
  if (connection_ == connection) return;
  if (trxConn_) QObject::disconnect(trxConn_);
  connection_ = connection;
  inserts_.clear();
  infoLoaded_ = false;
  if (connection_)
    trxConn_ = connect(connection_, &DbConnection::TransactionEnded, this, &SqlDataset::OnTransactionEnded);
}

void SqlDataset::SetUpdateTable(const QString& table, const QString& keyFields) {
  updateTable_ = table.isEmpty() ? QString() : CheckIdentifier(table);
  keyFieldNames_ = keyFields;
  infoLoaded_ = false;
  inserts_.clear();
}

void SqlDataset::NoteTransactionUse() {
  if (connection_ && connection_->InTransaction()) usedInTransaction_ = true;
}

void SqlDataset::OnTransactionEnded(bool committed) {
  const bool used = usedInTransaction_;
  usedInTransaction_ = false;
  inserts_.clear();
  if (committed || !used || !Active()) return;
  // The rows read or written in the transaction may no longer be the database's.
  if (IsEditing()) readAgainPending_ = true;
  else ReadAgain();
}

void SqlDataset::EditEnded() {
  if (!readAgainPending_) return;
  readAgainPending_ = false;
  ReadAgain();
}

void SqlDataset::ReadAgain() {
  try {
    Refresh();
  } catch (...) {
    // Rows that cannot be read again are not shown at all rather than shown wrong.
    DropRows();
  }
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
      ShowMoneyAsMoney(f, rec.field(i));
      if (t == FieldType::BCD) f.Precision = rec.field(i).precision();
    }
  }
  bool plain = true;  // every column kept as read
  for (int i = 0; i < n; ++i)
    if (Field* f = FindField(rec.fieldName(i)); f && f->IsDataField()) {
      map[i] = f->Index();
      types[i] = f->DataType();
      if (types[i] == FieldType::FixedChar || IsMemoType(types[i])) plain = false;
    }
  NoteTransactionUse();
  ReserveRecords(256);
  while (q.next()) {
    Record& r = NewStoredRecord();
    if (plain) {
      for (int i = 0; i < n; ++i)
        if (map[i] >= 0) r.values[map[i]] = q.value(i);
    } else {
      for (int i = 0; i < n; ++i)
        if (map[i] >= 0) r.values[map[i]] = FromDb(q.value(i), types[i]);
    }
  }
  // A row that cannot be fetched ends the loop above like the last row does.
  if (q.lastError().isValid()) Conn().Fail(q.lastError(), q.lastQuery());
}

QSqlQuery& SqlDataset::Prepared(const QString& sql) { return Conn().Prepared(sql); }

void SqlDataset::LoadUpdateInfo() {
  if (infoLoaded_) return;
  inserts_.clear();
  if (updateTable_.isEmpty()) throw EDatasetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name.isEmpty() ? objectName() : Name));
  columns_.clear();
  keys_.clear();
  DbConnection& c = Conn();
  // The table's columns from the system tables: NOT NULL (the column's or its domain's), a
  // default, and whether the column is computed (never written).
  struct Info {
    bool notNull, hasDefault, computed;
  };
  QHash<QString, Info> tableCols;
  {
    QSqlQuery q = c.Execute(QStringLiteral(
        "SELECT TRIM(rf.RDB$FIELD_NAME), COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), "
        "CASE WHEN rf.RDB$DEFAULT_SOURCE IS NOT NULL OR f.RDB$DEFAULT_SOURCE IS NOT NULL THEN 1 ELSE 0 END, "
        "CASE WHEN f.RDB$COMPUTED_BLR IS NOT NULL THEN 1 ELSE 0 END "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "WHERE rf.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION"),
        {updateTable_.toUpper()});
    while (q.next())
      tableCols.insert(q.value(0).toString(), {q.value(1).toInt() != 0, q.value(2).toInt() != 0, q.value(3).toInt() != 0});
  }
  if (tableCols.isEmpty()) throw EDatasetError(QStringLiteral("Table '%1' not found").arg(updateTable_));
  QStringList keyNames = Names(keyFieldNames_);
  if (keyNames.isEmpty()) {
    QSqlQuery q = c.Execute(QStringLiteral(
        "SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS rc "
        "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
        "WHERE rc.RDB$RELATION_NAME = ? AND rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY s.RDB$FIELD_POSITION"),
        {updateTable_.toUpper()});
    while (q.next()) keyNames << q.value(0).toString();
  }
  for (int i = 0; i < FieldCount(); ++i) {
    const Field& f = Fields(i);
    if (!f.IsDataField() || f.Tag == 99) continue;
    const QString name = f.FieldName().toUpper();
    const auto it = tableCols.constFind(name);
    if (it == tableCols.constEnd() || it->computed) continue;
    // Old values are matched where they compare exactly as read: not blobs, not floating
    // point, not time stamps or times (the server keeps finer fractions than the driver reads).
    const FieldType t = f.DataType();
    const bool match = !f.IsBlob() && t != FieldType::Float && t != FieldType::DateTime && t != FieldType::Time &&
                       t != FieldType::Bytes && t != FieldType::VarBytes && t != FieldType::Unknown &&
                       !keyNames.contains(name, Qt::CaseInsensitive);
    columns_.push_back({i, CheckIdentifier(name), it->hasDefault, it->notNull, match});
  }
  if (keyNames.isEmpty())
    for (const Column& col : columns_)
      if (!Fields(col.field).IsBlob()) keyNames << col.name;
  for (const QString& k : keyNames) {
    Field& f = FieldByName(k);
    keys_.push_back({f.Index(), CheckIdentifier(k.toUpper()), false, true, false});
  }
  valueNames_.assign(FieldCount(), QString());
  oldNames_.assign(FieldCount(), QString());
  for (int i = 0; i < FieldCount(); ++i) {
    valueNames_[i] = QStringLiteral(":v%1").arg(i);
    oldNames_[i] = QStringLiteral(":o%1").arg(i);
  }
  infoLoaded_ = true;
}

void SqlDataset::ApplyCatalog() {
  if (updateTable_.isEmpty() || !connection_) return;
  try {
    LoadUpdateInfo();
  } catch (const EDatasetError&) {
    return;  // a dataset that cannot be written says so when it is written
  }
  // A NOT NULL column without a default must be given a value.
  for (const Column& c : columns_)
    if (c.notNull && !c.hasDefault) Fields(c.field).Required = true;
  for (const Column& k : keys_)
    for (const Column& c : columns_)
      if (c.field == k.field && c.notNull && !c.hasDefault) Fields(c.field).Required = true;
}

QVariant SqlDataset::ToParam(const Field& f, const QVariant& v) const {
  if (v.isNull()) return {};
  if (f.DataType() == FieldType::Boolean) return v.toBool();
  if (IsMemoType(f.DataType())) return v.toString().toUtf8();
  // A time of day is kept in a timestamp column, on day zero (30/12/1899): the driver would write
  // a bare time given to a timestamp as midnight of its own first day. Day zero and the time is
  // right for a column of either kind.
  if (v.metaType().id() == QMetaType::QTime) return QDateTime(QDate(1899, 12, 30), v.toTime());
  return v;
}

void SqlDataset::WriteInsert(Record& row) {
  LoadUpdateInfo();
  DbConnection& conn = Conn();
  // The columns given NULL that have a default are left out, so the default applies; their
  // values are read back.
  std::vector<bool> omit(columns_.size(), false);
  for (size_t i = 0; i < columns_.size(); ++i)
    omit[i] = columns_[i].hasDefault && row.values[columns_[i].field].isNull();
  if (!conn.InTransaction() && std::find(omit.begin(), omit.end(), true) != omit.end()) {
    // The driver commits a statement that answers values (RETURNING) only when it is let go:
    // run it in a transaction of its own instead.
    TransactionGuard trx(conn);
    WriteInsert(row);
    trx.Commit();
    return;
  }
  InsertStmt& st = inserts_[omit];
  if (!st.query || st.epoch != conn.StatementEpoch()) {
    QString cols, marks, back;
    st.omitted.clear();
    for (size_t i = 0; i < columns_.size(); ++i) {
      const Column& c = columns_[i];
      if (omit[i]) {
        st.omitted.push_back(static_cast<int>(i));
        back += (back.isEmpty() ? QString() : QStringLiteral(",")) + c.name;
        continue;
      }
      if (!cols.isEmpty()) {
        cols += u',';
        marks += u',';
      }
      cols += c.name;
      marks += QStringLiteral("CAST(%1 AS TYPE OF COLUMN %2.%3)").arg(valueNames_[c.field], updateTable_, c.name);
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(updateTable_, cols, marks);
    if (!back.isEmpty()) sql += QStringLiteral(" RETURNING ") + back;
    st.query = &conn.Prepared(sql);
    st.epoch = conn.StatementEpoch();
  }
  QSqlQuery& q = *st.query;
  for (size_t i = 0; i < columns_.size(); ++i)
    if (!omit[i]) q.bindValue(valueNames_[columns_[i].field], ToParam(Fields(columns_[i].field), row.values[columns_[i].field]));
  NoteTransactionUse();
  if (!q.exec()) {
    const QSqlError err = q.lastError();
    q.finish();
    conn.Fail(err, q.lastQuery());
  }
  if (!st.omitted.empty() && q.next())
    for (size_t j = 0; j < st.omitted.size(); ++j) {
      const Column& c = columns_[st.omitted[j]];
      row.values[c.field] = FromDb(q.value(static_cast<int>(j)), Fields(c.field).DataType());
    }
  q.finish();
}

QString SqlDataset::WhereOld(const Record& row, std::vector<std::pair<QString, QVariant>>& binds) const {
  QString where;
  for (const Column& k : keys_) {
    if (!where.isEmpty()) where += QStringLiteral(" AND ");
    where += k.name + QStringLiteral(" IS NOT DISTINCT FROM ") + oldNames_[k.field];
    binds.emplace_back(oldNames_[k.field], ToParam(Fields(k.field), row.values[k.field]));
  }
  if (where.isEmpty()) return where;
  for (const Column& c : columns_) {
    if (!c.match) continue;
    where += QStringLiteral(" AND %1 IS NOT DISTINCT FROM CAST(%2 AS TYPE OF COLUMN %3.%1)")
                 .arg(c.name, oldNames_[c.field], updateTable_);
    binds.emplace_back(oldNames_[c.field], ToParam(Fields(c.field), row.values[c.field]));
  }
  return where;
}

void SqlDataset::RaiseConflict(const Record& row, const QString& sql) {
  // Tell a changed row from a deleted one by its key alone.
  QString where;
  QVariantList params;
  for (const Column& k : keys_) {
    if (!where.isEmpty()) where += QStringLiteral(" AND ");
    where += k.name + QStringLiteral(" IS NOT DISTINCT FROM ?");
    params << ToParam(Fields(k.field), row.values[k.field]);
  }
  const bool exists = Conn().Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(updateTable_, where), params).toInt() > 0;
  if (exists)
    throw EUpdateConflictError(EUpdateConflictError::Reason::Changed,
                               QStringLiteral("This record was changed by another user after it was read; "
                                              "refresh it and make your change again."),
                               FbCodes::UpdateConflict, sql);
  throw EUpdateConflictError(EUpdateConflictError::Reason::Deleted,
                             QStringLiteral("This record was deleted by another user."), FbCodes::UpdateConflict, sql);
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
    set += QStringLiteral("%1=CAST(%2 AS TYPE OF COLUMN %3.%1)").arg(c.name, valueNames_[c.field], updateTable_);
    changed.push_back(c.field);
  }
  if (changed.empty()) return;
  std::vector<std::pair<QString, QVariant>> binds;
  const QString where = WhereOld(before, binds);
  if (where.isEmpty()) throw EDatasetError(QStringLiteral("Table '%1' has no key to update by").arg(updateTable_));
  const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(updateTable_, set, where);
  DbConnection& conn = Conn();
  QSqlQuery& q = conn.Prepared(sql);
  for (int f : changed) q.bindValue(valueNames_[f], ToParam(Fields(f), row.values[f]));
  for (const auto& [name, value] : binds) q.bindValue(name, value);
  NoteTransactionUse();
  if (!q.exec()) {
    const QSqlError err = q.lastError();
    q.finish();
    conn.Fail(err, sql);
  }
  const int n = q.numRowsAffected();
  q.finish();
  if (n == 0) RaiseConflict(before, sql);
}

void SqlDataset::WriteDelete(const Record& row) {
  LoadUpdateInfo();
  std::vector<std::pair<QString, QVariant>> binds;
  const QString where = WhereOld(row, binds);
  if (where.isEmpty()) throw EDatasetError(QStringLiteral("Table '%1' has no key to delete by").arg(updateTable_));
  const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(updateTable_, where);
  DbConnection& conn = Conn();
  QSqlQuery& q = conn.Prepared(sql);
  for (const auto& [name, value] : binds) q.bindValue(name, value);
  NoteTransactionUse();
  if (!q.exec()) {
    const QSqlError err = q.lastError();
    q.finish();
    conn.Fail(err, sql);
  }
  const int n = q.numRowsAffected();
  q.finish();
  if (n == 0) RaiseConflict(row, sql);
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
  ApplyCatalog();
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

namespace {
// The named parameters (":Name") of a statement outside its quoted texts and names, in the order
// they stand (a name used twice twice).
QStringList ParamNames(const QString& sql) {
  static const QRegularExpression rx(QStringLiteral(R"('(?:[^']|'')*'|"(?:[^"]|"")*"|:([A-Za-z_][A-Za-z0-9_$]*))"));
  QStringList names;
  for (auto it = rx.globalMatch(sql); it.hasNext();)
    if (const QString name = it.next().captured(1); !name.isEmpty()) names << name;
  return names;
}
}  // namespace

void SqlQuery::TakeMasterParams() {
  if (!MasterSource()) return;
  const QStringList mf = Names(MasterFields());
  const QVariantList mv = MasterValues();
  for (int i = 0; i < mf.size() && i < mv.size(); ++i) params_.insert(mf[i].toUpper(), mv[i]);
}

QSqlQuery SqlQuery::Run() {
  TakeMasterParams();
  QSqlQuery q(Conn().Database());
  if (readCommitted_) {
    q = Conn().PrepareRead(sql_);
  } else {
    q.setForwardOnly(true);
    if (!q.prepare(sql_)) Conn().Fail(q.lastError(), sql_);
  }
  // Bind every named parameter of the statement; one that was never given is NULL.
  QStringList seen;
  for (const QString& name : ParamNames(sql_)) {
    if (seen.contains(name, Qt::CaseInsensitive)) continue;
    seen << name;
    q.bindValue(u':' + name, params_.value(name.toUpper()));
  }
  NoteTransactionUse();
  if (!q.exec()) Conn().Fail(q.lastError(), sql_);
  return q;
}

void SqlQuery::RunAndFetch() {
  if (!readCommitted_ || Conn().InTransaction()) {
    QSqlQuery q = Run();
    FetchRows(q);
    return;
  }
  // Outside a transaction a read-only query is the connection's kept read: every row is fetched
  // here, so the statement is free again once they are.
  TakeMasterParams();
  QVariantList values;  // bound by position
  for (const QString& name : ParamNames(sql_)) values << params_.value(name.toUpper());
  NoteTransactionUse();
  for (bool again = true;; again = false) {
    const bool kept = Conn().ReadKept(sql_);
    QSqlQuery& q = Conn().RunRead(sql_, values);
    try {
      FetchRows(q);
    } catch (const EDatabaseError&) {
      q.finish();
      Conn().ForgetRead(sql_);
      // A read kept from before may fail for what became of it since (the server shut the
      // connection): prepared anew and run once more, as the connection's own lookups are.
      if (!(kept && again)) throw;
      ClearRecords();
      continue;
    } catch (...) {
      q.finish();
      Conn().ForgetRead(sql_);
      throw;
    }
    q.finish();
    return;
  }
}

void SqlQuery::DoOpen() {
  RunAndFetch();
  ApplyCatalog();
}

bool SqlQuery::ReloadForMaster() {
  if (!Active()) return false;
  ClearRecords();
  RunAndFetch();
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
    ShowMoneyAsMoney(AddField(rec.fieldName(i), type, size, false), rec.field(i));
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
      // Refused at its box with what its rule says (not silently: a value never typed, such as a
      // key left as it came, is told here as one typed and emptied again is while typed; a rule
      // that told the user itself throws the silent EAbort).
      f.FocusControl();
      throw;
    }
  }
}
