/*
 * Keeps one day's visits in a client-side table and writes changes to VstLog from the table's own
 * events. SetLogDate and then LoadDayVisits fill it; after that an edit passes through BeforeEdit,
 * AfterEdit, BeforePost and SaveVisitRow, and a deletion through beforeDelete. During a refill
 * loading_ makes the handlers that check, audit or write do nothing; keyDate_ remembers which
 * stored row is being edited, and editLogged_ tells whether an audit entry is open. The database
 * is written before the table accepts a change, so an exception leaves the row unposted.
 */
#include "kdVLogDm.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include "attendance/StaffDay.h"
#include "framework/RightsAside.h"
#include "framework/SqlFuc.h"
#include "framework/TrxLog.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

namespace {
const QString kTable = QStringLiteral("VSTLOG");
const QString kLogDate = QStringLiteral("LOGDATE");
const QString kVIcNo = QStringLiteral("VICNO");
const QString kLogRem = QStringLiteral("LOGREM");
const QString kLogOut = QStringLiteral("LOGOUT");
// Two notations for the same clock time: the field display format writes minutes as nn, while
// QDateTime::toString, used for LOGOUTS, writes them as mm.
const QString kTimeFormat = QStringLiteral("hh:nn:ss AP");
const QString kOutFormat = QStringLiteral("hh:mm:ss AP");
}  // namespace

