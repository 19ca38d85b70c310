#pragma once
// The Firebird connection of an open school: QtSql's QIBASE driver in SQL dialect 3 with the
// UTF8 character set. A connection string that is a file path opens the embedded engine (no
// server; the user is SYSDBA and no password is needed); "host:path" or "host/port:path" reaches a
// Firebird server over TCP.
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "platform/data/Errors.h"

// The parts of a connection string.
struct DbTarget {
  QString host;  // empty for the embedded engine
  int port = -1;  // -1: the default port
  QString path;  // the database file (on the server's file system for a remote target)
  bool IsRemote() const { return !host.isEmpty(); }
  // Back to the text form: "path", "host:path" or "host/port:path".
  QString ToString() const;
  static DbTarget Parse(const QString& connectionString);
};

class DbConnection : public QObject {
  Q_OBJECT
 public:
  explicit DbConnection(QObject* parent = nullptr);
  ~DbConnection() override;
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  void SetDatabaseName(const QString& connectionString);
  QString DatabaseName() const { return target_.ToString(); }
  const DbTarget& Target() const { return target_; }
  void SetUserName(const QString& user) { user_ = user; }
  QString UserName() const { return user_; }
  void SetPassword(const QString& password) { password_ = password; }
  void SetRole(const QString& role) { role_ = role; }

  // Opens the connection; EDatabaseError with the server's message and status code on failure.
  void Connect();
  void Disconnect();
  bool Connected() const;

  // The underlying QtSql connection (for QSqlQuery and the dataset layer).
  QSqlDatabase Database() const;

  // Prepares and runs a statement with bound values (positional '?' or named ':name' in order).
  // Throws EDatabaseError. The query is positioned before its first row.
  QSqlQuery Execute(const QString& sql, const QVariantList& params = {});
  // Runs a statement and answers the rows it changed.
  int ExecuteNonQuery(const QString& sql, const QVariantList& params = {});
  // The first column of the first row, or a null QVariant when there is no row.
  QVariant Scalar(const QString& sql, const QVariantList& params = {});

  // Explicit transactions; outside one every statement commits on its own.
  bool InTransaction() const { return inTransaction_; }
  void StartTransaction();
  void Commit();
  void Rollback();

  // The error of a failed query or of the connection, as EDatabaseError.
  [[noreturn]] static void RaiseError(const QSqlError& error, const QString& context = {});

 Q_SIGNALS:
  void AfterConnect();
  void BeforeDisconnect();

 private:
  QString connName_;
  DbTarget target_;
  QString user_ = QStringLiteral("SYSDBA");
  QString password_;
  QString role_;
  bool inTransaction_ = false;
};

// Runs a multi-statement save in one transaction that is rolled back unless Commit is reached.
// When the connection is already in a transaction the guard joins it and leaves the decision to
// the outer guard.
class TransactionGuard {
 public:
  explicit TransactionGuard(DbConnection& connection);
  ~TransactionGuard();
  TransactionGuard(const TransactionGuard&) = delete;
  TransactionGuard& operator=(const TransactionGuard&) = delete;
  void Commit();
  void Rollback();
  bool Owner() const { return owner_; }

 private:
  DbConnection& connection_;
  bool owner_ = false;
  bool done_ = false;
};
