/*
 * Keeps one day of TchLog rows in a client dataset and writes a user's change to the database as
 * the row is posted or deleted. LoadDay fills the dataset with loading_ set, which switches off
 * the checks, the audit and the writes for rows that are already stored. During an edit the
 * dataset events share the work: BeforeEdit notes the stored moment in keyDate_, AfterEdit opens
 * an audit entry, BeforePost checks and saves, and AfterPost or AfterCancel clears editLogged_.
 * SetDate must come before LoadDay, which reads logDate_.
 */
#include "kdTLogDm.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include "attendance/StaffDay.h"
#include "framework/RightsAside.h"
#include "framework/SqlFuc.h"
#include "framework/TrxLog.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

namespace {
const QString kTable = QStringLiteral("TCHLOG");
const QString kTchId = QStringLiteral("TCHID");
const QString kLogDate = QStringLiteral("LOGDATE");
const QString kLogType = QStringLiteral("LOGTYPE");
const QString kRemark = QStringLiteral("REMARK");
}  // namespace

TdmTchLog::TdmTchLog(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {
  setObjectName(QStringLiteral("dmTchLog"));
  tblTchLogT = new TIBClientDataSet(this);
  tblTchLogT->setObjectName(QStringLiteral("tblTchLogT"));
  tblTchLogT->IB_Connection = main.db;
  tblTchLogT->TableName = kTable;
  // beforePost calls ValidateRow itself, after its own checks on a new row.
  tblTchLogT->ValidateBeforePost = false;
  Field& logDate = tblTchLogT->AddField(kLogDate, FieldType::DateTime, 0, true);
  logDate.DisplayFormat = QStringLiteral("hh:nn:ss AP");
  logDate.SetDisplayLabel(QStringLiteral("Time"));
  Field& tch = tblTchLogT->AddField(kTchId, FieldType::String, 10, true);
  tch.SetDisplayLabel(QStringLiteral("Teacher ID"));
  // The tag marks the field for SetTaggedFieldsReadOnly: open on a new row, locked on a stored
  // one. SaveRow relies on the lock, since it finds the old row by the current TCHID.
  tch.Tag = 1;
  Field& type = tblTchLogT->AddField(kLogType, FieldType::String, 1);
  type.SetDisplayLabel(QStringLiteral("Type"));
  tblTchLogT->AddField(kRemark, FieldType::String, 70).SetDisplayLabel(QStringLiteral("Remarks"));
  tblTchLogT->AddField(QStringLiteral("NAME"), FieldType::String, 70).SetDisplayLabel(QStringLiteral("Name"));
  tblTchLogT->AddField(QStringLiteral("CNAME"), FieldType::String, 12).SetDisplayLabel(QStringLiteral("(Chinese)"));
  Field& sex = tblTchLogT->AddField(QStringLiteral("SEX"), FieldType::String, 1);
  sex.SetDisplayLabel(QStringLiteral("Sex"));
  sex.OnGetText = [](const Field& f, bool) { return StaffSexText(f.AsString()); };
  tblTchLogT->SetIndexFieldNames(QStringLiteral("TCHID;LOGDATE"));
  tblTchLogT->CreateDataSet();

  tblTchLogT->OnNewRecord = [this](Dataset& ds) {
    if (loading_) return;
    ds.FieldByName(kLogDate).SetValue(QDateTime(logDate_, QTime(0, 0)));
    ds.FieldByName(kLogType).SetValue(QStringLiteral("I"));
    keyDate_ = QDateTime(logDate_, QTime(0, 0));
    SetTaggedFieldsReadOnly(tblTchLogT, false);
  };
  tblTchLogT->BeforeEdit = [this](Dataset& ds) {
    // Taken before the time can be changed, because the moment helps to identify the stored row.
    // If 07:30:00 becomes 07:45:00, SaveRow deletes at 07:30:00 and inserts at 07:45:00.
    keyDate_ = ds.FieldByName(kLogDate).AsDateTime();
    SetTaggedFieldsReadOnly(tblTchLogT, true);
  };
  tblTchLogT->AfterEdit = [this](Dataset& ds) {
    if (loading_) return;
    // Started while the row still holds its stored values; SaveRow completes the entry once the
    // new ones are known.
    TrxLog->StartEntry(QStringLiteral("E"), kTable, ds, DayReference(ds.FieldByName(kLogDate).AsDateTime().date()),
                       ds.FieldByName(kTchId).AsString());
    editLogged_ = true;
  };
  tblTchLogT->BeforePost = [this](Dataset&) { beforePost(); };
  tblTchLogT->AfterPost = [this](Dataset&) { editLogged_ = false; };
  tblTchLogT->AfterCancel = [this](Dataset&) {
    editLogged_ = false;
    // A cancelled edit must not leave a started entry behind for a later post.
    TrxLog->ClearEntries();
  };
  tblTchLogT->BeforeDelete = [this](Dataset&) { beforeDelete(); };
  tch.OnChange = [this](Field& f) {
    // The name columns are for display only: they follow the teacher code and SaveRow does not
    // write them.
    if (!loading_) FillTeacherNames(Db(), *tblTchLogT, f.AsString());
  };
  type.OnValidate = [this](Field& f) {
    if (!loading_) RequireValue(f);
  };

  TrxLog = new TTrxLog(this);
  TrxLog->UserCode = main.Session.UserCode;
  TrxLog->IB_Connection = main.db;
  TrxLog->LogMsg = QStringLiteral("Teacher Log Processing");
  TrxLog->TrxSource = QStringLiteral("SA");
  TrxLog->TrxType = QStringLiteral("STL");
}

void TdmTchLog::SetDate(const QDate& day) {
  if (day != logDate_) logDate_ = day;
}

void TdmTchLog::LoadDay() {
  loading_ = true;
  // Clears the flag on every way out, even when a query throws. If it stayed set, later changes
  // would be neither checked nor saved.
  auto done = qScopeGuard([this] { loading_ = false; });
  // Both ends of the range count, from 00:00:00 to 23:59:59. The join leaves out log rows whose
  // code has no Teacher record.
  QSqlQuery q = Db().Execute(QStringLiteral("SELECT l.TchID, t.Name, t.CName, t.Sex, l.LogDate, l.LogType, l.Remark "
                                            "FROM TchLog l, Teacher t WHERE l.TchID = t.Code "
                                            "AND l.LogDate >= ? AND l.LogDate <= ? ORDER BY l.TchID, l.LogDate"),
                             {QDateTime(logDate_, QTime(0, 0)), QDateTime(logDate_, QTime(23, 59, 59))});
  dayRemark_ = Db().Scalar(QStringLiteral("SELECT LogRem FROM TchLogH WHERE LogDate = ?"),
                           {QDateTime(logDate_, QTime(0, 0))})
                   .toString();
  // The values follow the order of the AddField calls (time, teacher, type, remark, names, sex),
  // not that of the SELECT, so a new column has to fit both.
  RefillTable(*tblTchLogT, [&] {
    while (q.next())
      tblTchLogT->AppendRecord({q.value(4).toDateTime(), q.value(0).toString().trimmed(), q.value(5).toString(),
                                q.value(6).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
  });
}

bool TdmTchLog::SaveDayRemark(const QString& text) {
  if (tblTchLogT->IsEmpty()) return false;
  Db().ExecuteNonQuery(QStringLiteral("UPDATE OR INSERT INTO TchLogH (LogDate, LogRem) VALUES (?, ?) MATCHING (LogDate)"),
                       {QDateTime(logDate_, QTime(0, 0)), text});
  // Read back so that DayRemark gives what the database holds, not what was typed.
  dayRemark_ = Db().Scalar(QStringLiteral("SELECT LogRem FROM TchLogH WHERE LogDate = ?"),
                           {QDateTime(logDate_, QTime(0, 0))})
                   .toString();
  return true;
}

// The checks come before SaveRow, so a row refused by an exception here is never written.
void TdmTchLog::beforePost() {
  if (loading_) return;
  Dataset& ds = *tblTchLogT;
  const QString tchId = ds.FieldByName(kTchId).AsString().trimmed();
  if (ds.State() == DataSetState::Insert) {
    const QDateTime moment = ds.FieldByName(kLogDate).AsDateTime();
    if (!moment.isValid()) throw EQuorvelError(QStringLiteral("Log Date must have a value !"));
    const TStaffMember t = RequireServingTeacher(Db(), tchId, moment.date());
    if (IsHoliday(Db(), StaffHolidayCalendar(t.TchType), logDate_)) throw EQuorvelError(HolidayEnteredMessage);
    if (RecordExists(Db(), QStringLiteral("TchLog"), QStringLiteral("LogDate=? AND TchID=?"), {moment, tchId}))
      throw EQuorvelError(RecordAlreadyExistMessage);
  }
  ValidateRow(ds);
  SaveRow();
}

void TdmTchLog::SaveRow() {
  Dataset& ds = *tblTchLogT;
  const QString tchId = ds.FieldByName(kTchId).AsString().trimmed();
  // A database rollback does not reach the audit entries held in memory. The snapshot puts them
  // back after a failed write, so the same edit can be posted again.
  const TTrxLog::Snapshot before = TrxLog->Save();
  try {
    TransactionGuard trx(Db());
    // A new row replaces nothing; a changed one replaces the stored row it was read from.
    if (ds.State() == DataSetState::Edit)
      Db().ExecuteNonQuery(QStringLiteral("DELETE FROM TchLog WHERE TchID = ? AND LogDate = ?"), {tchId, keyDate_});
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO TchLog (LogDate, TchID, LogType, Remark) VALUES (?, ?, ?, ?)"),
                         {ds.FieldByName(kLogDate).AsDateTime(), tchId, ds.FieldByName(kLogType).Value(),
                          ds.FieldByName(kRemark).Value()});
    // Completed before the commit, so that the change and its audit entry belong to one
    // transaction. An inserted row has no entry to complete.
    if (editLogged_) TrxLog->CompleteEntry(kTable, &ds);
    trx.Commit();
  } catch (...) {
    TrxLog->Restore(before);
    throw;
  }
  // Moved on only after the commit; until then the stored row is still found under the old moment.
  keyDate_ = ds.FieldByName(kLogDate).AsDateTime();
}

// Runs while the dataset still holds the row, so the key and the audit values can be read from it.
// The deletion and its log entry share one transaction.
void TdmTchLog::beforeDelete() {
  if (loading_) return;
  Dataset& ds = *tblTchLogT;
  TransactionGuard trx(Db());
  Db().ExecuteNonQuery(QStringLiteral("DELETE FROM TchLog WHERE TchID = ? AND LogDate = ?"),
                       {ds.FieldByName(kTchId).AsString().trimmed(), ds.FieldByName(kLogDate).AsDateTime()});
  TrxLog->StartEntry(QStringLiteral("D"), kTable, ds, DayReference(ds.FieldByName(kLogDate).AsDateTime().date()),
                     ds.FieldByName(kTchId).AsString());
  TrxLog->WriteLog();
  trx.Commit();
}
