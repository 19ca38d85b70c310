/*
 * Turns the records of the student clocks into register lines for late and absent pupils. Load
 * checks the right and the start times, then ReadClock takes one clock at a time, matches its
 * records to pupils and has WriteStudentEntry write or correct a line. On the way stuLog_ and
 * logDates_ gather who was seen on which day. The absence pass needs them complete, so it runs
 * after the last clock and is withheld if one could not be read. ReadClock and MarkAbsentStudents
 * hold the transactions, and the helpers that write lines rely on being called inside them.
 */
#include "kdBioClockSDm.h"

#include <QLocale>
#include <QMap>
#include <QScopeGuard>
#include <QSqlQuery>
#include <algorithm>

#include "attendance/kdAbsDm.h"
#include "attendance/kdBioClockDm.h"
#include "framework/General.h"
#include "framework/SqlFuc.h"
#include "framework/kvCalendar.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "framework/kvStdFuc.h"

using qv::clock::ReadForm;

namespace {
// Gives for example "A01|20240305". WriteStudentEntry stores this key and AbsentStudents looks it
// up, so both must build it here.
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
  // Ends the sentence of the day gathered so far; before the first day there is none, and it does
  // nothing. With 34 codes on a day the text lists 30 and adds "and 4 more".
  auto flush = [&] {
    if (!day.isValid()) return;
    text += QStringLiteral("\nLeft unmarked on %1: %2").arg(day.toString(QStringLiteral("dd/MM/yyyy")), codes.join(u", "));
    if (more > 0) text += QStringLiteral(" and %1 more").arg(more);
    text += u'.';
  };
  // Starts a new sentence whenever the day changes, so the list must come grouped by day, as
  // AbsentStudents builds it. The last day has no change after it and needs the flush below the
  // loop.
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
// Stops the storing of a clock the clerk cancelled (its transaction is rolled back).
struct StoringCancelled {};

// Whether a day lies in the school year (from the start of semester 1 to the end of semester 2;
// a year without those dates bounds nothing).
bool InSchoolYear(const TSchoolYear& year, const QDate& day) {
  // Both end dates belong to the year: with a year from 2 January, 1 January is outside and 2
  // January inside. A missing date leaves that side open.
  return !(year.StDate1.isValid() && day < year.StDate1) && !(year.EnDate2.isValid() && day > year.EnDate2);
}

// What the absence pass did, and whom and which days it left alone.
QString AbsenceMessage(int marked, int corrected, const QList<QDate>& holidays, const QStringList& unregistered,
                       const QList<QDate>& outside, const QList<QDate>& breakDays, const TSchoolYear& year) {
  QStringList lines{QStringLiteral("Absences marked: %1. Absences of an earlier loading corrected: %2.")
                        .arg(QLocale().toString(marked), QLocale().toString(corrected))};
  if (!outside.isEmpty()) {
    QMap<QDate, int> days;
    for (const QDate& d : outside) days[d] = 1;
    const QString from = year.StDate1.toString(QStringLiteral("dd/MM/yyyy")), to = year.EnDate2.toString(QStringLiteral("dd/MM/yyyy"));
    // A day can be outside only if at least one bound is set, so an empty start means that the end
    // is known, and the other way round.
    const QString span = from.isEmpty() ? QStringLiteral("up to %1").arg(to)
                         : to.isEmpty() ? QStringLiteral("from %1").arg(from)
                                        : QStringLiteral("%1 to %2").arg(from, to);
    lines << QStringLiteral("Nobody was marked absent on %1: outside the school year (%2), so no school day of "
                            "this year's classes. The punches are loaded as the clock dated them; check the clock's "
                            "date.")
                 .arg(ClockDates(days), span);
  }
  if (!breakDays.isEmpty()) {
    QMap<QDate, int> days;
    for (const QDate& d : breakDays) days[d] = 1;
    lines << QStringLiteral("Nobody was marked absent on %1: the semester break (%2), no school day of any class; "
                            "the punches are loaded.")
                 .arg(ClockDates(days), year.BreakText());
  }
  if (!holidays.isEmpty()) {
    QMap<QDate, int> days;
    for (const QDate& d : holidays) days[d] = 1;
    lines << (holidays.size() == 1
                  ? QStringLiteral("Nobody was marked absent on %1 in the classes whose calendar holds it as a holiday: "
                                   "no school day; the punches of the day are loaded.")
                  : QStringLiteral("Nobody was marked absent on %1 in the classes whose calendar holds them as "
                                   "holidays: no school days; the punches of those days are loaded."))
                 .arg(ClockDates(days));
  }
  if (!unregistered.isEmpty()) {
    lines << QStringLiteral("Not marked absent, as they have no Registration Date: %1. Enter it in Student "
                            "Maintenance.")
                 .arg(FirstOfList(unregistered, 30));
  }
  return lines.join(u'\n');
}
}  // namespace

