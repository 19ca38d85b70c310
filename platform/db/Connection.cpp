#include "Connection.h"
#include "StatementPulse.h"

#include <ibase.h>
#include <unistd.h>

#include <QAtomicInt>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimer>
#include <vector>

#include "FbClient.h"
#include "FbEngine.h"
#include "FbShim.h"
#include "FbWait.h"

QString DbTarget::ToString() const {
  if (host.isEmpty()) return path;
  return host + (port > 0 ? u'/' + QString::number(port) : QString()) + u':' + path;
}

DbTarget DbTarget::Parse(const QString& connectionString) {
  DbTarget t;
  const QString s = connectionString.trimmed();
  // A remote target names a host before the first ':' and that part is not a single drive
  // letter or empty; a plain path (the embedded engine) never holds such a prefix.
  const int colon = s.indexOf(u':');
  if (colon > 1 && !s.startsWith(u'/')) {
    QString hostPart = s.left(colon);
    t.path = s.mid(colon + 1);
    const int slash = hostPart.indexOf(u'/');
    if (slash >= 0) {
      bool ok = false;
      const int port = hostPart.mid(slash + 1).toInt(&ok);
      if (ok) t.port = port;
      hostPart = hostPart.left(slash);
    }
    t.host = hostPart;
  } else {
    t.path = s;
  }
  return t;
}

namespace {
QAtomicInt connectionCounter;

// What the process keeps about its server connections across their objects: the attachments it
// gave up and has not ended yet (per database), the program's login, and the open connections.
struct TServerRecords {
  QMutex m;
  QHash<QString, QList<qint64>> givenUp;
  QString login;
  QSet<DbConnection*> open;
};
TServerRecords& Records() {
  static TServerRecords r;
  return r;
}

// The SQLCODE of a failure's status codes.
int SqlCodeOf(const QList<long long>& codes) {
  std::vector<ISC_STATUS> status;
  for (long long c : codes) status.insert(status.end(), {isc_arg_gds, static_cast<ISC_STATUS>(c)});
  status.push_back(isc_arg_end);
  return static_cast<int>(isc_sqlcode(status.data()));
}
}  // namespace

DbConnection::DbConnection(QObject* parent) : QObject(parent) {
  connName_ = QStringLiteral("qv_db_%1").arg(connectionCounter.fetchAndAddRelaxed(1));
  QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connName_);
}

DbConnection::~DbConnection() {
  {
    TServerRecords& r = Records();
    const QMutexLocker lock(&r.m);
    r.open.remove(this);
  }
  statements_.clear();
  reads_.clear();
  if (Database().isOpen()) {
    if (inTransaction_) Database().rollback();
    Database().close();
  }
  ForgetHandle();
  QSqlDatabase::removeDatabase(connName_);
}

void DbConnection::SetDatabaseName(const QString& connectionString) {
  target_ = DbTarget::Parse(connectionString);
}

void DbConnection::SetLockTimeout(int seconds) {
  lockTimeout_ = seconds;
  if (handle_) FbShim::SetLockTimeout(handle_, lockTimeout_);
}

DbConnection::Closing::Closing(DbConnection& c) : c_(c), unasked_(c) {
  if (c_.closing_++ == 0 && c_.handle_ && c_.target_.IsRemote()) FbWait::SetClosing(c_.handle_, true);
}

DbConnection::Closing::~Closing() {
  if (--c_.closing_ == 0 && c_.handle_) FbWait::SetClosing(c_.handle_, false);
}

void DbConnection::NoteGivenUp() {
  if (!attachmentId_) return;
  TServerRecords& r = Records();
  const QMutexLocker lock(&r.m);
  r.givenUp[target_.ToString()] << attachmentId_;
}

void DbConnection::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (handle_) FbShim::SetReadOnly(handle_, readOnly_);
}