TdmVstLog::TdmVstLog(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {
  setObjectName(QStringLiteral("dmVstLog"));
  tblVstLogT = new TIBClientDataSet(this);
  tblVstLogT->setObjectName(QStringLiteral("tblVstLogT"));
  tblVstLogT->IB_Connection = main.db;
  tblVstLogT->TableName = kTable;
  tblVstLogT->ValidateBeforePost = false;
  // The order in which the fields are added is the order of the values LoadDayVisits appends, so
  // the two lists have to change together.
  Field& logDate = tblVstLogT->AddField(kLogDate, FieldType::DateTime, 0, true);
  logDate.DisplayFormat = kTimeFormat;
  logDate.SetDisplayLabel(QStringLiteral("Log IN"));
  Field& icNo = tblVstLogT->AddField(kVIcNo, FieldType::String, 25, true);
  icNo.SetDisplayLabel(QStringLiteral("IC#"));
  tblVstLogT->AddField(QStringLiteral("NAME"), FieldType::String, 70).SetDisplayLabel(QStringLiteral("Name"));
  Field& rem = tblVstLogT->AddField(kLogRem, FieldType::String, 3);
  tblVstLogT->AddField(QStringLiteral("STUID"), FieldType::String, 10).SetDisplayLabel(QStringLiteral("Stu ID"));
  tblVstLogT->AddField(QStringLiteral("CLASS"), FieldType::String, 2).SetDisplayLabel(QStringLiteral("Class"));
  tblVstLogT->AddField(kLogOut, FieldType::DateTime).DisplayFormat = kTimeFormat;
  tblVstLogT->AddField(QStringLiteral("LOGOUTS"), FieldType::String, 11).SetDisplayLabel(QStringLiteral("Log OUT"));
  tblVstLogT->SetIndexFieldNames(QStringLiteral("VICNO;LOGDATE"));
  tblVstLogT->CreateDataSet();

  tblVstLogT->OnNewRecord = [this](Dataset& ds) {
    if (loading_) return;
    ds.FieldByName(kLogDate).SetValue(QDateTime(logDate_, QTime(0, 0)));
    ds.FieldByName(kLogRem).SetValue(QStringLiteral("REM"));
    keyDate_ = QDateTime(logDate_, QTime(0, 0));
  };
  // The moment is taken before anything can change it, since SaveVisitRow finds the stored row by
  // it.
  tblVstLogT->BeforeEdit = [this](Dataset& ds) { keyDate_ = ds.FieldByName(kLogDate).AsDateTime(); };
  tblVstLogT->AfterEdit = [this](Dataset& ds) {
    if (loading_) return;
    // The row still holds its stored values at this point, so the entry opens with them;
    // SaveVisitRow completes it with the changed ones.
    TrxLog->StartEntry(QStringLiteral("E"), kTable, ds, DayReference(ds.FieldByName(kLogDate).AsDateTime().date()),
                       ds.FieldByName(kVIcNo).AsString());
    editLogged_ = true;
  };
  tblVstLogT->BeforePost = [this](Dataset&) { beforePost(); };
  tblVstLogT->AfterPost = [this](Dataset&) { editLogged_ = false; };
  tblVstLogT->AfterCancel = [this](Dataset&) {
    editLogged_ = false;
    TrxLog->ClearEntries();
  };
  tblVstLogT->BeforeDelete = [this](Dataset&) { beforeDelete(); };
  rem.OnValidate = [this](Field& f) {
    // Stored rows without a remark still load; an empty one is refused only when a user enters it.
    if (!loading_) RequireValue(f);
  };

  TrxLog = new TTrxLog(this);
  TrxLog->UserCode = main.Session.UserCode;
  TrxLog->IB_Connection = main.db;
  TrxLog->LogMsg = QStringLiteral("Visitor Log Processing");
  TrxLog->TrxSource = QStringLiteral("SA");
  TrxLog->TrxType = QStringLiteral("SVL");
}

void TdmVstLog::SetLogDate(const QDate& day) {
  if (day != logDate_) logDate_ = day;
}

void TdmVstLog::LoadDayVisits() {
  loading_ = true;
  // The guard resets the flag even if the query or the refill throws; otherwise later edits would
  // go unchecked and unsaved.
  auto done = qScopeGuard([this] { loading_ = false; });
  // The join leaves out visits whose IC number is not in Parent. Both ends of the day are
  // inclusive, 00:00:00 and 23:59:59.
  QSqlQuery q = Db().Execute(QStringLiteral("SELECT l.LogDate, l.VIcNo, l.Name, l.LogRem, l.StuID, l.Class, l.LogOut "
                                            "FROM VstLog l, Parent p WHERE l.VIcNo = p.IcNo "
                                            "AND l.LogDate >= ? AND l.LogDate <= ? ORDER BY l.VIcNo, l.LogDate"),
                             {QDateTime(logDate_, QTime(0, 0)), QDateTime(logDate_, QTime(23, 59, 59))});
  RefillTable(*tblVstLogT, [&] {
    while (q.next()) {
      const QDateTime out = q.value(6).toDateTime();
      // A visit without a log-out time gets null in both LOGOUT, which is written back, and
      // LOGOUTS, which is only its text for the grid.
      tblVstLogT->AppendRecord({q.value(0).toDateTime(), q.value(1).toString().trimmed(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                out.isValid() ? QVariant(out) : QVariant(),
                                out.isValid() ? QVariant(out.toString(kOutFormat)) : QVariant()});
    }
  });
}

void TdmVstLog::beforePost() {
  if (loading_) return;
  Dataset& ds = *tblVstLogT;
  if (ds.State() == DataSetState::Insert) {
    // Only a new row is checked against the database. An edited one already has its stored visit
    // and would fail the test for an existing record.
    const QDateTime moment = ds.FieldByName(kLogDate).AsDateTime();
    const QString icNo = ds.FieldByName(kVIcNo).AsString().trimmed();
    if (!moment.isValid()) throw EQuorvelError(QStringLiteral("Log Date must have a value !"));
    if (!RecordExists(Db(), QStringLiteral("Parent"), QStringLiteral("IcNo=?"), {icNo}))
      throw EQuorvelError(QStringLiteral("Code ") + icNo + QStringLiteral(" Not Found !"));
    if (RecordExists(Db(), QStringLiteral("VstLog"), QStringLiteral("LogDate=? AND VIcNo=?"), {moment, icNo}))
      throw EQuorvelError(RecordAlreadyExistMessage);
  }
  ValidateRow(ds);
  SaveVisitRow();
}

void TdmVstLog::SaveVisitRow() {
  Dataset& ds = *tblVstLogT;
  const QString icNo = ds.FieldByName(kVIcNo).AsString().trimmed();
  const QDateTime out = ds.FieldByName(kLogOut).AsDateTime();
  // Saved before the transaction so that a failed write can put the log back: the entry opened by
  // AfterEdit is then still pending, and a second post can complete it.
  const TTrxLog::Snapshot before = TrxLog->Save();
  try {
    TransactionGuard trx(Db());
    // A new row replaces nothing; a changed one replaces the stored row it was read from.
    if (ds.State() == DataSetState::Edit)
      Db().ExecuteNonQuery(QStringLiteral("DELETE FROM VstLog WHERE VIcNo = ? AND LogDate = ?"), {icNo, keyDate_});
    Db().ExecuteNonQuery(
        QStringLiteral("INSERT INTO VstLog (LogDate, VIcNo, Name, LogRem, StuID, Class, LogOut) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {ds.FieldByName(kLogDate).AsDateTime(), icNo, ds.FieldByName(QStringLiteral("NAME")).Value(),
         ds.FieldByName(kLogRem).Value(), ds.FieldByName(QStringLiteral("STUID")).Value(),
         ds.FieldByName(QStringLiteral("CLASS")).Value(),
         out.isValid() ? QVariant(out) : QVariant(QMetaType(QMetaType::QDateTime))});
    // Completed before the commit, so that the visit and its audit entry are kept or dropped
    // together.
    if (editLogged_) TrxLog->CompleteEntry(kTable, &ds);
    trx.Commit();
  } catch (...) {
    TrxLog->Restore(before);
    throw;
  }
  keyDate_ = ds.FieldByName(kLogDate).AsDateTime();
}

void TdmVstLog::beforeDelete() {
  if (loading_) return;
  Dataset& ds = *tblVstLogT;
  // Runs before the table removes the row, so its fields can still be read for the key and the
  // audit entry, and a failed statement keeps the row in the table too.
  TransactionGuard trx(Db());
  Db().ExecuteNonQuery(QStringLiteral("DELETE FROM VstLog WHERE VIcNo = ? AND LogDate = ?"),
                       {ds.FieldByName(kVIcNo).AsString().trimmed(), ds.FieldByName(kLogDate).AsDateTime()});
  TrxLog->StartEntry(QStringLiteral("D"), kTable, ds, DayReference(ds.FieldByName(kLogDate).AsDateTime().date()),
                     ds.FieldByName(kVIcNo).AsString());
  TrxLog->WriteLog();
  trx.Commit();
}
