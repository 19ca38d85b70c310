#pragma once
// The "still used elsewhere" check before a record is deleted, shared by the data modules: one
// list of the places a key may be used, scanned in order, and one refusal text.
//
// It belongs inside the delete's transaction (TLoggedTable::BeforeWriteDelete). Rows that refer
// to a record are written by their own modules; such a writer locks the referred row first
// (LockReferencedRow) in the transaction that adds the reference, so a delete that runs at the
// same time either sees the new reference or fails on the locked row, and no reference is left
// pointing at a deleted record.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class DbConnection;

// Long work reports through this: (percent done, what is being done).
using TProgressFn = std::function<void(int percent, const QString& text)>;

struct TWhereUsed {
  QString table;    // from a fixed list, never typed
  QString column;
  QString caption;  // "Mark Sheet" -> "Found In Mark Sheet"
};

// "Found In <caption>" for every place the key is used, in the order of the list.
QStringList FindWhereUsed(DbConnection& db, const QVariant& key, const QList<TWhereUsed>& places,
                          const TProgressFn& progress = {});
// Throws EQuorvelError "Cannot Delete <code>" + one line per finding when the key is used.
void CheckNotUsed(DbConnection& db, const QString& code, const QList<TWhereUsed>& places,
                  const TProgressFn& progress = {});
// Locks the row of table whose keyColumn equals key until the caller's transaction ends (see
// above). Answers false when there is no such row.
bool LockReferencedRow(DbConnection& db, const QString& table, const QString& keyColumn, const QVariant& key);