void DbConnection::RegisterHandle() {
  handle_ = 0;
  const QVariant h = Database().driver()->handle();
  // The driver's handle is an isc_db_handle, which Qt 6 names by the type it stands for.
  if (h.isValid() && h.constData() &&
      (qstrcmp(h.typeName(), "isc_db_handle") == 0 || h.metaType() == QMetaType::fromType<unsigned int>()))
    handle_ = *static_cast<const unsigned int*>(h.constData());
  if (handle_) {
    FbShim::SetLockTimeout(handle_, lockTimeout_);
    FbShim::SetReadOnly(handle_, readOnly_);
    // A server may stop answering: its calls are watched, and a new connection made with the same
    // account tells whether it answers at all.
    if (target_.IsRemote())
      FbWait::Watch(handle_, ServerName(),
                    [target = target_.ToString(), user = user_, password = password_] {
                      FbEngine::AttachWithin(target, user, password, FbWait::kProbeSeconds);
                      return true;  // it answered (a refusal is an answer too)
                    },
                    [saving = saving_] { return saving->load(); });
  }
}

QString DbConnection::ServerName() const {
  return target_.host + (target_.port > 0 ? u'/' + QString::number(target_.port) : QString());
}

void DbConnection::ForgetHandle() {
  attachmentId_ = 0;
  if (!handle_) return;
  FbWait::Forget(handle_);
  FbShim::ForgetHandle(handle_);
  handle_ = 0;
}

void DbConnection::Connect() {
  if (Connected()) return;
  QSqlDatabase db = Database();
  if (!db.isValid()) throw EDatabaseError(QStringLiteral("The Firebird driver (QIBASE) is not available"));
  DropAllStatements();
  if (db.isOpen()) db.close();  // what is left of a lost connection
  lost_ = false;
  db.setHostName(target_.host);
  db.setPort(target_.port);
  db.setDatabaseName(target_.path);
  db.setUserName(user_);
  db.setPassword(password_);
  QString options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
  if (!role_.isEmpty()) options += QStringLiteral(";ISC_DPB_SQL_ROLE_NAME=") + role_;
  db.setConnectOptions(options);
  // The driver's open waits as long as the engine or the server makes it wait: the database is
  // attached first within the open's time limit, and the driver's open is made while that
  // attachment holds the database open. A failed attach gives the status code and the server's
  // own message, which the driver does not report.
  bool opened = false;
  // A server that keeps the new connection waiting is shown to the clerk, who may stop waiting.
  const FbStatus st = FbEngine::AttachWithin(target_.ToString(), user_, password_, FbEngine::OpenTimeout(),
                                             [&] { opened = db.open(); }, true);
  if (st.failed()) throw EDatabaseError(st.message, st.gdsCode, SqlCodeOf(st.codes), {}, st.codes);
  if (!opened) RaiseError(db.lastError());
  RegisterHandle();
  if (target_.IsRemote() && handle_) {
    {
      TServerRecords& r = Records();
      const QMutexLocker lock(&r.m);
      r.open.insert(this);
    }
    EndGivenUpAttachments();
    if (!ProgramLogin().isEmpty()) ApplyProgramLogin();
  }
  inTransaction_ = false;
  doomed_ = false;
  Q_EMIT AfterConnect();
}

QList<qint64> DbConnection::GivenUpAttachments(const QString& connectionString) {
  TServerRecords& r = Records();
  const QMutexLocker lock(&r.m);
  return r.givenUp.value(DbTarget::Parse(connectionString).ToString());
}

void DbConnection::EndGivenUpAttachments() {
  // The server's number of this connection, from the client library (no statement runs).
  isc_db_handle h = handle_;
  ISC_STATUS_ARRAY status{};
  const char items[] = {isc_info_attachment_id, isc_info_end};
  char answer[32]{};
  isc_database_info(status, &h, sizeof items, items, sizeof answer, answer);
  if (status[1] == 0 && answer[0] == isc_info_attachment_id) {
    const short length = short(isc_vax_integer(answer + 1, 2));
    attachmentId_ = isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer + 3), length);
  }
  // The connections this process gave up on this database, which the server may still hold (a
  // network that dropped, a server that froze, ends nothing on the server): ended now that it
  // answers, so they hold no table in use and count as nobody's connection. One the server ended
  // already is simply not found.
  QList<qint64> ids;
  {
    TServerRecords& r = Records();
    const QMutexLocker lock(&r.m);
    ids = r.givenUp.take(target_.ToString());
  }
  // Only this process's own: a server that restarted meanwhile numbers other connections anew.
  QList<qint64> left;
  for (const qint64 id : ids) {
    if (id == attachmentId_) continue;
    try {
      ExecuteNonQuery(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ? AND MON$REMOTE_PID = ?"),
                      {id, qint64(::getpid())});
    } catch (const EDatabaseError&) {
      left << id;  // lost again, or refused (a read-only connection): the next connection tries
    }
  }
  if (!left.isEmpty()) {
    TServerRecords& r = Records();
    const QMutexLocker lock(&r.m);
    r.givenUp[target_.ToString()] += left;
  }
}

