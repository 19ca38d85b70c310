#include "Connection.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlError>

#include "FbClient.h"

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
}

DbConnection::DbConnection(QObject* parent) : QObject(parent) {
  connName_ = QStringLiteral("qv_db_%1").arg(connectionCounter.fetchAndAddRelaxed(1));
  QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connName_);
}

DbConnection::~DbConnection() {
  if (Connected()) {
    if (inTransaction_) Database().rollback();
    Database().close();
  }
  QSqlDatabase::removeDatabase(connName_);
}

void DbConnection::SetDatabaseName(const QString& connectionString) {
  target_ = DbTarget::Parse(connectionString);
}

void DbConnection::Connect() {
  if (Connected()) return;
  QSqlDatabase db = Database();
  if (!db.isValid()) throw EDatabaseError(QStringLiteral("The Firebird driver (QIBASE) is not available"));
  db.setHostName(target_.host);
  db.setPort(target_.port);
  db.setDatabaseName(target_.path);
  db.setUserName(user_);
  db.setPassword(password_);
  QString options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
  if (!role_.isEmpty()) options += QStringLiteral(";ISC_DPB_SQL_ROLE_NAME=") + role_;
  db.setConnectOptions(options);
  if (!db.open()) {
    // QIBASE gives the SQLCODE only; the shim repeats the attach to read the status code and
    // the server's own message.
    const QSqlError err = db.lastError();
    FbStatus st = FbClient::ProbeAttach(target_.ToString(), user_, password_);
    if (st.failed())
      throw EDatabaseError(st.message, st.gdsCode, err.nativeErrorCode().toInt());
    RaiseError(err);
  }
  inTransaction_ = false;
  Q_EMIT AfterConnect();
}

void DbConnection::Disconnect() {
  if (!Connected()) return;
  Q_EMIT BeforeDisconnect();
  QSqlDatabase db = Database();
  if (inTransaction_) db.rollback();
  inTransaction_ = false;
  db.close();
}

bool DbConnection::Connected() const { return Database().isOpen(); }

QSqlDatabase DbConnection::Database() const { return QSqlDatabase::database(connName_, false); }

void DbConnection::RaiseError(const QSqlError& error, const QString& context) {
  QString msg = error.databaseText().trimmed();
  if (msg.isEmpty()) msg = error.text().trimmed();
  if (!error.driverText().isEmpty() && !msg.contains(error.driverText()) && error.databaseText().isEmpty())
    msg = error.driverText() + u'\n' + msg;
  if (!context.isEmpty()) msg += u'\n' + context;
  throw EDatabaseError(msg, 0, error.nativeErrorCode().toInt());
}

QSqlQuery DbConnection::Execute(const QString& sql, const QVariantList& params) {
  if (!Connected()) throw EDatabaseError(QStringLiteral("Database not connected"));
  QSqlQuery q(Database());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) RaiseError(q.lastError(), sql);
  for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
  if (!q.exec()) RaiseError(q.lastError(), sql);
  return q;
}

int DbConnection::ExecuteNonQuery(const QString& sql, const QVariantList& params) {
  QSqlQuery q = Execute(sql, params);
  // Only data statements count rows (the driver warns when asked after DDL).
  static const QRegularExpression dml(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|MERGE)\\b"),
                                      QRegularExpression::CaseInsensitiveOption);
  return dml.match(sql).hasMatch() ? q.numRowsAffected() : 0;
}

QVariant DbConnection::Scalar(const QString& sql, const QVariantList& params) {
  QSqlQuery q = Execute(sql, params);
  if (!q.next()) return {};
  return q.value(0);
}

void DbConnection::StartTransaction() {
  if (inTransaction_) throw EDatabaseError(QStringLiteral("A transaction is already active"));
  QSqlDatabase db = Database();
  if (!db.transaction()) RaiseError(db.lastError());
  inTransaction_ = true;
}

void DbConnection::Commit() {
  if (!inTransaction_) return;
  QSqlDatabase db = Database();
  inTransaction_ = false;
  if (!db.commit()) RaiseError(db.lastError());
}

void DbConnection::Rollback() {
  if (!inTransaction_) return;
  QSqlDatabase db = Database();
  inTransaction_ = false;
  if (!db.rollback()) RaiseError(db.lastError());
}

TransactionGuard::TransactionGuard(DbConnection& connection) : connection_(connection) {
  if (!connection_.InTransaction()) {
    connection_.StartTransaction();
    owner_ = true;
  }
}

TransactionGuard::~TransactionGuard() {
  if (owner_ && !done_) {
    try {
      connection_.Rollback();
    } catch (...) {
      // Nothing more can be done in a destructor; the server drops the work when the
      // connection ends.
    }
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
}
