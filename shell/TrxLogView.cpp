/*
 * Checks rights before TTrxLog::ShowViewer is called: without SysMem, or for a user who is neither
 * supervisor nor service user, a message appears instead.
 */
#include "TrxLog.h"

#include "framework/Dialogs.h"
#include "framework/SysMems.h"

void TTrxLog::ShowViewer(QWidget* parent) { Q_UNUSED(parent); }

void ShowTransactionLog(DbConnection* connection, QWidget* parent) {
  if (!SysMem || !(SysMem->Supervisor || SysMem->ServiceUser)) {
    ShowInfo(QStringLiteral("Access Denied ! You Must Be A Supervisor To View Transaction Log."));
    return;
  }
  if (!connection) return;
  TTrxLog log;
  log.IB_Connection = connection;
  log.ShowViewer(parent);
}
