#include "kdBioClockDm.h"

#include <QScopeGuard>
#include <algorithm>
#include <QSqlQuery>

#include "framework/SqlFuc.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "framework/kvStdFuc.h"

using qv::clock::ReadForm;

TStaffClockSettings TStaffClockSettings::Read(DbConnection& db) {
  TStaffClockSettings s;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT BCIPAddr, BCIPAddrT, BCFaceID FROM SysConfig"));
  if (q.next()) {
    s.BCIPAddr = q.value(0).toString().trimmed();
    s.BCIPAddrT = q.value(1).toString().trimmed();
    s.BCFaceID = q.value(2).toInt();
  }
  return s;
}

QString TStaffClockSettings::Address() const { return BCIPAddr.isEmpty() ? BCIPAddrT : BCIPAddr; }

std::optional<ReadForm> TStaffClockSettings::Form() const {
  if (BCFaceID == 1 && !BCIPAddrT.isEmpty()) return ReadForm::Face;
  if (BCFaceID == 0 && !BCIPAddrT.isEmpty()) return ReadForm::Text;
  if (BCFaceID == 0 && !BCIPAddr.isEmpty()) return ReadForm::Integer;
  if (BCIPAddr.isEmpty()) return ReadForm::Integer;
  return std::nullopt;
}

QString ClockLogType(int state) {
  switch (state) {
    case 0: return QStringLiteral("I");
    case 1: return QStringLiteral("O");
    case 2: return QStringLiteral("A");
    default: return {};
  }
}