void DbConnection::ApplyProgramLogin() {
  const QString login = ProgramLogin();
  try {
    // (The server sets it as the row is fetched.)
    Scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QUORVEL_LOGIN', ?) FROM RDB$DATABASE"),
           {login.isEmpty() ? QVariant() : QVariant(login)});
  } catch (const EDatabaseError&) {
    // Only a name shown to others: the connection works without it.
  }
}

void DbConnection::SetProgramLogin(const QString& userCode) {
  QList<DbConnection*> open;
  {
    TServerRecords& r = Records();
    const QMutexLocker lock(&r.m);
    if (r.login == userCode) return;
    r.login = userCode;
    open = r.open.values();
  }
  // A connection being closed keeps what it has: nothing more is asked of its server.
  for (DbConnection* c : open)
    if (c->Connected() && !c->IsClosing()) c->ApplyProgramLogin();
}

QString DbConnection::ProgramLogin() {
  TServerRecords& r = Records();
  const QMutexLocker lock(&r.m);
  return r.login;
}

void DbConnection::Disconnect() {
  lostTransaction_ = false;
  if (!Database().isOpen()) return;
  if (!lost_) Q_EMIT BeforeDisconnect();
  DropAllStatements();
  QSqlDatabase db = Database();
  if (inTransaction_ && !lost_) db.rollback();
  inTransaction_ = false;
  doomed_ = false;
  db.close();
  // A close whose server did not answer was given up (FbWait::SetClosing): the server may still
  // hold the connection.
  if (handle_ && !lost_ && FbShim::TakeStopped(handle_).why != FbShim::StopReason::None) NoteGivenUp();
  ForgetHandle();
  TServerRecords& r = Records();
  const QMutexLocker lock(&r.m);
  r.open.remove(this);
}

bool DbConnection::Connected() const { return !lost_ && Database().isOpen(); }

namespace {
const QString kLostMessage = QStringLiteral("The connection to the database was lost.");
}

void DbConnection::EnsureConnected() {
  if (Connected()) return;
  if (lostTransaction_)
    throw EDatabaseError(kLostMessage + QStringLiteral(" The changes being saved were not saved."), FbCodes::ConnLost);
  const bool wasLost = lost_;
  try {
    Connect();
  } catch (const EDatabaseError& e) {
    if (!wasLost) throw;
    lost_ = true;  // still lost: the next statement tries again
    // A wait for the new connection that the clerk stopped is told as such.
    const bool stopped = e.Message().contains(QStringLiteral("and the wait for it was stopped"));
    throw EDatabaseError(kLostMessage + u' ' +
                             (stopped ? e.Message()
                                      : QStringLiteral("The database server cannot be reached yet: try again in a moment.")),
                         e.GdsCode(), e.SqlCode(), e.Details(), e.Codes());
  }
}

// Statements run on an open connection; after a loss the next one opens it again.
void DbConnection::Require() {
  StatementPulse::Beat();
  if (Connected()) return;
  if (!lost_) throw EDatabaseError(QStringLiteral("Database not connected"));
  // A connection given up while it closes is not opened again for what is left of the close.
  if (closing_ > 0) Abort();
  if (unasked_ == 0) return EnsureConnected();
  try {
    EnsureConnected();
  } catch (const EDatabaseError&) {
    Abort();  // still lost: the clerk's next action says so
  }
}

QSqlDatabase DbConnection::Database() const { return QSqlDatabase::database(connName_, false); }

void DbConnection::DropStatements() {
  statements_.clear();
  ++epoch_;
}

void DbConnection::DropAllStatements() {
  DropStatements();
  reads_.clear();
}

