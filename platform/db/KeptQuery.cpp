#include "KeptQuery.h"
#include "StatementPulse.h"

#include <QSqlError>
#include <map>

#include "Connection.h"

namespace {

// The kept statements of one connection, a child of it. They hold the handle of the transaction
// they ran in, so they are let go when it ends or the connection goes.
class KeptQueries : public QObject {
 public:
  struct Kept {
    std::shared_ptr<QSqlQuery> query;
    std::shared_ptr<bool> lent;
  };
  explicit KeptQueries(DbConnection& db) : QObject(&db) {
    setObjectName(QStringLiteral("qv_kept_queries"));
    connect(&db, &DbConnection::TransactionEnded, this, [this] { kept.clear(); });
    connect(&db, &DbConnection::BeforeDisconnect, this, [this] { kept.clear(); });
    connect(&db, &DbConnection::ConnectionLost, this, [this] { kept.clear(); });
  }
  static KeptQueries& Of(DbConnection& db) {
    auto* k = db.findChild<KeptQueries*>(QStringLiteral("qv_kept_queries"), Qt::FindDirectChildrenOnly);
    return k ? *k : *new KeptQueries(db);
  }
  std::map<QString, Kept> kept;
  quint64 epoch = 0;
};

}  // namespace

DbQuery::~DbQuery() {
  if (!lent_) return;
  if (q_) q_->finish();
  *lent_ = false;
}

DbQuery Query(DbConnection& db, const QString& sql, const QVariantList& params) {
  if (!db.InTransaction()) return DbQuery(std::make_shared<QSqlQuery>(db.Execute(sql, params)), nullptr);
  StatementPulse::Beat();
  KeptQueries& cache = KeptQueries::Of(db);
  if (cache.epoch != db.StatementEpoch()) {
    // The connection let its statements go (a structure change, a new transaction): these too.
    cache.kept.clear();
    cache.epoch = db.StatementEpoch();
  }
  auto it = cache.kept.find(sql);
  if (it != cache.kept.end() && *it->second.lent)
    // The kept one is being read by another cursor: this one gets its own.
    return DbQuery(std::make_shared<QSqlQuery>(db.Execute(sql, params)), nullptr);
  if (it == cache.kept.end()) {
    if (cache.kept.size() >= 256) cache.kept.clear();
    auto q = std::make_shared<QSqlQuery>(db.Database());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) db.Fail(q->lastError(), sql);
    it = cache.kept.emplace(sql, KeptQueries::Kept{std::move(q), std::make_shared<bool>(false)}).first;
  }
  QSqlQuery& q = *it->second.query;
  for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
  if (!q.exec()) {
    const QSqlError err = q.lastError();
    q.finish();
    db.Fail(err, sql);
  }
  *it->second.lent = true;
  return DbQuery(it->second.query, it->second.lent);
}

ReadTransaction::ReadTransaction(DbConnection& connection) : connection_(connection) {
  if (connection_.InTransaction() || !connection_.Connected()) return;
  // A read-only connection's transactions are read-only: this one is started as one.
  const bool readOnly = connection_.ReadOnly();
  connection_.SetReadOnly(true);
  try {
    connection_.StartTransaction();
  } catch (...) {
    connection_.SetReadOnly(readOnly);
    throw;
  }
  connection_.SetReadOnly(readOnly);
  owner_ = true;
}

ReadTransaction::~ReadTransaction() {
  if (!owner_) return;
  try {
    // Nothing was changed: ending it either way lets the rows read stand.
    connection_.Commit();
  } catch (...) {
    // A read-only transaction that cannot end is dropped with the connection.
  }
}
