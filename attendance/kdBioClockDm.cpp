/*
 * Moves the punches of a staff clock into TchLog and explains the outcome to the clerk. Load takes
 * the read form from the settings, ReadClockLog copies the log into memory and releases the
 * device, and then the records are matched to teachers and passed to WriteLogEntry inside one
 * transaction. TClockReport gathers the counts on the way, and CompletionMessage and Notes turn
 * them into text afterwards. The loader keeps the sign-ins it has met and the session times from
 * one pass to the next, so the order in which records arrive decides which sign-in counts as the
 * first of a day.
 */
#include "kdBioClockDm.h"

#include <QLocale>
#include <QScopeGuard>
#include <algorithm>
#include <QSqlQuery>

#include "attendance/StaffDay.h"
#include "framework/General.h"
#include "framework/SqlFuc.h"
#include "framework/kvCalendar.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "framework/kvStdFuc.h"

using qv::clock::ReadForm;

// Without a row in SysConfig the defaults stand: no address and BCFaceID 0. A NULL BCFaceID also
// reads as 0.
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

// The tests run in order and the first match wins, so with BCFaceID 0 a filled BCIPAddrT gives
// Text even when BCIPAddr is filled too. With no address at all the answer is Integer, which lets
// the clerk type one in the window. BCFaceID 1 with only BCIPAddr filled names no form, and Load
// refuses it.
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
    // An unknown state is not refused: the punch is stored with an empty type.
    default: return {};
  }
}