std::optional<int> EnrollNumber(const QString& enrollNo) {
  bool ok = false;
  const int n = enrollNo.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

QString ClockMessage(const QString& message, int errorNo, const QString& detail) {
  QString out = message;
  for (const QString& line : {qv::clock::ClockErrorText(errorNo), detail})
    if (!line.isEmpty() && !out.endsWith(line)) out += u'\n' + line;
  return out;
}

QString SkippedRecordsNote(int skipped) {
  if (skipped <= 0) return {};
  if (skipped == 1) return QStringLiteral("1 record of the clock was not loaded: its date is impossible (such as 31 "
                                          "February, or none).");
  return QStringLiteral("%1 records of the clock were not loaded: their date is impossible (such as 31 February, or "
                        "none).")
      .arg(skipped);
}

QDate LatestClockDate(const TSessionInfo& session) {
  const QDate today = QDate::currentDate();
  const QDate work = session.WorkDate.isValid() ? session.WorkDate : today;
  return std::max(work, today).addDays(1);
}

TTchClockLoader::TTchClockLoader(DbConnection& db, TSessionInfo session) : db_(db), session_(std::move(session)) {}

TTchClockLoader::Result TTchClockLoader::Load(qv::clock::IClockDevice& device, const QString& address,
                                              const TStaffClockSettings& settings) {
  RequireProcessRight(db_, session_, QStringLiteral("frmBioClock"));
  const std::optional<ReadForm> form = settings.Form();
  if (!form) throw EQuorvelError(NoReadFormMessage);
  constexpr int machine = 1;
  Result result;
  if (!device.Connect(address, qv::clock::kClockPort)) {
    const int error = device.LastError();
    if (error == qv::clock::ClockError::Cancelled) {
      result.Cancelled = true;
      return result;
    }
    throw EQuorvelError(ClockMessage(QStringLiteral("! ConnectDevice ErrorNo.=%1").arg(error), error,
                                     device.LastErrorDetail()));
  }
  auto release = qScopeGuard([&] {
    device.Enable(machine, true);
    device.Disconnect();
  });
  device.SetLatestDate(LatestClockDate(session_));
  if (!device.ReadLog(machine)) {
    // Nothing to read is no error; a read that failed is said, not passed off as an empty clock.
    const int error = device.LastError();
    if (error == qv::clock::ClockError::Cancelled) result.Cancelled = true;
    else if (error != 0)
      throw EQuorvelError(ClockMessage(QStringLiteral("! ReadLog ErrorNo.=%1").arg(error), error,
                                       device.LastErrorDetail()) +
                          QStringLiteral("\nNothing was loaded."));
    return result;
  }
  result.Read = true;
  result.Skipped = device.SkippedRecords();
  {
    TransactionGuard trx(db_);
    QString previous;
    while (const std::optional<qv::clock::ClockRecord> rec = device.NextRecord(machine, *form)) {
      const std::optional<int> enroll = EnrollNumber(rec->EnrollNo);
      QString code, session;
      if (enroll) {
        QSqlQuery q = db_.Execute(
            QStringLiteral("SELECT Code, Session FROM Teacher WHERE BCEnrlNo = ? ORDER BY QDate DESC NULLS FIRST, Code"),
            {*enroll});
        if (q.next()) {
          code = q.value(0).toString().trimmed();
          session = q.value(1).toString().trimmed();
        }
      }
      if (code.isEmpty() || code == QLatin1String("0")) {
        if (OnMessage) OnMessage(QStringLiteral("Enrollment No. ") + rec->EnrollNo + QStringLiteral(" Not Found !"));
        continue;
      }
      if (OnProgress) OnProgress(QStringLiteral("Loading Teacher ID: ") + code);
      QDateTime moment = rec->Moment;
      if (!rec->HasSeconds) moment.setTime(QTime(moment.time().hour(), moment.time().minute(), 0));
      const QString key = code + u'-' + moment.toString(QStringLiteral("yyyyMMddHHmmss")) + QString::number(rec->State);
      if (key == previous) continue;
      if (WriteLogEntry(moment, code, session, {}, rec->State)) ++result.Written;
      previous = key;
    }
    trx.Commit();
  }
  device.AfterReadStep1(machine);
  device.AfterReadStep2(machine);
  return result;
}

QTime TTchClockLoader::StartTime(const QString& session, const QDate& day) {
  auto it = sessions_.find(session);
  if (it == sessions_.end()) {
    std::optional<QList<QTime>> times;
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT TimeI_Sun, TimeI_Mon, TimeI_Tue, TimeI_Wed, TimeI_Thu, TimeI_Fri, "
                                             "TimeI_Sat FROM TchSess WHERE Code = ?"),
                              {session});
    if (q.next()) {
      QList<QTime> list;
      // Times of day are stored as time stamps of 30/12/1899.
      for (int i = 0; i < 7; ++i) list << (q.value(i).isNull() ? QTime() : q.value(i).toDateTime().time());
      times = list;
    }
    it = sessions_.insert(session, times);
  }
  if (!it.value()) return {};
  return it.value()->at(day.dayOfWeek() % 7);  // Sunday first
}

bool TTchClockLoader::WriteLogEntry(const QDateTime& moment, const QString& tchId, const QString& session,
                                    QString remark, int state) {
  const QString type = ClockLogType(state);
  bool late = false;
  if (type == QLatin1String("I")) {
    const QDate day = moment.date();
    const QString signKey = tchId + u'|' + day.toString(QStringLiteral("yyyyMMdd"));
    const QTime start = StartTime(session, day);
    if (start.isValid() && start != QTime(0, 0) && moment.time() > start && !signs_.contains(signKey)) {
      late = true;
      if (remark.isEmpty()) remark = QStringLiteral("Lewat");
    }
    signs_.insert(signKey);
  }
  if (RecordExists(db_, QStringLiteral("TchLog"), QStringLiteral("LogDate=? AND TchID=?"), {moment, tchId})) return false;
  db_.ExecuteNonQuery(QStringLiteral("INSERT INTO TchLog (LogDate, TchID, LogType, Remark) VALUES (?, ?, ?, ?)"),
                      {moment, tchId, late ? QStringLiteral("L") : type, remark});
  return true;
}
