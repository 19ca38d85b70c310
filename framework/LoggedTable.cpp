#include "LoggedTable.h"

#include "platform/db/Connection.h"

void TLoggedTable::SetTrxLog(TTrxLog* log, const QString& logTable) {
  log_ = log;
  logTable_ = logTable;
}

void TLoggedTable::StartLog(const QString& logType, const QString& refNo, const QString& cardId) {
  if (!log_) return;
  log_->BeginLog(logType, log_->LogMsg, log_->TrxSource, refNo, log_->TrxType, cardId);
  log_->AddHistory(logTable_, QStringLiteral("Old"), this);
  logging_ = true;
}

void TLoggedTable::CancelLog() {
  if (log_ && logging_) log_->ClearEntries();
  logging_ = false;
}

void TLoggedTable::Write(const Record& row, const Step& check, const std::function<void()>& write,
                         const Step& dependants, bool image) {
  const bool logged = log_ && logging_;
  const TTrxLog::Snapshot saved = logged ? log_->Save() : TTrxLog::Snapshot{};
  // A statement run inside an explicit transaction keeps that transaction's handle: the cached
  // ones are let go once it has ended, so the next write prepares its statements afresh.
  struct ForgetStatements {
    TLoggedTable& t;
    ~ForgetStatements() { t.SqlDataset::DoClose(); }
  } forget{*this};
  try {
    TransactionGuard guard(Conn());
    if (check) check(row);
    write();
    if (dependants) dependants(row);
    if (logged) {
      if (image) log_->AddHistory(logTable_, QStringLiteral("New"), this);
      log_->WriteLog();
    }
    guard.Commit();
  } catch (...) {
    if (logged) log_->Restore(saved);  // the post may be tried again with the same before-image
    throw;
  }
  logging_ = false;
}

void TLoggedTable::WriteInsert(Record& row) {
  // An insert is never logged; an entry left from an edit before does not belong to it.
  if (logging_) CancelLog();
  Write(row, BeforeWriteInsert, [&] { SqlTable::WriteInsert(row); }, InsertDependants, false);
}

void TLoggedTable::WriteUpdate(const Record& before, Record& row) {
  Write(row, BeforeWriteUpdate, [&] { SqlTable::WriteUpdate(before, row); }, UpdateDependants, true);
}

void TLoggedTable::WriteDelete(const Record& row) {
  Write(row, BeforeWriteDelete, [&] { SqlTable::WriteDelete(row); }, DeleteDependants, false);
}
