#pragma once
// Reading with kept statements, for work that reads much in one transaction (a report build, a
// year end):
//   - Query runs a SELECT with bound values. Inside a transaction its statement is prepared once
//     and kept for the next call of the same text on the same connection, until the transaction
//     ends; the statement is lent to the returned cursor alone until the cursor ends (a second
//     cursor of the same text at the same time gets a statement of its own). Outside a
//     transaction each call prepares its own statement, so it reads the data committed by then.
//   - ReadTransaction runs the reads of a report build in one read-only transaction (one
//     consistent state, no change accepted), or joins the transaction the connection is in.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

class DbConnection;

// The rows of a SELECT run through Query. Move-only.
class DbQuery {
 public:
  DbQuery(DbQuery&& other) noexcept = default;
  DbQuery& operator=(DbQuery&&) = delete;
  DbQuery(const DbQuery&) = delete;
  DbQuery& operator=(const DbQuery&) = delete;
  ~DbQuery();
  bool next() { return q_->next(); }
  QVariant value(int column) const { return q_->value(column); }
  QVariant value(const QString& name) const { return q_->value(name); }
  QSqlRecord record() const { return q_->record(); }

 private:
  friend DbQuery Query(DbConnection& db, const QString& sql, const QVariantList& params);
  DbQuery(std::shared_ptr<QSqlQuery> q, std::shared_ptr<bool> lent) : q_(std::move(q)), lent_(std::move(lent)) {}
  std::shared_ptr<QSqlQuery> q_;
  std::shared_ptr<bool> lent_;  // the kept statement's flag, when lent one
};

// Throws EDatabaseError.
DbQuery Query(DbConnection& db, const QString& sql, const QVariantList& params = {});

class ReadTransaction {
 public:
  explicit ReadTransaction(DbConnection& connection);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  DbConnection& connection_;
  bool owner_ = false;
};
