#include "kdBioClockSDm.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include "attendance/kdAbsDm.h"
#include "attendance/kdBioClockDm.h"
#include "framework/SqlFuc.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "framework/kvStdFuc.h"

using qv::clock::ReadForm;

namespace {
QString DayKey(const QString& stuId, const QDate& d) { return stuId + u'|' + d.toString(QStringLiteral("yyyyMMdd")); }
QString CancelledMessage(int index) {
  return QStringLiteral("The loading was cancelled at clock %1: the clocks before it are loaded, nothing of it or of "
                        "the clocks after it; no absences were marked.")
      .arg(index);
}
}  // namespace

TStudentClockSettings TStudentClockSettings::Read(DbConnection& db) {
  TStudentClockSettings s;
  QSqlQuery q = db.Execute(QStringLiteral(
      "SELECT BCIPAddrS, BCIPAddrS2, BCIPAddrS3, BCIPAddrS4, BCIPAddrS5, TimeI_Mor, TimeI_Afn FROM SysConfig"));
  if (q.next()) {
    for (int i = 0; i < 5; ++i) s.Addresses << q.value(i).toString().trimmed();
    s.TimeI_Mor = q.value(5).toString().trimmed();
    s.TimeI_Afn = q.value(6).toString().trimmed();
  } else {
    for (int i = 0; i < 5; ++i) s.Addresses << QString();
  }
  return s;
}

std::optional<QTime> ReadStartTime(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return QTime();
  for (const char* f : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm", "hh:mm:ss AP", "h:mm:ss AP", "hh:mm AP", "h:mm AP"}) {
    const QTime v = QTime::fromString(t.toUpper(), QString::fromLatin1(f));
    if (v.isValid()) return v;
  }
  return std::nullopt;
}

TStuClockLoader::TStuClockLoader(DbConnection& db, TSessionInfo session) : db_(db), session_(std::move(session)) {}

TStuClockLoader::Result TStuClockLoader::Load(qv::clock::IClockDevice& device, const QStringList& addresses,
                                              const TStudentClockSettings& settings) {
  RequireProcessRight(db_, session_, QStringLiteral("frmBioClockS"));
  Start start;
  const std::optional<QTime> mor = ReadStartTime(settings.TimeI_Mor);
  const std::optional<QTime> afn = ReadStartTime(settings.TimeI_Afn);
  if (!mor || !afn)
    throw EQuorvelError(QStringLiteral("The start time of the %1 session (%2) is not a time of day: nothing was loaded.")
                            .arg(mor ? QStringLiteral("afternoon") : QStringLiteral("morning"),
                                 mor ? settings.TimeI_Afn : settings.TimeI_Mor));
  start.morning = *mor;
  start.afternoon = *afn;
  Result result;
  for (int i = 0; i < addresses.size() && i < 5; ++i) {
    const QString address = addresses.at(i).trimmed();
    if (address.isEmpty()) break;
    const int late = ReadClock(device, i + 1, address, start);
    if (late >= 0) {
      result.Late += late;
      ++result.Clocks;
    }
  }
  if (!logDates_.isEmpty()) result.Absent = MarkAbsentStudents();
  return result;
}

