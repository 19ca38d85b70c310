#pragma once
// The SQL-backed datasets: rows read from a Firebird connection, changes written back through
// generated INSERT, UPDATE and DELETE statements with bound parameters, keyed by the table's
// primary key. Every written value is cast to its column's type, so NULL stays NULL and a NULL in
// a NOT NULL column is refused by the server (a NULL for a column with a default is left out of
// the INSERT, so the default applies). An UPDATE or DELETE also matches the values the row had
// when it was read (the columns that compare exactly: not blobs, floating point or time stamps),
// so a row another user changed or deleted meanwhile is refused (EUpdateConflictError), never
// overwritten. Fields of NOT NULL columns without a default are Required.
// Outside an explicit transaction every write commits on its own; inside a TransactionGuard it
// belongs to that transaction, and when that transaction is rolled back the dataset reads its
// rows again, so it never shows rows the database does not have.
#include <QHash>
#include <map>
#include <QPointer>
#include <QSqlQuery>

#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

class SqlDataset : public Dataset {
  Q_OBJECT
 public:
  using Dataset::Dataset;
  DbConnection* Connection() const { return connection_; }
  void SetConnection(DbConnection* connection);
  // The table that changes are written to, and its key fields (";" list; empty = the table's
  // primary key, or every column when it has none). Without an update table the dataset is
  // read-only.
  void SetUpdateTable(const QString& table, const QString& keyFields = {});
  QString UpdateTable() const { return updateTable_; }

  // Checks that a name is a plain SQL identifier (table and column names come from the schema;
  // anything else is refused).
  static QString CheckIdentifier(const QString& name);

 protected:
  // Reads every row of the query; creates the fields from its columns when the dataset has no
  // persistent fields.
  void FetchRows(QSqlQuery& q);
  void WriteInsert(Record& row) override;
  void WriteUpdate(const Record& before, Record& row) override;
  void WriteDelete(const Record& row) override;
  void EditEnded() override;
  void DoClose() override {
    inserts_.clear();
    infoLoaded_ = false;
  }
  DbConnection& Conn() const;
  // A statement kept prepared by the connection (valid until its StatementEpoch changes).
  QSqlQuery& Prepared(const QString& sql);
  // Notes a read or write inside a transaction (the rows are read again if it rolls back).
  void NoteTransactionUse();
  // Required from the catalog (after the fields exist).
  void ApplyCatalog();

 private:
  struct Column {
    int field;         // index of the dataset field
    QString name;      // column name in the update table
    bool hasDefault;   // NULL on insert leaves the column to its default
    bool notNull;
    bool match;        // compared with its old value on update and delete
  };
  struct InsertStmt {
    quint64 epoch = 0;
    QSqlQuery* query = nullptr;
    std::vector<int> omitted;  // columns_ left to their defaults (read back by RETURNING)
  };
  void LoadUpdateInfo();
  void OnTransactionEnded(bool committed);
  void ReadAgain();
  [[noreturn]] void RaiseConflict(const Record& row, const QString& sql);
  QString WhereOld(const Record& row, std::vector<std::pair<QString, QVariant>>& binds) const;
  QVariant ToParam(const Field& f, const QVariant& v) const;
  QPointer<DbConnection> connection_;
  QMetaObject::Connection trxConn_;
  QString updateTable_;
  QString keyFieldNames_;
  bool infoLoaded_ = false;
  quint64 infoEpoch_ = 0;
  bool usedInTransaction_ = false;
  bool readAgainPending_ = false;
  std::vector<Column> columns_;   // the fields that are columns of the update table
  std::vector<Column> keys_;
  std::vector<QString> valueNames_, oldNames_;  // ":vN" / ":oN" per field, built once
  std::map<std::vector<bool>, InsertStmt> inserts_;  // by the columns left to their defaults
};

// A table: all its rows (or, as a detail, those of the master's current row), ordered by
// IndexFieldNames; writable.
class SqlTable : public SqlDataset {
  Q_OBJECT
 public:
  using SqlDataset::SqlDataset;
  void SetTableName(const QString& table);
  QString TableName() const { return table_; }

 protected:
  void DoOpen() override;
  bool ReloadForMaster() override;

 private:
  void Fetch();
  QString table_;
};

// A query: SQL text with named parameters (":Name"), always bound. With a master source, the
// parameters named like the master fields take the master's values and the query runs again
// when the master moves. Live (writable) when SetUpdateTable names the table to write.
class SqlQuery : public SqlDataset {
  Q_OBJECT
 public:
  using SqlDataset::SqlDataset;
  void SetSQL(const QString& sql);
  QString SQL() const { return sql_; }
  void SetParam(const QString& name, const QVariant& value);
  QVariant Param(const QString& name) const { return params_.value(name.toUpper()); }
  void ClearParams() { params_.clear(); }
  // A query that only reads: opened outside a transaction, it is the connection's kept read
  // (DbConnection::RunRead): read-only and read-committed, ended without a write.
  void SetReadCommitted(bool on) { readCommitted_ = on; }
  // Runs a statement that returns no rows; answers the rows it changed.
  int ExecSQL();

 protected:
  void DoOpen() override;
  bool ReloadForMaster() override;
  bool LinksByParams() const override { return true; }

 private:
  QSqlQuery Run();
  void TakeMasterParams();
  // Runs the statement and reads every row it gives.
  void RunAndFetch();
  QString sql_;
  QHash<QString, QVariant> params_;
  bool readCommitted_ = false;
};

// The in-memory client dataset of the document windows: knows its connection and table (a
// table name or a whole SELECT), reads its field definitions from there, and runs every field's
// validation before a row is posted (ValidateBeforePost). A failed validation asks the field's
// control to take the focus and abandons the post with the validation's own error, to be shown
// (a validation that told the user itself throws the silent EAbort).
class TIBClientDataSet : public MemDataset {
  Q_OBJECT
 public:
  using MemDataset::MemDataset;
  DbConnection* IB_Connection = nullptr;
  QString TableName;
  bool ValidateBeforePost = true;
  // The validation run before a post (replaceable, e.g. by the framework's ValidateAllFields);
  // answers false to abandon the post.
  std::function<bool(Dataset&)> Validator;
  // Adds (or updates) one field definition per column of the table or statement.
  void FetchFieldDefs(bool clear);

 protected:
  void PrePost() override;
};
