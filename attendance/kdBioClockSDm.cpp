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
// Whom the absence pass left unmarked, by day (at most a screenful of codes a day), and why.
QString UnmarkedMessage(const QStringList& unread, const QList<TStuClockLoader::Absence>& left) {
  QString text = QStringLiteral("No absences were marked, because %1 could not be read: a student without a record on "
                                "the clocks that were read may have signed in on %2.")
                     .arg(unread.join(QStringLiteral(", ")),
                          unread.size() == 1 ? QStringLiteral("it") : QStringLiteral("one of them"));
  constexpr int kShown = 30;
  QDate day;
  QStringList codes;
  int more = 0;
  auto flush = [&] {
    if (!day.isValid()) return;
    text += QStringLiteral("\nLeft unmarked on %1: %2").arg(day.toString(QStringLiteral("dd/MM/yyyy")), codes.join(u", "));
    if (more > 0) text += QStringLiteral(" and %1 more").arg(more);
    text += u'.';
  };
  for (const TStuClockLoader::Absence& a : left) {
    if (a.Day != day) {
      flush();
      day = a.Day;
      codes.clear();
      more = 0;
    }
    if (codes.size() < kShown) codes << a.StuID;
    else ++more;
  }
  flush();
  return text + QStringLiteral("\nLoad again when every clock answers.");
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
  corrected_ = 0;
  QStringList unread;  // "clock 2 (10.0.0.5)"
  for (int i = 0; i < addresses.size() && i < 5; ++i) {
    const QString address = addresses.at(i).trimmed();
    if (address.isEmpty()) break;
    int late = 0;
    const Pass pass = ReadClock(device, i + 1, address, start, late);
    result.Late += late;
    if (pass == Pass::Cancelled) {
      result.Cancelled = true;
      if (OnMessage) OnMessage(CancelledMessage(i + 1));
      break;
    }
    if (pass == Pass::Read) ++result.Clocks;
    else unread << QStringLiteral("clock %1 (%2)").arg(i + 1).arg(address);
  }
  result.Corrected = corrected_;
  if (result.Cancelled || logDates_.isEmpty()) return result;
  if (unread.isEmpty()) {
    result.Absent = MarkAbsentStudents();
  } else {
    const QList<Absence> left = AbsentStudents();
    result.Unmarked = int(left.size());
    if (!left.isEmpty() && OnMessage) OnMessage(UnmarkedMessage(unread, left));
  }
  return result;
}

TStuClockLoader::Pass TStuClockLoader::ReadClock(qv::clock::IClockDevice& device, int index, const QString& address,
                                                 const Start& start, int& late) {
  constexpr int machine = 1;
  if (!device.Connect(address, qv::clock::kClockPort)) {
    const int error = device.LastError();
    if (error == qv::clock::ClockError::Cancelled) return Pass::Cancelled;
    if (OnMessage)
      OnMessage(ClockMessage(QStringLiteral("! ConnectDevice[%1] ErrorNo.=%2").arg(index).arg(error), error,
                             device.LastErrorDetail()));
    return Pass::Unread;
  }
  auto release = qScopeGuard([&] {
    device.Enable(machine, true);
    device.Disconnect();
  });
  Pass pass = Pass::Read;
  device.SetLatestDate(LatestClockDate(session_));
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
    const QString note = SkippedRecordsNote(device.SkippedRecords());
    if (OnMessage)
      OnMessage(QStringLiteral("ConnectDevice[%1]; Load data completed.").arg(index) +
                (note.isEmpty() ? QString() : u'\n' + note));
  } else if (const int error = device.LastError(); error != 0) {
    // Nothing to read is no error; a read that failed is said, not passed off as an empty clock.
    if (error == qv::clock::ClockError::Cancelled) return Pass::Cancelled;
    if (OnMessage)
      OnMessage(ClockMessage(QStringLiteral("! ReadLog[%1] ErrorNo.=%2").arg(index).arg(error), error,
                             device.LastErrorDetail()) +
                QStringLiteral("\nNothing was loaded from this clock."));
    pass = Pass::Unread;
  }
  device.AfterReadStep1(machine);
  device.AfterReadStep2(machine);
  return pass;
}

bool TStuClockLoader::WriteStudentEntry(const QDateTime& moment, const QString& stuId, const QString& cls, int seqNo,
                                        int state, const Start& start) {
  const QDate day = moment.date();
  if (!logDates_.contains(day)) logDates_ << day;
  stuLog_.insert(DayKey(stuId, day));
  const bool late = [&] {
    if (ClockLogType(state) != QLatin1String("I")) return false;
    QSqlQuery c = db_.Execute(QStringLiteral("SELECT Session FROM Class WHERE Code = ?"), {cls});
    if (!c.next()) return false;
    const QTime from = c.value(0).toString().trimmed() == u"M" ? start.morning : start.afternoon;
    return from.isValid() && from != QTime(0, 0) && moment.time() > from;
  }();
  if (CorrectAbsence(day, stuId, late)) return late;
  return late && WriteLine(cls, day, stuId, seqNo, QStringLiteral("L"));
}

bool TStuClockLoader::CorrectAbsence(const QDate& day, const QString& stuId, bool late) {
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT Class, ItemNo FROM AbsentD WHERE AbsDate=? AND StuID=? AND "
                                           "AbsType='0' AND ByClock=1"),
                            {day, stuId});
  if (!q.next()) return false;
  const QVariantList key{q.value(0), day, q.value(1)};
  if (late)
    db_.ExecuteNonQuery(QStringLiteral("UPDATE AbsentD SET AbsType='L' WHERE Class=? AND AbsDate=? AND ItemNo=?"), key);
  else
    db_.ExecuteNonQuery(QStringLiteral("DELETE FROM AbsentD WHERE Class=? AND AbsDate=? AND ItemNo=?"), key);
  ++corrected_;
  return true;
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
  db_.ExecuteNonQuery(
      QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType, ByClock) VALUES (?, ?, ?, ?, ?, 1)"),
      {cls, day, item, stuId, type});
  if (!RecordExists(db_, QStringLiteral("Absent"), QStringLiteral("Class=? AND AbsDate=?"), {cls, day}))
    db_.ExecuteNonQuery(QStringLiteral("INSERT INTO Absent (Class, AbsDate) VALUES (?, ?)"), {cls, day});
  return true;
}

QList<TStuClockLoader::Absence> TStuClockLoader::AbsentStudents() {
  QList<Absence> out;
  QStringList classes;
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT DISTINCT Class FROM Student WHERE GYear = 0 ORDER BY Class"));
  while (q.next()) classes << q.value(0).toString().trimmed();
  for (const QDate& day : logDates_)
    for (const QString& cls : classes) {
      if (cls.isEmpty()) continue;
      for (const TBatchStudent& s : TdmAbsent::ClassRoll(db_, cls, day))
        if (!stuLog_.contains(DayKey(s.Code, day)) &&
            !RecordExists(db_, QStringLiteral("AbsentD"), QStringLiteral("AbsDate=? AND StuID=?"), {day, s.Code}))
          out.push_back({day, cls, s.Code, s.SeqNo});
    }
  return out;
}

int TStuClockLoader::MarkAbsentStudents() {
  int written = 0;
  TransactionGuard trx(db_);
  for (const Absence& a : AbsentStudents())
    if (WriteLine(a.Class, a.Day, a.StuID, a.SeqNo, QStringLiteral("0"))) ++written;
  trx.Commit();
  return written;
}