// Kept reads are let go once none has run for two seconds.
constexpr int kReadIdleMs = 2000;

void DbConnection::DropIdleReads() {
  const qint64 idle = readUsed_.isValid() ? readUsed_.elapsed() : kReadIdleMs;
  if (idle < kReadIdleMs && !reads_.empty())
    readIdle_->start(int(kReadIdleMs - idle));
  else
    reads_.clear();
}

namespace {

bool IsLockConflict(const QList<long long>& codes) {
  for (long long c : codes)
    if (c == FbCodes::Deadlock || c == FbCodes::LockConflict || c == FbCodes::UpdateConflict ||
        c == FbCodes::LockTimeout || c == FbCodes::ConcurrentTransaction)
      return true;
  return false;
}

// One sentence for the user from Firebird's lines: the lines that only say where or what kind
// of error it is are left to the details.
QString Sentence(const QString& text) {
  QStringList keep;
  for (QString line : text.split(u'\n')) {
    line = line.trimmed();
    if (line.startsWith(u'-')) line = line.mid(1).trimmed();
    if (line.isEmpty() || line == u"Dynamic SQL Error" || line.startsWith(QStringLiteral("SQL error code")) ||
        line.startsWith(QStringLiteral("At line")) || line.startsWith(QStringLiteral("At procedure")) ||
        line.startsWith(QStringLiteral("At trigger")) || line.startsWith(QStringLiteral("At block")) ||
        line.startsWith(QStringLiteral("Unable to ")) || line.startsWith(QStringLiteral("Could not ")))
      continue;
    keep << line;
  }
  if (keep.isEmpty()) return text.section(u'\n', 0, 0).trimmed();
  QString s = keep.first();
  if (keep.size() > 1) s += QStringLiteral(" (") + keep.mid(1).join(QStringLiteral("; ")) + u')';
  return s;
}

// The engine's words for a few failures a clerk can act on, told as what happened and what to do;
// empty for the others (the details keep the engine's text either way).
QString ClerkSentence(const QString& fbText) {
  if (fbText.contains(QStringLiteral("No space left on device"), Qt::CaseInsensitive) ||
      fbText.contains(QStringLiteral("disk full"), Qt::CaseInsensitive))
    return QStringLiteral("The disk that holds the school's database is full, so this was not saved. Free space on it "
                          "(or ask your technician to), then do it again.");
  static const QRegularExpression truncation(
      QStringLiteral("string right truncation.*expected length (\\d+), actual (\\d+)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  if (const QRegularExpressionMatch m = truncation.match(fbText); m.hasMatch())
    return QStringLiteral("A text of %1 characters is longer than the %2 its field keeps, so this was not saved. Shorten "
                          "it and do it again.")
        .arg(m.captured(2), m.captured(1));
  return {};
}

[[noreturn]] void Throw(const QSqlError& error, const QString& sql, bool* lost) {
  // The shim kept the status vector of the call that failed; it is this error's when the
  // driver's text came from it.
  const FbShim::Failure f = FbShim::LastFailure();
  QString text = error.databaseText().trimmed();
  if (text.isEmpty()) text = error.text().trimmed();
  QList<long long> codes;
  QString fbText = text;
  if (!f.empty()) {
    const QString first = f.message.section(u'\n', 0, 0).trimmed();
    if (!first.isEmpty() && text.contains(first)) {
      codes = f.codes;
      fbText = f.message;
    }
  }
  FbShim::ClearFailure();
  const long long gds = codes.isEmpty() ? 0 : codes.first();
  const int sqlCode = error.nativeErrorCode().toInt();
  QString details = fbText;
  if (!sql.isEmpty()) details += QStringLiteral("\n\nStatement:\n") + sql;
  EDatabaseError probe(QString(), gds, sqlCode, QString(), codes);
  if (probe.IsConnectionLost()) {
    if (lost) *lost = true;
    throw EDatabaseError(kLostMessage + QStringLiteral(" Try again: the next attempt connects to it again."), gds, sqlCode,
                         details, codes);
  }
  if (IsLockConflict(codes))
    throw EUpdateConflictError(EUpdateConflictError::Reason::Locked,
                               QStringLiteral("This record is being changed by another user; try again in a moment."),
                               gds, details, codes);
  const QString clerk = ClerkSentence(fbText);
  throw EDatabaseError(clerk.isEmpty() ? Sentence(fbText) : clerk, gds, sqlCode, details, codes);
}

}  // namespace

void DbConnection::RaiseError(const QSqlError& error, const QString& sql) { Throw(error, sql, nullptr); }

void DbConnection::Fail(const QSqlError& error, const QString& sql) {
  // A call the clerk (or the program) stopped because the server did not answer.
  const FbShim::TStopped stopped = handle_ ? FbShim::TakeStopped(handle_) : FbShim::TStopped{};
  bool lost = stopped.why != FbShim::StopReason::None;
  try {
    Throw(error, sql, &lost);
  } catch (...) {
    if (stopped.why != FbShim::StopReason::None) lost = true;
    if (lost && !lost_) {
      lost_ = true;
      lostTransaction_ = inTransaction_;
      // The server may still hold the connection given up here: the next connection ends it.
      NoteGivenUp();
      DropAllStatements();
      // The driver keeps the handle of its open transaction across a close and would run the
      // next connection's statements in it: its rollback (which fails on the dead connection)
      // lets the handle go.
      if (inTransaction_) Database().rollback();
      inTransaction_ = false;
      doomed_ = false;
      Database().close();
      ForgetHandle();
      Q_EMIT ConnectionLost();
    }
    // Nothing the clerk asked for failed: nothing is said.
    if (lost && unasked_ > 0) Abort();
    if (stopped.why == FbShim::StopReason::None) throw;
  }
  const QString server = ServerName();
  QString text;
  if (!saving_->load())
    text = stopped.why == FbShim::StopReason::Clerk
               ? QStringLiteral("The database server %1 did not answer, and the wait for it was stopped: what was asked "
                                "for could not be read. Nothing was changed: do it again once the server answers.")
               : QStringLiteral("The database server %1 did not answer, nor to a new connection, so the program stopped "
                                "waiting for it: what was asked for could not be read. Nothing was changed: do it again "
                                "once the server answers.");
  else if (stopped.kind == FbShim::CallKind::Commit)
    text = stopped.why == FbShim::StopReason::Clerk
               ? QStringLiteral("The database server %1 did not answer while the changes were being saved, and the wait "
                                "for it was stopped, so it is not known whether the server saved them. Once the server "
                                "answers, look at the record again before you change it.")
               : QStringLiteral("The database server %1 did not answer while the changes were being saved, nor to a new "
                                "connection, so the program stopped waiting for it: it is not known whether the server "
                                "saved them. Once the server answers, look at the record again before you change it.");
  else
    text = stopped.why == FbShim::StopReason::Clerk
               ? QStringLiteral("The database server %1 did not answer, and the wait for it was stopped: the changes were "
                                "not saved. What was typed is still in the window: save it again once the server answers.")
               : QStringLiteral("The database server %1 did not answer, nor to a new connection, so the program stopped "
                                "waiting for it: the changes were not saved. What was typed is still in the window: save "
                                "it again once the server answers.");
  throw EDatabaseError(text.arg(server), FbCodes::ConnLost, 0, error.databaseText() + (sql.isEmpty() ? QString() : QStringLiteral("\n\nStatement:\n") + sql),
                       {FbCodes::ConnLost});
}

namespace {
bool IsDml(const QString& sql) {
  static const QRegularExpression dml(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|MERGE)\\b"),
                                      QRegularExpression::CaseInsensitiveOption);
  return dml.match(sql).hasMatch();
}
// Binds positional values to a prepared statement and runs it.
bool BindAndRun(QSqlQuery& q, const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  return q.exec();
}
bool IsDdl(const QString& sql) {
  static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE|COMMENT|GRANT|REVOKE|SET)\\b"),
                                      QRegularExpression::CaseInsensitiveOption);
  return ddl.match(sql).hasMatch();
}
}  // namespace