TStudentClockSettings TStudentClockSettings::Read(DbConnection& db) {
  // The result has five addresses whether or not SysConfig has a row, so the list index plus one
  // is the clock's number. Without a row the start times stay empty, which means that nobody is
  // late.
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

// Three answers must be kept apart: an invalid QTime for an empty text (no start time set), a
// valid one for a time that was read, and nullopt for a text that is no time, on which Load
// refuses to start.
std::optional<QTime> ReadStartTime(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return QTime();
  // The first form that fits the whole text wins. The forms without AP read a 24-hour clock, those
  // with AP a 12-hour one: "01:30 pm" is upper-cased, fits none of the first four and becomes
  // 13:30.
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
  // Refuses before any clock is contacted, so a bad setting cannot leave some clocks loaded and
  // others not. If both texts are unreadable, the message names the morning one.
  if (!mor || !afn)
    throw EQuorvelError(QStringLiteral("The start time of the %1 session (%2) is not a time of day: nothing was loaded.")
                            .arg(mor ? QStringLiteral("afternoon") : QStringLiteral("morning"),
                                 mor ? settings.TimeI_Afn : settings.TimeI_Mor));
  start.morning = *mor;
  start.afternoon = *afn;
  Result result;
  // Starts afresh with each load, while stuLog_ and logDates_ carry on. A second load with the
  // same loader therefore still knows the pupils and days met in the first, and its absence pass
  // covers those days too.
  corrected_ = 0;
  QStringList unread;  // "clock 2 (10.0.0.5)"
  QStringList seen;    // the addresses read in this loading
  for (int i = 0; i < addresses.size() && i < 5; ++i) {
    const QString address = addresses.at(i).trimmed();
    if (address.isEmpty()) break;
    // The same clock listed twice is read once.
    if (seen.contains(address, Qt::CaseInsensitive)) continue;
    // Noted before the clock is read, so an address that fails is not tried again when it is
    // listed a second time. A skipped duplicate still uses up its number: with A, A, B the clock
    // at B is called clock 3.
    seen << address;
    int late = 0, loaded = 0;
    const Pass pass = ReadClock(device, i + 1, address, start, late, loaded);
    result.Late += late;
    result.Loaded += loaded;
    if (pass == Pass::Cancelled) {
      result.Cancelled = true;
      if (OnMessage) OnMessage(CancelledMessage(i + 1));
      break;
    }
    if (pass == Pass::Read) ++result.Clocks;
    else unread << QStringLiteral("clock %1 (%2)").arg(i + 1).arg(address);
  }
  result.Corrected = corrected_;
  // With no date met there is no day on which somebody could have been missing, so the absence
  // pass and its message are both left out.
  if (result.Cancelled || logDates_.isEmpty()) return result;
  if (unread.isEmpty()) {
    result.Absent = MarkAbsentStudents();
    if (OnMessage)
      OnMessage(AbsenceMessage(result.Absent, result.Corrected, HolidaysMet(), Unregistered(), OutsideYearMet(),
                               BreakMet(), TSchoolYear::Load(db_)));
  } else {
    // Works out the same list that the pass would have written, but writes nothing; it serves the
    // count and the message.
    const QList<Absence> left = AbsentStudents();
    result.Unmarked = int(left.size());
    if (!left.isEmpty() && OnMessage) OnMessage(UnmarkedMessage(unread, left));
  }
  return result;
}

TStuClockLoader::Pass TStuClockLoader::ReadClock(qv::clock::IClockDevice& device, int index, const QString& address,
                                                 const Start& start, int& late, int& loaded) {
  if (!device.Connect(address, qv::clock::kClockPort)) {
    const int error = device.LastError();
    if (error == qv::clock::ClockError::Cancelled) return Pass::Cancelled;
    if (OnMessage)
      OnMessage(ClockMessage(QStringLiteral("! ConnectDevice[%1] ErrorNo.=%2").arg(index).arg(error), error,
                             device.LastErrorDetail()));
    return Pass::Unread;
  }
  std::vector<qv::clock::ClockRecord> records;
  TClockReport report;
  bool cancelled = false;
  int failure = 0;
  // Three outcomes are told apart below, and their order matters: cancelled first, then a failure
  // the callback noted, and last a false answer with neither, which means that the clock held no
  // records.
  const bool read = ReadClockLog(device, ReadForm::Integer, LatestClockDate(session_), records, report, cancelled,
                                 [&](int error) { failure = error; });
  if (cancelled) return Pass::Cancelled;
  if (failure != 0) {
    if (OnMessage)
      OnMessage(ClockMessage(QStringLiteral("! ReadLog[%1] ErrorNo.=%2").arg(index).arg(failure), failure,
                             device.LastErrorDetail()) +
                QStringLiteral("\nNothing was loaded from this clock."));
    return Pass::Unread;
  }
  // Counts as read, so an empty clock does not hold back the absence pass for the days met on the
  // others.
  if (!read) return Pass::Read;  // an empty clock
  const TSchoolYear year = TSchoolYear::Load(db_);
  report.YearFrom = year.StDate1;
  report.YearTo = year.EnDate2;
  report.BreakText = year.BreakText();
  calendar_ = TSchoolCalendar::Load(db_);
  // What the pass changes in memory, as it was if the clock's records are not kept.
  const QSet<QString> stuLogBefore = stuLog_;
  const QList<QDate> datesBefore = logDates_;
  const int correctedBefore = corrected_;
  QStringList leavers;
  QMap<QString, std::pair<QDate, QDate>> early;  // pupil: his first punch before his registration, and that date
  const int total = int(records.size());
  struct Pupil {
    bool found = false;
    QString code, cls;
    int seqNo = 0;
    QDate quit, reg;
    int gyear = 0;
  };
  // Remembers the lookup for each enrolment number, unknown ones included, so that a pupil with
  // many punches costs one query per clock.
  QHash<int, Pupil> pupils;
  try {
    TransactionGuard trx(db_);
    QString previous;
    for (int i = 0; i < total; ++i) {
      // Asks at every 64th record, the first included: for 200 records at 0, 64, 128 and 192, and
      // once more with 200 of 200 before the commit. Throwing leaves the scope of the transaction
      // guard without a commit, which drops what was written for this clock.
      if (OnStoring && i % 64 == 0 && !OnStoring(i, total)) throw StoringCancelled{};
      const qv::clock::ClockRecord& rec = records[size_t(i)];
      const std::optional<int> enroll = EnrollNumber(rec.EnrollNo);
      Pupil pupil;
      if (enroll) {
        auto it = pupils.find(*enroll);
        if (it == pupils.end()) {
          Pupil p;
          // Several pupils can carry the same number, and the first row is the one used. GYear 0
          // sorts before later years, and within it a pupil without a leaving date comes before
          // those with one, latest date first.
          QSqlQuery q = db_.Execute(QStringLiteral("SELECT Code, Class, SeqNo, QDate, GYear, RegDate FROM Student WHERE "
                                                   "BCEnrlNo = ? ORDER BY GYear, QDate DESC NULLS FIRST, Code"),
                                    {*enroll});
          // A row whose code is blank or "0" is treated like no row at all, so its punches are
          // reported under the unknown numbers.
          p.found = q.next() && !q.value(0).toString().trimmed().isEmpty() && q.value(0).toString().trimmed() != u"0";
          if (p.found) {
            p.code = q.value(0).toString().trimmed();
            p.cls = q.value(1).toString().trimmed();
            p.seqNo = q.value(2).toInt();
            p.quit = q.value(3).toDate();
            p.gyear = q.value(4).toInt();
            p.reg = q.value(5).toDate();
          }
          it = pupils.insert(*enroll, p);
        }
        pupil = *it;
      }
      if (!pupil.found) {
        ++report.NotFound[rec.EnrollNo];
        continue;
      }
      QDateTime moment = rec.Moment;
      // A clock that gives no seconds is taken at the full minute: with a start time of 07:45 its
      // 07:45 punch is on time and its 07:46 punch is late.
      if (!rec.HasSeconds) moment.setTime(QTime(moment.time().hour(), moment.time().minute(), 0));
      // The leaving date itself already counts as gone: with a QDate of 10 March the punch of 9
      // March is loaded and that of 10 March is not.
      if (pupil.gyear != 0 || (pupil.quit.isValid() && pupil.quit <= moment.date())) {
        leavers << QStringLiteral("Student %1 has left the school: the record of %2 is not loaded.")
                       .arg(pupil.code, moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss AP")));
        continue;
      }
      // Counted before the check for repeats, so a punch that the clock lists twice in a row adds
      // two to the number of loaded records.
      ++loaded;
      if (OnProgress) OnProgress(QStringLiteral("Loading Student ID: ") + pupil.code);
      const QString key = pupil.code + u'-' + moment.toString(QStringLiteral("yyyyMMddHHmmss")) + QString::number(rec.State);
      // Catches a repeat directly after its twin. One that comes later goes through
      // WriteStudentEntry again, where WriteLine refuses a second line for the same day.
      if (key == previous) continue;
      report.CheckYear(moment.date());
      // A punch is counted under one heading at most: the break goes before a class holiday, and a
      // date outside the school year gets neither, as CheckYear deals with it. The punch itself is
      // loaded in all these cases.
      if (report.InYear(moment.date()) && year.InBreak(moment.date())) ++report.Break[moment.date()];
      else if (report.InYear(moment.date()) && calendar_->IsClassHoliday(pupil.cls, moment.date()))
        ++report.Holidays[moment.date()];
      // Keeps the first such punch in the clock's order for the warning; the record is loaded all
      // the same.
      if (pupil.reg.isValid() && moment.date() < pupil.reg && !early.contains(pupil.code))
        early.insert(pupil.code, {moment.date(), pupil.reg});
      if (WriteStudentEntry(moment, pupil.code, pupil.cls, pupil.seqNo, rec.State, start)) ++late;
      previous = key;
    }
    if (OnStoring && !OnStoring(total, total)) throw StoringCancelled{};
    trx.Commit();
  } catch (const StoringCancelled&) {
    stuLog_ = stuLogBefore;
    logDates_ = datesBefore;
    corrected_ = correctedBefore;
    // The rollback took these lines away, and Load adds both counts to its totals, so they must go
    // back to zero.
    late = loaded = 0;
    return Pass::Cancelled;
  } catch (const EDatabaseError& e) {
    stuLog_ = stuLogBefore;
    logDates_ = datesBefore;
    corrected_ = correctedBefore;
    // A clash with another loading becomes a plain message naming the clock; other database errors
    // go on unchanged. In both cases the load ends here, and clocks committed before this one stay
    // loaded.
    if (IsConcurrentLoading(e))
      throw EQuorvelError(ClockBusyMessage(QStringLiteral("clock %1 (%2)").arg(index).arg(address)));
    throw;
  }
  if (OnMessage) {
    QStringList lines{QStringLiteral("ConnectDevice[%1]; Load data completed.").arg(index),
                      QStringLiteral("%1 of the clock's %2 records loaded. Late marks written: %3.")
                          .arg(QLocale().toString(loaded), QLocale().toString(report.Records), QLocale().toString(late))};
    // Limits the lines about leavers: with 12 such records ten are listed, followed by "... and 2
    // more records".
    constexpr int kShown = 10;
    lines << leavers.mid(0, kShown);
    if (leavers.size() > kShown)
      lines << QStringLiteral("... and %1 more records of pupils who have left.").arg(leavers.size() - kShown);
    lines << report.Notes();
    if (!early.isEmpty()) {
      QStringList who;
      for (auto it = early.cbegin(); it != early.cend(); ++it)
        who << QStringLiteral("%1 (%2, registered %3)")
                   .arg(it.key(), it->first.toString(QStringLiteral("dd/MM/yyyy")),
                        it->second.toString(QStringLiteral("dd/MM/yyyy")));
      lines << QStringLiteral("Warning: punches dated before the pupil's Registration Date: %1. Check the clock's "
                              "date or the Registration Date.")
                   .arg(who.join(QStringLiteral(", ")));
    }
    OnMessage(lines.join(u'\n'));
  }
  return Pass::Read;
}

// Notes the day and the pupil before it looks at lateness, so any kind of punch, not just a
// sign-in, keeps the pupil from being marked absent. Answers whether the punch led to a late line,
// either new or made from an absence.
bool TStuClockLoader::WriteStudentEntry(const QDateTime& moment, const QString& stuId, const QString& cls, int seqNo,
                                        int state, const Start& start) {
  const QDate day = moment.date();
  if (!logDates_.contains(day)) logDates_ << day;
  stuLog_.insert(DayKey(stuId, day));
  const bool late = [&] {
    if (ClockLogType(state) != QLatin1String("I")) return false;
    // A day without a session of the class (a holiday of its standard, the week-ends among them,
    // a day of the semester break, or a day outside the school year) has no start time to be late
    // for.
    if (calendar_ && (!InSchoolYear(calendar_->Year(), day) || calendar_->IsClassDayOff(cls, day))) return false;
    QSqlQuery c = db_.Execute(QStringLiteral("SELECT Session FROM Class WHERE Code = ?"), {cls});
    if (!c.next()) return false;
    // Any Session other than "M", an empty one included, is measured against the afternoon start.
    const QTime from = c.value(0).toString().trimmed() == u"M" ? start.morning : start.afternoon;
    // An unset start time or 00:00 makes nobody late. With a start of 07:45, a punch at 07:45:00
    // is on time and one at 07:45:01 is late.
    return from.isValid() && from != QTime(0, 0) && moment.time() > from;
  }();
  // Must come before WriteLine, which refuses a pupil who already has a line that day: the absence
  // left by an earlier loading would otherwise block the late mark.
  if (CorrectAbsence(day, stuId, late)) return late;
  return late && WriteLine(cls, day, stuId, seqNo, QStringLiteral("L"));
}

// Looks for an absence with ByClock=1, so a line entered in the register by hand does not match
// and stays as it is. Answers true when it changed or removed a line, and the caller then writes
// no other.
bool TStuClockLoader::CorrectAbsence(const QDate& day, const QString& stuId, bool late) {
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT Class, ItemNo FROM AbsentD WHERE AbsDate=? AND StuID=? AND "
                                           "AbsType='0' AND ByClock=1"),
                            {day, stuId});
  if (!q.next()) return false;
  // The class comes from the line found, not from the pupil's record, so the right line is hit
  // even if he has changed class since.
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
  // Looks for a line of the pupil in any class that day, not just in cls, which keeps him to one
  // line a day and makes it harmless to load the same punches again.
  if (RecordExists(db_, QStringLiteral("AbsentD"), QStringLiteral("AbsDate=? AND StuID=?"), {day, stuId})) return false;
  int item = seqNo;
  // With seat 12 already taken and 35 the highest number in that register, the line gets 36. A
  // pupil without a seat number in a register that has no lines yet gets 0 + 1 = 1.
  if (item <= 0 ||
      RecordExists(db_, QStringLiteral("AbsentD"), QStringLiteral("Class=? AND AbsDate=? AND ItemNo=?"), {cls, day, item}))
    item = db_.Scalar(QStringLiteral("SELECT COALESCE(MAX(ItemNo), 0) + 1 FROM AbsentD WHERE Class=? AND AbsDate=?"),
                      {cls, day})
               .toInt();
  db_.ExecuteNonQuery(
      QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType, ByClock) VALUES (?, ?, ?, ?, ?, 1)"),
      {cls, day, item, stuId, type});
  // The first line of a class on a day brings the Absent row with it. Both inserts belong to the
  // caller's transaction, so a failure between them leaves neither.
  if (!RecordExists(db_, QStringLiteral("Absent"), QStringLiteral("Class=? AND AbsDate=?"), {cls, day}))
    db_.ExecuteNonQuery(QStringLiteral("INSERT INTO Absent (Class, AbsDate) VALUES (?, ?)"), {cls, day});
  return true;
}

