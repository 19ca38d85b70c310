#pragma once
// The Firebird connection of an open school: QtSql's QIBASE driver in SQL dialect 3 with the
// UTF8 character set. A connection string that is a file path opens the embedded engine (no
// server; the user is SYSDBA and no password is needed); "host:path" or "host/port:path" reaches a
// Firebird server over TCP.
#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <atomic>
#include <map>
#include <memory>

#include "platform/core/Errors.h"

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

  // How long a write waits for a row another transaction holds before it is refused with
  // EUpdateConflictError (seconds; 0 = no wait, below 0 = no limit). Takes effect for the
  // transactions started after it is set.
  void SetLockTimeout(int seconds);
  int LockTimeout() const { return lockTimeout_; }

  // A read-only connection: every transaction it starts (explicit ones and the one of each
  // statement outside a transaction) is read-only, so the server refuses any change of data or
  // structure made through it. Takes effect for the transactions started after it is set.
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const { return readOnly_; }

  // Opens the connection; EDatabaseError with the server's message and status code on failure.
  void Connect();
  void Disconnect();
  // False once the server or the network dropped the connection (seen by the statement that
  // failed); Connect opens it again, and so does the next statement (a server that restarted
  // is met again by the clerk's next action). A transaction the loss broke is never continued
  // on the new connection: until its owner ends it, statements are refused and its Commit
  // throws.
  bool Connected() const;
  // Opens the connection again after a loss (or for the first time); EDatabaseError, saying
  // that the connection was lost, when the server cannot be reached or a broken transaction is
  // still open.
  void EnsureConnected();
  // Changes whenever the prepared statements become invalid (connect, disconnect, a lost
  // connection, the statement cache emptied): statement handles kept from an older value are
  // dead.
  quint64 StatementEpoch() const { return epoch_; }

  // The engine's handle of the open connection (0 when none is open), for calls the driver does
  // not make (stopping a statement from another thread: StatementWait).
  unsigned int AttachmentHandle() const { return handle_; }
  // The server's number of the open connection (MON$ATTACHMENT_ID; 0 when none is open or the
  // database is not on a server). A connection the program gave up (the server did not answer,
  // the network dropped) may still be open on the server: the next connection made to the same
  // database ends it there once the server answers again.
  qint64 AttachmentId() const { return attachmentId_; }
  // The attachments this process gave up on the database of `connectionString` and has not ended
  // yet (their MON$ATTACHMENT_ID).
  static QList<qint64> GivenUpAttachments(const QString& connectionString);

  // The program's login on the server's connections of this process (the user code, empty when
  // nobody is logged in): kept with each of them on the server (the context variable
  // QUORVEL_LOGIN of the attachment, read from MON$CONTEXT_VARIABLES), so another workstation
  // tells whose connections they are.
  static void SetProgramLogin(const QString& userCode);
  static QString ProgramLogin();

  // While one lives, the statements run on the connection were not asked for by the clerk (a
  // window that reads its rows again as it is activated, kept reads let go): a server that does
  // not answer them is still shown, but when the wait is stopped or given up, or the connection
  // found lost, nothing is said (EAbort): the next action the clerk asks for meets the server.
  class Unasked {
   public:
    explicit Unasked(DbConnection& c) : c_(c) { ++c_.unasked_; }
    ~Unasked() { --c_.unasked_; }
    Unasked(const Unasked&) = delete;
    Unasked& operator=(const Unasked&) = delete;

   private:
    DbConnection& c_;
  };

  // While one lives, the connection is being closed (the school closes, the program ends): nothing
  // run on it is asked for by the clerk (as with Unasked), a call that waits on a server that does
  // not answer is given up after FbWait::kClosingMs without the wait window, a connection given
  // up is not opened again, and Disconnect gives up a server that does not answer its detach the
  // same way. A connection given up so is ended on the server by the next connection made to the
  // same database, as any given-up connection is.
  class Closing {
   public:
    explicit Closing(DbConnection& c);
    ~Closing();
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;

   private:
    DbConnection& c_;
    Unasked unasked_;
  };
  bool IsClosing() const { return closing_ > 0; }

  // The underlying QtSql connection (for QSqlQuery and the dataset layer).
  QSqlDatabase Database() const;

  // Prepares and runs a statement with bound values (positional '?' or named ':name' in order).
  // Throws EDatabaseError. The query is positioned before its first row.
  QSqlQuery Execute(const QString& sql, const QVariantList& params = {});
  // Runs a statement and answers the rows it changed.
  int ExecuteNonQuery(const QString& sql, const QVariantList& params = {});
  // The first column of the first row, or a null QVariant when there is no row.
  QVariant Scalar(const QString& sql, const QVariantList& params = {});
  // A statement prepared once per connection and kept (at most a few hundred; the cache is
  // emptied when it grows beyond that or the connection ends: see StatementEpoch). The caller
  // binds, runs and finishes it and must not keep it across a call that could run the same text.
  QSqlQuery& Prepared(const QString& sql);
  // The kept statement of `sql` bound with positional values and run (EDatabaseError when it
  // fails): the caller reads it and finishes it.
  QSqlQuery& RunPrepared(const QString& sql, const QVariantList& values = {});
  // The same for a statement that gives no rows: run and finished.
  void ExecutePrepared(const QString& sql, const QVariantList& values = {});
  // A statement that only reads (a lookup, an existence check), run with positional values.
  // Inside a transaction it is the transaction's kept statement (it sees the transaction's own
  // changes). Outside one it is kept prepared in a read-only, read-committed transaction of its
  // own, which the engine ends without a write and in which each run sees every commit made by
  // then; kept reads are let go after two seconds unused, before a structure change and with
  // the connection, so an idle workstation holds no table in use. The caller reads and finishes
  // it and never keeps it. Only for statements that change nothing (no generator step, no lock).
  //
  // ReadSees::Committed says that inside a transaction the read needs to see only what is
  // committed (the transaction has changed nothing the read looks at: a read-only transaction,
  // a key check made before a save writes); a read already kept then runs as kept, which sees
  // every commit made by then, and is not prepared again in the transaction.
  enum class ReadSees { OwnChanges, Committed };
  QSqlQuery& RunRead(const QString& sql, const QVariantList& values = {}, ReadSees sees = ReadSees::OwnChanges);
  // The first column of the first row of such a read, or a null QVariant when there is no row.
  QVariant ReadScalar(const QString& sql, const QVariantList& values = {}, ReadSees sees = ReadSees::OwnChanges);
  // Whether `sql` is kept as a read; lets go the kept read of `sql` (after a failure met while
  // its rows were fetched).
  bool ReadKept(const QString& sql) const { return reads_.count(sql) > 0; }
  void ForgetRead(const QString& sql) { reads_.erase(sql); }
  // A statement of its own (not kept) prepared to read only: outside a transaction it runs in a
  // read-only, read-committed transaction of its own, ended without a write. EDatabaseError when
  // it cannot be prepared.
  QSqlQuery PrepareRead(const QString& sql);

  // Explicit transactions; outside one every statement commits on its own.
  bool InTransaction() const { return inTransaction_; }
  void StartTransaction();
  // Commits; when a part of the transaction was given up (Doom), rolls it all back instead and
  // throws EDatabaseError.
  void Commit();
  void Rollback();
  // Marks the running transaction as failed: its Commit will roll back (an inner step gave up).
  void Doom();
  bool Doomed() const { return doomed_; }

  // The error of a failed query or of the connection: EDatabaseError (EUpdateConflictError for
  // a lock conflict) with Firebird's status codes, one sentence as its message and the
  // database's text and the statement as its details. A lost connection is noted first.
  [[noreturn]] void Fail(const QSqlError& error, const QString& sql = {});
  // The same without a connection to note a lost connection on.
  [[noreturn]] static void RaiseError(const QSqlError& error, const QString& sql = {});

 Q_SIGNALS:
  void AfterConnect();
  void BeforeDisconnect();
  // A transaction ended: committed, or rolled back (the rows read or written in it may differ
  // from the database's now).
  void TransactionEnded(bool committed);
  // The server or the network dropped the connection.
  void ConnectionLost();

 private:
  // Lets go the statements bound to the running transaction (or to a statement's own).
  void DropStatements();
  // Those and the kept reads: before a structure change, a connect and a disconnect.
  void DropAllStatements();
  void DropIdleReads();
  // Whether RunRead serves `sql` from the kept reads.
  bool KeptRead(const QString& sql, ReadSees sees) const {
    return !inTransaction_ || (sees == ReadSees::Committed && reads_.count(sql) > 0);
  }
  void RegisterHandle();
  void ForgetHandle();
  // The server as "host" or "host/port".
  QString ServerName() const;
  void Require();
  void EndTransaction(bool committed);
  QString connName_;
  DbTarget target_;
  QString user_ = QStringLiteral("SYSDBA");
  QString password_;
  QString role_;
  bool inTransaction_ = false;
  bool doomed_ = false;
  bool lost_ = false;
  bool lostTransaction_ = false;  // the loss broke a transaction its owner has not ended yet
  int lockTimeout_ = 10;
  bool readOnly_ = false;
  unsigned int handle_ = 0;
  qint64 attachmentId_ = 0;
  // Whether the statement running is part of a save (else a read), for the watchdog's thread.
  std::shared_ptr<std::atomic<bool>> saving_ = std::make_shared<std::atomic<bool>>(false);
  int unasked_ = 0;
  int closing_ = 0;
  // Notes the open connection as given up (the server may still hold it: the next connection
  // ends it there).
  void NoteGivenUp();
  bool trxReadOnly_ = false;  // the running transaction was started read-only
  // What a statement does: part of a save when it writes or runs in an explicit transaction.
  void NoteStatement(const QString& sql);
  // Notes the server's number of the new connection and ends what this process gave up there.
  void EndGivenUpAttachments();
  void ApplyProgramLogin();
  quint64 epoch_ = 1;
  std::map<QString, QSqlQuery> statements_;  // node-based: a cached statement keeps its address
  std::map<QString, QSqlQuery> reads_;  // kept reads outside a transaction (RunRead)
  class QTimer* readIdle_ = nullptr;
  QElapsedTimer readUsed_;
};

// Runs a multi-statement save in one transaction that is rolled back unless Commit is reached.
// When the connection is already in a transaction the guard joins it and leaves the decision to
// the outer guard; an inner guard that rolls back (or is left without Commit) dooms the
// transaction, so the outer Commit rolls everything back and throws.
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