void DbConnection::NoteStatement(const QString& sql) {
  saving_->store((inTransaction_ && !trxReadOnly_) || IsDml(sql) || IsDdl(sql));
}

QSqlQuery DbConnection::Execute(const QString& sql, const QVariantList& params) {
  Require();
  NoteStatement(sql);
  // A kept statement holds its tables in use: a structure change must not meet one.
  if (IsDdl(sql)) DropAllStatements();
  QSqlQuery q(Database());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) Fail(q.lastError(), sql);
  if (!BindAndRun(q, params)) Fail(q.lastError(), sql);
  return q;
}

// Note on the driver: a QIBASE query keeps the transaction it first ran in (its own, or the
// connection's explicit one) until it is prepared again or let go. So kept statements are let go
// whenever a transaction starts or ends; a data statement outside a transaction commits its own
// transaction as it runs and may be kept, a SELECT may be kept only inside a transaction.
QSqlQuery& DbConnection::Prepared(const QString& sql) {
  Require();
  NoteStatement(sql);
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    if (statements_.size() >= 256) DropStatements();
    QSqlQuery q(Database());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) Fail(q.lastError(), sql);
    it = statements_.emplace(sql, std::move(q)).first;
  }
  return it->second;
}

QSqlQuery& DbConnection::RunPrepared(const QString& sql, const QVariantList& values) {
  QSqlQuery& q = Prepared(sql);
  NoteStatement(sql);
  if (!BindAndRun(q, values)) {
    const QSqlError e = q.lastError();
    q.finish();
    Fail(e, sql);
  }
  return q;
}