// Changes nothing, which lets Load use it to name the unmarked pupils and MarkAbsentStudents to
// write them. The result runs day by day, then by class and in the order of the roll;
// UnmarkedMessage depends on the days staying together.
QList<TStuClockLoader::Absence> TStuClockLoader::AbsentStudents() {
  QList<Absence> out;
  const TSchoolCalendar calendar = TSchoolCalendar::Load(db_);
  const TSchoolYear year = TSchoolYear::Load(db_);
  for (const QDate& day : logDates_) {
    // A day outside the school year (a clock whose date is wrong) is no school day of the
    // classes on the roll: its punches are loaded, nobody is marked absent.
    if (!InSchoolYear(year, day)) continue;
    // Nor is a day of the semester break, whether the school entered it as holidays or not.
    if (year.InBreak(day)) continue;
    for (const QString& cls : RollClasses()) {
      if (calendar.IsClassHoliday(cls, day)) continue;  // no school day of that class
      // The set in memory is asked first, which saves a query for pupils who were seen. The
      // register check leaves out those who already have a line of any type, for example from the
      // clerk or an earlier loading.
      for (const TBatchStudent& s : TdmAbsent::ClassRoll(db_, cls, day))
        if (!stuLog_.contains(DayKey(s.Code, day)) &&
            !RecordExists(db_, QStringLiteral("AbsentD"), QStringLiteral("AbsDate=? AND StuID=?"), {day, s.Code}))
          out.push_back({day, cls, s.Code, s.SeqNo});
    }
  }
  return out;
}

