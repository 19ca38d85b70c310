/*
 * Replaces one person's code in the listed table columns within a single transaction, then renames
 * the photo file. ChangeID checks rights and both codes against the current people, runs the steps
 * while reporting progress, and finally refreshes the datasets that the next check reads.
 */
#include "UpdIDDm.h"

#include <QDir>
#include <QFile>

#include "framework/PhotoFile.h"
#include "framework/SqlFuc.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

// steps is a span and is not copied, so the caller's list must outlive this module.
TdmUpdID::TdmUpdID(TdmMain& main, SqlQuery* current, std::span<const TIdStep> steps, QObject* owner)
    : TDataModule(main.db, owner), main_(main), current_(current), steps_(steps) {
  main_.OpenOrRefresh({current_});
  OpenTaggedDataSets(this);
}

TdmUpdID::~TdmUpdID() { CloseAllDataSets(this); }

// For table T, column C and condition X=1 the result is UPDATE T SET C=? WHERE C=? AND X=1.
QString TdmUpdID::UpdateStatement(const TIdColumn& column) {
  const QString col = QLatin1String(column.Column);
  QString sql = QStringLiteral("UPDATE ") + QLatin1String(column.Table) + QStringLiteral(" SET ") + col +
                QStringLiteral("=? WHERE ") + col + QStringLiteral("=?");
  if (column.Condition) sql += QStringLiteral(" AND ") + QLatin1String(column.Condition);
  return sql;
}

bool TdmUpdID::IsCurrent(const QString& id) const {
  if (!current_->Active()) return false;
  return !current_->Lookup(QStringLiteral("CODE"), id, QStringLiteral("CODE")).isNull();
}

void TdmUpdID::RequireServiceUser() const {
  if (!main_.Session.ServiceUser) throw ERightsError(QStringLiteral("Access Denied !"));
}

QString TdmUpdID::PhotoFile(const QString& id) const {
  return PhotoFilePath(main_.Session.DataPath, id);
}

TIdChangeResult TdmUpdID::ChangeID(const QString& oldId, const QString& newId) {
  RequireServiceUser();
  if (oldId.isEmpty() || !IsCurrent(oldId)) throw EQuorvelError(QStringLiteral("Record not exist"));
  if (newId.isEmpty() || IsCurrent(newId)) throw EQuorvelError(QStringLiteral("Record already exist"));

  DbConnection& db = Db();
  {
    // Leaving this block by an exception skips Commit, and the guard then undoes the steps already
    // run.
    TransactionGuard trx(db);
    const int count = int(steps_.size());
    for (int n = 1; n <= count; ++n) {
      const TIdStep& step = steps_[n - 1];
      // Reported before the step's work: with three steps the display shows 33, 66 and 100, the
      // last while step three still runs.
      if (OnProgress) OnProgress(StepPercent(n, count), QLatin1String(step.Text));
      // The new code comes first because the SET placeholder precedes the WHERE one.
      for (const TIdColumn& column : step.Columns) db.ExecuteNonQuery(UpdateStatement(column), {newId, oldId});
    }
    trx.Commit();
  }

  TIdChangeResult result;
  // The file is touched only after the commit, since a rollback could not undo a rename.
  const QString from = PhotoFile(oldId);
  const QString to = PhotoFile(newId);
  if (from != to && QFile::exists(from)) {
    QFile photo(from);
    if (QFile::exists(to))
      result.PhotoProblem = QStringLiteral("The photo ") + QDir::toNativeSeparators(from) +
                            QStringLiteral(" is kept under its old name: ") + QDir::toNativeSeparators(to) +
                            QStringLiteral(" exists already.");
    else if (!photo.rename(to))
      result.PhotoProblem = QStringLiteral("The photo ") + QDir::toNativeSeparators(from) +
                            QStringLiteral(" could not be renamed to ") + QDir::toNativeSeparators(to) +
                            QStringLiteral(": ") + photo.errorString();
  }
  // The shared lists (the current people, classes, logins) and the checks of the next change see
  // the new code.
  main_.RefreshDataSets();
  // IsCurrent answers false on a closed query, so it has to be open for the next change.
  if (!current_->Active()) main_.OpenOrRefresh({current_});
  return result;
}