void DbConnection::ExecutePrepared(const QString& sql, const QVariantList& values) { RunPrepared(sql, values).finish(); }

QSqlQuery& DbConnection::RunRead(const QString& sql, const QVariantList& values, ReadSees sees) {
  // A read is kept only when prepared outside a transaction: the driver binds a statement
  // prepared inside one to that transaction.
  if (!KeptRead(sql, sees)) return RunPrepared(sql, values);
  Require();
  saving_->store(inTransaction_ && !trxReadOnly_);
  auto it = reads_.find(sql);
  const bool fresh = it == reads_.end();
  if (fresh) {
    if (reads_.size() >= 64) reads_.clear();
    it = reads_.emplace(sql, PrepareRead(sql)).first;
  }
  readUsed_.start();
  if (!readIdle_) {
    readIdle_ = new QTimer(this);
    readIdle_->setSingleShot(true);
    connect(readIdle_, &QTimer::timeout, this, &DbConnection::DropIdleReads);
  }
  if (!readIdle_->isActive()) readIdle_->start(kReadIdleMs);
  QSqlQuery& q = it->second;
  if (!BindAndRun(q, values)) {
    const QSqlError e = q.lastError();
    reads_.erase(it);
    // A kept read can fail for what became of it since it last ran (its transaction ended, the
    // server shut the connection: the engine then speaks of the cursor left open): it is prepared
    // anew and run once more, and only a failure of the new one is the statement's own.
    if (!fresh) return RunRead(sql, values, sees);
    Fail(e, sql);
  }
  return q;
}

QSqlQuery DbConnection::PrepareRead(const QString& sql) {
  Require();
  saving_->store(inTransaction_ && !trxReadOnly_);
  QSqlQuery q(Database());
  q.setForwardOnly(true);
  // The driver starts the statement's own transaction as it prepares it.
  const FbShim::ReadCommittedStart reading;
  if (!q.prepare(sql)) Fail(q.lastError(), sql);
  return q;
}

QVariant DbConnection::ReadScalar(const QString& sql, const QVariantList& values, ReadSees sees) {
  for (bool again = true;; again = false) {
    const bool kept = KeptRead(sql, sees);
    const bool fresh = kept && reads_.count(sql) == 0;
    QSqlQuery& q = RunRead(sql, values, sees);
    QVariant v;
    if (q.next()) {
      v = q.value(0);
    } else if (const QSqlError e = q.lastError(); e.isValid()) {
      // The engine works out a row as it is fetched (over the network it reports there what
      // became of the statement): a kept read that fails there is prepared anew and run once
      // more, as RunRead does.
      q.finish();
      if (kept) reads_.erase(sql);
      if (kept && !fresh && again) continue;
      Fail(e, sql);
    }
    q.finish();
    return v;
  }
}