int TStuClockLoader::ReadClock(qv::clock::IClockDevice& device, int index, const QString& address, const Start& start) {
  constexpr int machine = 1;
  if (!device.Connect(address, qv::clock::kClockPort)) {
    const int error = device.LastError();
    if (error == qv::clock::ClockError::Cancelled) throw EQuorvelError(CancelledMessage(index));
    if (OnMessage) OnMessage(ClockMessage(QStringLiteral("! ConnectDevice[%1] ErrorNo.=%2").arg(index).arg(error), error));
    return -1;
  }
  auto release = qScopeGuard([&] {
    device.Enable(machine, true);
    device.Disconnect();
  });
  int late = 0;
  if (device.ReadLog(machine)) {
    TransactionGuard trx(db_);
    QString previous;
    while (const std::optional<qv::clock::ClockRecord> rec = device.NextRecord(machine, ReadForm::Integer)) {
      const std::optional<int> enroll = EnrollNumber(rec->EnrollNo);
      QSqlQuery q;
      bool found = false;
      if (enroll) {
        q = db_.Execute(QStringLiteral("SELECT Code, Class, SeqNo, QDate, GYear FROM Student WHERE BCEnrlNo = ? "
                                       "ORDER BY GYear, QDate DESC NULLS FIRST, Code"),
                        {*enroll});
        found = q.next() && !q.value(0).toString().trimmed().isEmpty() && q.value(0).toString().trimmed() != u"0";
      }
      if (!found) {
        if (OnMessage) OnMessage(QStringLiteral("Enrollment No. ") + rec->EnrollNo + QStringLiteral(" Not Found !"));
        continue;
      }
      const QString code = q.value(0).toString().trimmed();
      QDateTime moment = rec->Moment;
      if (!rec->HasSeconds) moment.setTime(QTime(moment.time().hour(), moment.time().minute(), 0));
      const QDate quit = q.value(3).toDate();
      if (q.value(4).toInt() != 0 || (quit.isValid() && quit <= moment.date())) {
        if (OnMessage)
          OnMessage(QStringLiteral("Student %1 has left the school: the record of %2 is not loaded.")
                        .arg(code, moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss AP"))));
        continue;
      }
      if (OnProgress) OnProgress(QStringLiteral("Loading Student ID: ") + code);
      const QString key = code + u'-' + moment.toString(QStringLiteral("yyyyMMddHHmmss")) + QString::number(rec->State);
      if (key == previous) continue;
      if (WriteStudentEntry(moment, code, q.value(1).toString().trimmed(), q.value(2).toInt(), rec->State, start))
        ++late;
      previous = key;
    }
    trx.Commit();
    if (OnMessage) OnMessage(QStringLiteral("ConnectDevice[%1]; Load data completed.").arg(index));
  } else if (const int error = device.LastError(); error != 0) {
    // Nothing to read is no error; a read that failed is said, not passed off as an empty clock.
    if (error == qv::clock::ClockError::Cancelled) throw EQuorvelError(CancelledMessage(index));
    if (OnMessage)
      OnMessage(ClockMessage(QStringLiteral("! ReadLog[%1] ErrorNo.=%2").arg(index).arg(error), error) +
                QStringLiteral("\nNothing was loaded from this clock."));
    late = -1;
  }
  device.AfterReadStep1(machine);
  device.AfterReadStep2(machine);
  return late;
}

bool TStuClockLoader::WriteStudentEntry(const QDateTime& moment, const QString& stuId, const QString& cls, int seqNo,
                                        int state, const Start& start) {
  const QDate day = moment.date();
  if (!logDates_.contains(day)) logDates_ << day;
  stuLog_.insert(DayKey(stuId, day));
  if (ClockLogType(state) != QLatin1String("I")) return false;
  QSqlQuery c = db_.Execute(QStringLiteral("SELECT Session FROM Class WHERE Code = ?"), {cls});
  if (!c.next()) return false;
  const QTime from = c.value(0).toString().trimmed() == u"M" ? start.morning : start.afternoon;
  if (!from.isValid() || from == QTime(0, 0) || moment.time() <= from) return false;
  return WriteLine(cls, day, stuId, seqNo, QStringLiteral("L"));
}

bool TStuClockLoader::WriteLine(const QString& cls, const QDate& day, const QString& stuId, int seqNo,
                                const QString& type) {
  if (RecordExists(db_, QStringLiteral("AbsentD"), QStringLiteral("AbsDate=? AND StuID=?"), {day, stuId})) return false;
  int item = seqNo;
  if (item <= 0 ||
      RecordExists(db_, QStringLiteral("AbsentD"), QStringLiteral("Class=? AND AbsDate=? AND ItemNo=?"), {cls, day, item}))
    item = db_.Scalar(QStringLiteral("SELECT COALESCE(MAX(ItemNo), 0) + 1 FROM AbsentD WHERE Class=? AND AbsDate=?"),
                      {cls, day})
               .toInt();
  db_.ExecuteNonQuery(QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES (?, ?, ?, ?, ?)"),
                      {cls, day, item, stuId, type});
  if (!RecordExists(db_, QStringLiteral("Absent"), QStringLiteral("Class=? AND AbsDate=?"), {cls, day}))
    db_.ExecuteNonQuery(QStringLiteral("INSERT INTO Absent (Class, AbsDate) VALUES (?, ?)"), {cls, day});
  return true;
}

int TStuClockLoader::MarkAbsentStudents() {
  int written = 0;
  TransactionGuard trx(db_);
  QStringList classes;
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT DISTINCT Class FROM Student WHERE GYear = 0 ORDER BY Class"));
  while (q.next()) classes << q.value(0).toString().trimmed();
  for (const QDate& day : logDates_)
    for (const QString& cls : classes) {
      if (cls.isEmpty()) continue;
      for (const TBatchStudent& s : TdmAbsent::ClassRoll(db_, cls, day)) {
        if (stuLog_.contains(DayKey(s.Code, day))) continue;
        if (WriteLine(cls, day, s.Code, s.SeqNo, QStringLiteral("0"))) ++written;
      }
    }
  trx.Commit();
  return written;
}