QList<QDate> TStuClockLoader::BreakMet() {
  const TSchoolYear year = TSchoolYear::Load(db_);
  QList<QDate> out;
  for (const QDate& day : logDates_)
    if (year.InBreak(day)) out << day;
  // logDates_ is in the order in which the days were met, and a later clock may bring earlier
  // days.
  std::sort(out.begin(), out.end());
  return out;
}

QList<QDate> TStuClockLoader::OutsideYearMet() {
  const TSchoolYear year = TSchoolYear::Load(db_);
  QList<QDate> out;
  for (const QDate& day : logDates_)
    if (!InSchoolYear(year, day)) out << day;
  std::sort(out.begin(), out.end());
  return out;
}

QStringList TStuClockLoader::RollClasses() {
  QStringList classes;
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT DISTINCT Class FROM Student WHERE GYear = 0 ORDER BY Class"));
  while (q.next())
    if (const QString cls = q.value(0).toString().trimmed(); !cls.isEmpty()) classes << cls;
  return classes;
}

QList<QDate> TStuClockLoader::HolidaysMet() {
  const TSchoolCalendar calendar = TSchoolCalendar::Load(db_);
  const QStringList classes = RollClasses();
  QList<QDate> out;
  // One class with a holiday is enough to list the day, though the other classes may still be
  // marked on it. Break days are left out because BreakMet reports them.
  for (const QDate& day : logDates_)
    if (!calendar.Year().InBreak(day) &&
        std::ranges::any_of(classes, [&](const QString& cls) { return calendar.IsClassHoliday(cls, day); }))
      out << day;
  std::sort(out.begin(), out.end());
  return out;
}