int DbConnection::ExecuteNonQuery(const QString& sql, const QVariantList& params) {
  // Data statements are kept prepared; structure statements change what the cached ones rest
  // on, so they run on their own and empty the cache.
  if (!IsDml(sql) || sql.contains(QStringLiteral("RETURNING"), Qt::CaseInsensitive)) {
    // (A statement with RETURNING is not committed by the driver until it is let go.)
    // A kept statement that reads a table holds it "in use": let them go before the change too.
    if (IsDdl(sql)) DropAllStatements();
    QSqlQuery q = Execute(sql, params);
    return IsDml(sql) ? q.numRowsAffected() : 0;
  }
  QSqlQuery& q = RunPrepared(sql, params);
  const int n = q.numRowsAffected();
  q.finish();
  return n;
}

QVariant DbConnection::Scalar(const QString& sql, const QVariantList& params) {
  if (!inTransaction_) {
    // Outside a transaction the driver keeps a query's own transaction open until the query is
    // let go: a kept query would go on reading that old snapshot.
    QSqlQuery q = Execute(sql, params);
    return q.next() ? q.value(0) : QVariant();
  }
  QSqlQuery& q = RunPrepared(sql, params);
  QVariant v;
  if (q.next()) v = q.value(0);
  q.finish();
  return v;
}

void DbConnection::StartTransaction() {
  if (inTransaction_) throw EDatabaseError(QStringLiteral("A transaction is already active"));
  Require();
  QSqlDatabase db = Database();
  // A statement prepared outside the transaction would run in its own: none is carried over.
  DropStatements();
  // A read-only transaction (ReadTransaction) reads; any other is a save's.
  trxReadOnly_ = readOnly_;
  saving_->store(!trxReadOnly_);
  if (!db.transaction()) Fail(db.lastError());
  inTransaction_ = true;
  doomed_ = false;
}

void DbConnection::EndTransaction(bool committed) {
  // The kept statements hold the ended transaction's handle.
  DropStatements();
  inTransaction_ = false;
  doomed_ = false;
  Q_EMIT TransactionEnded(committed);
}

void DbConnection::Commit() {
  if (lostTransaction_) {
    lostTransaction_ = false;
    throw EDatabaseError(kLostMessage + QStringLiteral(" The changes were not saved."), FbCodes::ConnLost);
  }
  if (!inTransaction_) return;
  if (doomed_) {
    Rollback();
    throw EDatabaseError(QStringLiteral("The changes were not saved: a part of them failed, so all were undone."));
  }
  // A Cancel pressed while the work ran undoes it rather than storing it.
  try {
    StatementPulse::FinalCheck();
  } catch (...) {
    Rollback();
    throw;
  }
  QSqlDatabase db = Database();
  if (!db.commit()) {
    const QSqlError err = db.lastError();
    // A commit that failed leaves the transaction open: undo it so nothing half-done stays.
    db.rollback();
    EndTransaction(false);
    Fail(err);
  }
  EndTransaction(true);
}

void DbConnection::Rollback() {
  lostTransaction_ = false;  // the server already undid a transaction the loss broke
  if (!inTransaction_) return;
  QSqlDatabase db = Database();
  const bool ok = db.rollback();
  const QSqlError err = db.lastError();
  EndTransaction(false);
  if (!ok) Fail(err);
}

void DbConnection::Doom() {
  if (inTransaction_) doomed_ = true;
}

TransactionGuard::TransactionGuard(DbConnection& connection) : connection_(connection) {
  if (!connection_.InTransaction()) {
    connection_.StartTransaction();
    owner_ = true;
  }
}

TransactionGuard::~TransactionGuard() {
  if (done_) return;
  if (!owner_) {
    // An inner step left without Commit (an error unwound it): the whole transaction fails.
    connection_.Doom();
    return;
  }
  try {
    connection_.Rollback();
  } catch (...) {
    // Nothing more can be done in a destructor; the server drops the work when the
    // connection ends.
  }
}

void TransactionGuard::Commit() {
  if (done_) return;
  done_ = true;
  if (owner_) connection_.Commit();
}

void TransactionGuard::Rollback() {
  if (done_) return;
  done_ = true;
  if (owner_) connection_.Rollback();
  else connection_.Doom();
}