// Comparing as numbers makes the clock's text independent of padding: "0012" and " 12 " both give
// 12, while "A12" or an empty text gives none.
std::optional<int> EnrollNumber(const QString& enrollNo) {
  bool ok = false;
  const int n = enrollNo.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// Each line is checked against the text built so far, so a detail that only repeats the meaning of
// the error number is not added twice.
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

// With a work date of 3 March on a workstation whose own date is 5 March, punches up to and
// including 6 March are accepted.
QDate LatestClockDate(const TSessionInfo& session) {
  return std::max(session.Today(), QDate::currentDate()).addDays(1);
}

TTchClockLoader::TTchClockLoader(DbConnection& db, TSessionInfo session) : db_(db), session_(std::move(session)) {}

namespace {
// Stops the storing of a pass the clerk cancelled (the transaction is rolled back).
struct StoringCancelled {};

}  // namespace

bool ReadClockLog(qv::clock::IClockDevice& device, qv::clock::ReadForm form, const QDate& latest,
                  std::vector<qv::clock::ClockRecord>& records, TClockReport& report, bool& cancelled,
                  const std::function<void(int error)>& failed) {
  constexpr int machine = 1;
  // Runs on each return and on a throw, so a caller must not release the clock again. Enable comes
  // first because it needs the connection that Disconnect ends.
  auto release = qScopeGuard([&] {
    device.Enable(machine, true);
    device.Disconnect();
  });
  // Has to be set before the log is read, as the device sorts out the later dates itself; the
  // report keeps the same day for its message.
  device.SetLatestDate(latest);
  report.Latest = latest;
  if (!device.ReadLog(machine)) {
    // Nothing to read is no error; a read that failed is said, not passed off as an empty clock.
    const int error = device.LastError();
    // The failed callback runs while the clock is still connected, so it can ask the device for
    // details before the guard above lets go of it.
    if (error == qv::clock::ClockError::Cancelled) cancelled = true;
    else if (error != 0) failed(error);
    return false;
  }
  while (std::optional<qv::clock::ClockRecord> rec = device.NextRecord(machine, form)) records.push_back(std::move(*rec));
  // Counts the records handed out. Those the device held back are not among them and are taken
  // from its own two tallies, complete now that the loop has ended.
  report.Records = int(records.size());
  report.Impossible = device.SkippedRecords();
  report.Later = device.LaterDates();
  device.AfterReadStep1(machine);
  device.AfterReadStep2(machine);
  return true;
}

// The map is sorted by date, so the earliest eight are named and the rest counted: eleven dates
// end in "and 3 more dates".
QString ClockDates(const QMap<QDate, int>& dates) {
  constexpr int kShown = 8;
  QStringList out;
  int shown = 0;
  for (auto it = dates.cbegin(); it != dates.cend() && shown < kShown; ++it, ++shown)
    out << (it.value() > 1 ? QStringLiteral("%1 (%2 records)").arg(it.key().toString(QStringLiteral("dd/MM/yyyy"))).arg(it.value())
                           : it.key().toString(QStringLiteral("dd/MM/yyyy")));
  QString text = out.join(QStringLiteral(", "));
  if (dates.size() > kShown) text += QStringLiteral(" and %1 more dates").arg(dates.size() - kShown);
  return text;
}

// Both bounds belong to the year, and an invalid bound is ignored, so a year with only a start
// date is open at its end.
bool TClockReport::InYear(const QDate& day) const {
  return !((YearFrom.isValid() && day < YearFrom) || (YearTo.isValid() && day > YearTo));
}

void TClockReport::CheckYear(const QDate& day) {
  if (!InYear(day)) ++OutsideYear[day];
}

QStringList TClockReport::Notes() const {
  QStringList out;
  if (!NotFound.isEmpty()) {
    int records = 0;
    for (int n : NotFound) records += n;
    QStringList numbers = NotFound.keys();
    constexpr int kShown = 20;
    // Negative or zero when all the numbers fit. With 23 numbers the first 20 are named and "and 3
    // more" follows, while the record count still covers all 23.
    const qsizetype more = numbers.size() - kShown;
    if (more > 0) numbers = numbers.mid(0, kShown);
    out << QStringLiteral("Enrollment No. %1%2 Not Found ! (%3 not loaded)")
               .arg(numbers.join(QStringLiteral(", ")),
                    more > 0 ? QStringLiteral(" and %1 more").arg(more) : QString(),
                    records == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(records));
  }
  if (const QString note = SkippedRecordsNote(Impossible); !note.isEmpty()) out << note;
  if (!Later.isEmpty()) {
    QMap<QDate, int> dates;
    // Later holds one date per record; folding it into counts lets ClockDates write each date
    // once.
    for (const QDate& d : Later) ++dates[d];
    out << QStringLiteral("%1 not loaded: dated after %2, a day still to come (%3). Set the clock's date and time "
                          "right; these records stay on the clock.")
               .arg(Later.size() == 1 ? QStringLiteral("1 record of the clock was")
                                      : QStringLiteral("%1 records of the clock were").arg(Later.size()),
                    Latest.toString(QStringLiteral("dd/MM/yyyy")), ClockDates(dates));
  }
  if (!OutsideYear.isEmpty()) {
    int n = 0;
    for (int c : OutsideYear) n += c;
    const QString from = YearFrom.toString(QStringLiteral("dd/MM/yyyy")), to = YearTo.toString(QStringLiteral("dd/MM/yyyy"));
    // A date lands in OutsideYear only by crossing a valid bound, so at least one of the two texts
    // is filled here. An invalid date gives an empty text, which selects the one-sided wording.
    const QString span = from.isEmpty() ? QStringLiteral("up to %1").arg(to)
                         : to.isEmpty() ? QStringLiteral("from %1").arg(from)
                                        : QStringLiteral("%1 to %2").arg(from, to);
    out << QStringLiteral("Warning: %1 dated outside the school year (%2): %3. No session is held then: nobody is "
                          "marked late or absent on those days. Check the clock's date.")
               .arg(n == 1 ? QStringLiteral("1 punch loaded is") : QStringLiteral("%1 punches loaded are").arg(n), span,
                    ClockDates(OutsideYear));
  }
  if (!Break.isEmpty()) {
    int n = 0;
    for (int c : Break) n += c;
    out << QStringLiteral("%1 in the semester break (%2): stored; no class has a session in the break, so nobody is "
                          "marked late or absent on %3.")
               .arg(n == 1 ? QStringLiteral("1 punch was loaded") : QStringLiteral("%1 punches were loaded").arg(n),
                    BreakText, ClockDates(Break));
  }
  if (!Holidays.isEmpty()) {
    int n = 0;
    for (int c : Holidays) n += c;
    out << QStringLiteral("%1 on a holiday of the calendar (%2): stored; no session is held on a holiday, so nobody "
                          "is marked late or absent that day.")
               .arg(n == 1 ? QStringLiteral("1 punch was loaded") : QStringLiteral("%1 punches were loaded").arg(n),
                    ClockDates(Holidays));
  }
  if (!NoSession.isEmpty()) {
    int n = 0;
    for (int c : NoSession) n += c;
    out << QStringLiteral("%1 on a day the teacher's session holds no class (%2): stored; nobody is marked late "
                          "that day.")
               .arg(n == 1 ? QStringLiteral("1 sign-in was loaded") : QStringLiteral("%1 sign-ins were loaded").arg(n),
                    ClockDates(NoSession));
  }
  return out;
}

QString ClockBusyMessage(const QString& clock) {
  return QStringLiteral("Another workstation is loading %1 at this moment: nothing of this loading was stored. Wait "
                        "until it has finished, then load again.")
      .arg(clock);
}

// Two loadings of one clock meet either as an update conflict or as a duplicate key. SQL code
// -803, the duplicate-key code, counts only when the error carries no GDS code, as a GDS code is
// the more exact of the two.
bool IsConcurrentLoading(const std::exception& e) {
  if (dynamic_cast<const EUpdateConflictError*>(&e)) return true;
  const auto* db = dynamic_cast<const EDatabaseError*>(&e);
  return db && (db->HasCode(FbCodes::UniqueKey) || db->HasCode(FbCodes::NoDuplicate) ||
                (db->GdsCode() == 0 && db->SqlCode() == -803));
}

TTchClockLoader::Result TTchClockLoader::Load(qv::clock::IClockDevice& device, const QString& address,
                                              const TStaffClockSettings& settings) {
  // Right and read form are checked before the clock is touched, so a refusal leaves nothing to
  // release.
  RequireProcessRight(db_, session_, QStringLiteral("frmBioClock"));
  const std::optional<ReadForm> form = settings.Form();
  if (!form) throw EQuorvelError(NoReadFormMessage);
  Result result;
  // ReadClockLog and its guard come into play only after a successful connection; a failed one is
  // reported from here.
  if (!device.Connect(address, qv::clock::kClockPort)) {
    const int error = device.LastError();
    if (error == qv::clock::ClockError::Cancelled) {
      result.Cancelled = true;
      return result;
    }
    throw EQuorvelError(ClockMessage(QStringLiteral("! ConnectDevice ErrorNo.=%1").arg(error), error,
                                     device.LastErrorDetail()));
  }
  std::vector<qv::clock::ClockRecord> records;
  TClockReport& report = result.Report;
  // The callback only notes the failure. Throwing waits until ReadClockLog has returned, when the
  // clock is already enabled and disconnected.
  QString failure;
  result.Read = ReadClockLog(device, *form, LatestClockDate(session_), records, report, result.Cancelled,
                             [&](int error) {
                               failure = ClockMessage(QStringLiteral("! ReadLog ErrorNo.=%1").arg(error), error,
                                                      device.LastErrorDetail()) +
                                         QStringLiteral("\nNothing was loaded.");
                             });
  if (!failure.isEmpty()) throw EQuorvelError(failure);
  if (!result.Read) return result;
  result.Skipped = report.Impossible;
  const TSchoolYear year = TSchoolYear::Load(db_);
  report.YearFrom = year.StDate1;
  report.YearTo = year.EnDate2;
  // The calendars and the year as they stand for this pass.
  report.BreakText = year.BreakText();
  // TeacherHoliday and SessionDay work from these members, so they are renewed for each pass and
  // pick up holidays entered since the last one. sessions_ is not cleared: start times once read
  // stay for the life of the loader.
  year_ = year;
  holidays_.clear();
  calendars_.clear();
  const int total = int(records.size());
  // WriteLogEntry marks sign-ins as it goes. Without putting the old set back after a rollback,
  // the next try would take a teacher's first sign-in for a later one and store a late arrival as
  // "I".
  const QSet<QString> signsBefore = signs_;  // the sign-ins met, as they were if the pass is not kept
  try {
    TransactionGuard trx(db_);
    QString previous;
    QSet<QString> leaveAsked;  // "TchID|yyyyMMdd" whose leave was looked up
    // A number that belongs to nobody is kept too, with an empty code, so each number costs one
    // query however often it was punched.
    QHash<int, std::pair<QString, QString>> teachers;  // code and session by enrolment number
    for (int i = 0; i < total; ++i) {
      // Asked at every 64th record: for 200 records at 0, 64, 128 and 192, and once more with 200
      // before the commit. The throw leaves the transaction uncommitted.
      if (OnStoring && i % 64 == 0 && !OnStoring(i, total)) throw StoringCancelled{};
      const qv::clock::ClockRecord& rec = records[size_t(i)];
      const std::optional<int> enroll = EnrollNumber(rec.EnrollNo);
      QString code, session;
      if (enroll) {
        auto it = teachers.find(*enroll);
        if (it == teachers.end()) {
          // Several teachers may share a number. The first row wins: one without a QDate, else the
          // one with the latest QDate, and among equals the lowest Code.
          QSqlQuery q = db_.Execute(
              QStringLiteral("SELECT Code, Session FROM Teacher WHERE BCEnrlNo = ? ORDER BY QDate DESC NULLS FIRST, Code"),
              {*enroll});
          std::pair<QString, QString> found;
          if (q.next()) found = {q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
          it = teachers.insert(*enroll, found);
        }
        code = it->first;
        session = it->second;
      }
      // Also reached by a number that is no integer, as code is then still empty. The count is
      // kept under the clock's own text, so the clerk sees what the clock sent.
      if (code.isEmpty() || code == QLatin1String("0")) {
        ++report.NotFound[rec.EnrollNo];
        continue;
      }
      if (OnProgress) OnProgress(QStringLiteral("Loading Teacher ID: ") + code);
      QDateTime moment = rec.Moment;
      // A fixed second makes the same punch give the same moment at every loading, which the test
      // for stored entries relies on. The cost is that two punches of a teacher within one minute
      // share a moment, and only the first is stored.
      if (!rec.HasSeconds) moment.setTime(QTime(moment.time().hour(), moment.time().minute(), 0));
      const QString key = code + u'-' + moment.toString(QStringLiteral("yyyyMMddHHmmss")) + QString::number(rec.State);
      // Drops a record that repeats the one before it, for example "T01-201603070731000" twice in
      // a row, without counting it anywhere. The state is part of the key, so an in and an out of
      // the same second both go on to WriteLogEntry.
      if (key == previous) continue;
      if (WriteLogEntry(moment, code, session, {}, rec.State)) {
        ++result.Written;
        report.CheckYear(moment.date());
        // The cases exclude one another: a stored punch is counted as outside the year, or in the
        // break, or on a holiday, or without a session. In the last test StartTime must run first,
        // since it fills sessions_; the lookup after it then tells a known session with no time
        // that weekday from a session code that does not exist.
        if (report.InYear(moment.date()) && year.InBreak(moment.date())) ++report.Break[moment.date()];
        else if (report.InYear(moment.date()) && TeacherHoliday(code, moment.date())) ++report.Holidays[moment.date()];
        else if (report.InYear(moment.date()) && ClockLogType(rec.State) == u"I" &&
                 !StartTime(session, moment.date()).isValid() && sessions_.value(session).has_value())
          ++report.NoSession[moment.date()];
      } else if (const QString type = ClockLogType(rec.State);
                 [&] {
                   // The entry of that second holds another punch (an in where this is an out; a
                   // late sign-in is an in).
                   QString stored = db_.Scalar(QStringLiteral("SELECT LogType FROM TchLog WHERE LogDate=? AND TchID=?"),
                                               {moment, code})
                                        .toString()
                                        .trimmed();
                   // Without this a late sign-in loaded a second time would differ from its own
                   // entry and be reported as another punch of that second instead of as stored
                   // before.
                   if (stored == u"L") stored = QStringLiteral("I");
                   return stored != type;
                 }()) {
        // Example: T01 has an in at 07:31:00 in the log and the clock also holds an out at
        // 07:31:00. The out is refused and named here.
        report.SameSecond << QStringLiteral("%1 %2 %3")
                                 .arg(code,
                                      type == u"I"   ? QStringLiteral("in")
                                      : type == u"O" ? QStringLiteral("out")
                                                     : QStringLiteral("state %1").arg(rec.State),
                                      moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss AP")));
      } else {
        ++report.StoredBefore;
      }
      // A teacher who punches on a day of his leave is named once for the day.
      if (const QString day = code + u'|' + moment.date().toString(QStringLiteral("yyyyMMdd")); !leaveAsked.contains(day)) {
        // Asked for punches stored now and for those stored before, so loading a clock again still
        // names the leave. A leave without a ToDate covers its AbDate alone.
        leaveAsked.insert(day);
        if (RecordExists(db_, QStringLiteral("TchAbs"),
                         QStringLiteral("TchID=? AND AbDate<=? AND COALESCE(ToDate, AbDate)>=?"),
                         {code, moment.date(), moment.date()}))
          report.OnLeave << QStringLiteral("%1 %2").arg(code, moment.date().toString(QStringLiteral("dd/MM/yyyy")));
      }
      previous = key;
    }
    // The last chance to cancel: after the commit the entries stay.
    if (OnStoring && !OnStoring(total, total)) throw StoringCancelled{};
    trx.Commit();
  } catch (const StoringCancelled&) {
    signs_ = signsBefore;
    // The counts gathered so far describe rows that were rolled back, so an empty report goes
    // back; only the number of impossible dates still holds.
    return Result{true, true, 0, result.Skipped, {}};
  } catch (const EDatabaseError& e) {
    signs_ = signsBefore;
    // A collision with another loading becomes a message the clerk can act on; any other database
    // error passes on unchanged.
    if (IsConcurrentLoading(e)) throw EQuorvelError(ClockBusyMessage(QStringLiteral("this clock")));
    throw;
  }
  report.Stored = result.Written;
  return result;
}

// Five records, all of unknown numbers, give true. With three unknown and two stored before it is
// false, so a repeated loading still counts as completed. A log that was read but handed out no
// record also gives true, as both sums are 0.
bool TTchClockLoader::NothingLoaded(const Result& r) {
  int refused = 0;
  for (int n : r.Report.NotFound) refused += n;
  return r.Read && r.Written == 0 && refused == r.Report.Records;
}

QString TTchClockLoader::CompletionMessage(const Result& r) {
  const TClockReport& report = r.Report;
  QStringList lines;
  if (NothingLoaded(r)) {
    // Nothing came of the clock's records: say so first, then why.
    lines << QStringLiteral("Nothing was stored: none of the clock's records could be loaded.");
  } else {
    lines << QStringLiteral("Load data completed!!!");
    // Groups the digits of large counts in the manner of the workstation's locale.
    const QLocale locale;
    // Said only where it is so: a punch that met another of its second in this loading was not
    // stored before.
    if (report.SameSecond.isEmpty())
      lines << QStringLiteral("%1 of the clock's %2 records stored (records stored before are not stored again).")
                   .arg(locale.toString(r.Written), locale.toString(report.Records));
    else
      lines << QStringLiteral("%1 of the clock's %2 records stored; %3 stored before and not stored again.")
                   .arg(locale.toString(r.Written), locale.toString(report.Records),
                        locale.toString(report.StoredBefore));
  }
  // The first ten named, the rest counted.
  const auto named = [](const QStringList& all) { return FirstOfList(all, 10); };
  if (!report.SameSecond.isEmpty()) {
    lines << QStringLiteral("Not stored, as the teacher's log keeps one entry a second and holds another punch of "
                            "that second: %1.")
                 .arg(named(report.SameSecond));
  }
  if (!report.OnLeave.isEmpty()) {
    lines << QStringLiteral("Punched on a day of leave (Teacher Absence): %1. The punches are stored; check the "
                            "leave.")
                 .arg(named(report.OnLeave));
  }
  lines << report.Notes();
  return lines.join(u'\n');
}

// An invalid time means no start: the session code is unknown or its column for that weekday is
// NULL. An unknown code is cached as well, so it is looked up once.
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
  // Qt numbers Monday 1 to Sunday 7, so the remainder maps Sunday to 0 and leaves Monday to
  // Saturday at 1 to 6, the order of the columns in the query.
  return it.value()->at(day.dayOfWeek() % 7);  // Sunday first
}

// Works in two cached steps, from teacher to calendar and from calendar to its dates. Teachers who
// share a calendar share one Holiday query, which takes in all dates of that calendar whatever the
// year.
bool TTchClockLoader::TeacherHoliday(const QString& tchId, const QDate& day) {
  auto type = calendars_.find(tchId);
  if (type == calendars_.end())
    type = calendars_.insert(tchId, StaffHolidayCalendar(db_.Scalar(QStringLiteral("SELECT TchType FROM Teacher WHERE Code = ?"),
                                                                    {tchId})
                                                             .toString()
                                                             .trimmed()));
  auto days = holidays_.find(*type);
  if (days == holidays_.end()) {
    QSet<QDate> set;
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT HDate FROM Holiday WHERE Standard = ?"), {*type});
    while (q.next()) set.insert(q.value(0).toDate());
    days = holidays_.insert(*type, set);
  }
  return days->contains(day);
}

bool TTchClockLoader::SessionDay(const QString& tchId, const QDate& day) {
  // Load has set the year already; this serves a caller that uses WriteLogEntry on its own.
  if (!year_) year_ = TSchoolYear::Load(db_);
  if (!year_->InYear(day) || year_->InBreak(day)) return false;
  return !TeacherHoliday(tchId, day);
}

// With a start of 07:30, a first sign-in at 07:30:00 is in time and one at 07:30:01 is late. After
// a first sign-in at 07:25, another at 10:05 is stored as "I", since the day is already marked.
// First means first passed in, not earliest, so records should come in order of time.
bool TTchClockLoader::WriteLogEntry(const QDateTime& moment, const QString& tchId, const QString& session,
                                    QString remark, int state) {
  const QString type = ClockLogType(state);
  bool late = false;
  if (type == QLatin1String("I")) {
    const QDate day = moment.date();
    const QString signKey = tchId + u'|' + day.toString(QStringLiteral("yyyyMMdd"));
    const QTime start = StartTime(session, day);
    // SessionDay stands last because it may query the database; the cheaper tests spare it for
    // punches that cannot be late.
    if (start.isValid() && start != QTime(0, 0) && moment.time() > start && !signs_.contains(signKey) &&
        SessionDay(tchId, day)) {
      late = true;
      if (remark.isEmpty()) remark = QStringLiteral("Lewat");
    }
    // Marked whether or not the entry is stored below. When a clock is loaded again, the old first
    // sign-in is refused as a duplicate but still keeps a newer one of that day from being taken
    // for the first.
    signs_.insert(signKey);
  }
  // The state is not compared, so any second punch of a teacher at the same moment is refused;
  // Load finds out afterwards whether it was the same punch.
  if (RecordExists(db_, QStringLiteral("TchLog"), QStringLiteral("LogDate=? AND TchID=?"), {moment, tchId})) return false;
  db_.ExecuteNonQuery(QStringLiteral("INSERT INTO TchLog (LogDate, TchID, LogType, Remark) VALUES (?, ?, ?, ?)"),
                      {moment, tchId, late ? QStringLiteral("L") : type, remark});
  return true;
}