QStringList TStuClockLoader::Unregistered() {
  QStringList out;
  // Reads the whole present roll, whatever days were met: pupils with GYear 0, a class and neither
  // a registration nor a leaving date.
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT Code FROM Student WHERE GYear = 0 AND RegDate IS NULL AND QDate IS "
                                           "NULL AND Class IS NOT NULL AND Class <> '' ORDER BY Class, SeqNo, Code"));
  while (q.next()) out << q.value(0).toString().trimmed();
  return out;
}

// Runs in a transaction of its own after the clocks have been committed, so an error here drops
// the absence marks as a whole but keeps the loaded punches and late marks.
int TStuClockLoader::MarkAbsentStudents() {
  int written = 0;
  try {
    TransactionGuard trx(db_);
    // The list is complete before the first line is written, so the inserts cannot affect who is
    // on it. WriteLine checks again and answers false for a pupil who has a line by then, so
    // written counts just the lines really added.
    for (const Absence& a : AbsentStudents())
      if (WriteLine(a.Class, a.Day, a.StuID, a.SeqNo, QStringLiteral("0"))) ++written;
    trx.Commit();
  } catch (const EDatabaseError& e) {
    if (IsConcurrentLoading(e)) throw EQuorvelError(ClockBusyMessage(QStringLiteral("the student clocks")));
    throw;
  }
  return written;
}
