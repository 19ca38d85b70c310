#pragma once
// TTchClockLoader: the staff clock's records into the teacher sign-in log (TCHLOG). One pass
// connects, reads every record of the clock, enables and disconnects the clock again (always,
// and before anything is stored or said), then writes each record as a log entry in one
// transaction; what it left out is gathered for one message (TClockReport). The read form follows the settings
// (TStaffClockSettings::Form). A sign-in ("I") is late ("L", remark "Lewat") when it is the first
// sign-in of that teacher and date met by this loader and lies strictly after the start time of
// the teacher's session on that weekday (a start of 00:00 or none is never late). A day without a
// session (a holiday of the teacher's calendar, the week-ends the school keeps as holidays, a day
// of the semester break, a day outside the school year) has no start: its punches are stored and nobody is late. Entries already
// stored (same teacher, same moment) are skipped, so loading a clock again writes nothing new.
// Integer-form records carry no seconds and are stored at second 0.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock/ClockDevice.h"
#include "framework/Session.h"
#include "framework/kvCalendar.h"

class DbConnection;

// The staff clock settings of SYSCONFIG.
struct TStaffClockSettings {
  QString BCIPAddr;   // the clock read in integer form
  QString BCIPAddrT;  // the clock with a colour screen, read in text form
  int BCFaceID = 0;   // 1: that clock is a face unit (face form)
  static TStaffClockSettings Read(DbConnection& db);
  // The address the window proposes: BCIPAddr, else BCIPAddrT.
  QString Address() const;
  // The read form of these settings; none for a combination that names no form.
  std::optional<qv::clock::ReadForm> Form() const;
};

// The entry type of a clock state: "I" in, "O" out, "A" the third state, "" any other.
QString ClockLogType(int state);
// The enrolment number as the number the database keys by; none when the text is no whole number.
std::optional<int> EnrollNumber(const QString& enrollNo);

// A clock message ("! ConnectDevice ErrorNo.=n") with what the number means on a line of its own,
// when the number has a meaning, and what the device could say more on the next.
QString ClockMessage(const QString& message, int errorNo, const QString& detail = {});
// The line a completed load adds when the clock's log held records of an impossible date; empty
// for none.
QString SkippedRecordsNote(int skipped);
// The latest day a punch of a clock may carry: the day after the work date (or after today, when
// the work date lies before it).
QDate LatestClockDate(const TSessionInfo& session);

// What the loading of a clock left out and what the clerk should look at, gathered while the
// records are stored and told in one message once the clock is given back.
struct TClockReport {
  int Records = 0;  // records the clock handed out
  int Stored = 0;   // rows stored
  QMap<QString, int> NotFound;  // enrolment numbers that are nobody's, and their records
  int Impossible = 0;           // records of an impossible date the clock's log held
  QList<QDate> Later;           // the date of every record after the latest day, left out
  QDate Latest;                 // that day
  QMap<QDate, int> OutsideYear;  // stored punches dated outside the school year, by date
  QDate YearFrom, YearTo;        // the school year
  QMap<QDate, int> Holidays;     // stored punches dated on a holiday of the puncher's calendar, by date
  // Stored punches dated in the semester break (no session of anyone, holidays entered or not),
  // by date; BreakText names the break ("30/05/2026 to 14/06/2026").
  QMap<QDate, int> Break;
  QString BreakText;
  // Stored sign-ins of a teacher on a weekday his session holds no start time for (a Saturday of
  // a session from Monday to Friday), by date: no session that day, so nobody is late.
  QMap<QDate, int> NoSession;
  // Punches not stored because the same teacher has another punch of the same second in this
  // loading (the log keeps one entry a teacher a second): "T01 out 07/03/2016 07:31:00 AM".
  QStringList SameSecond;
  int StoredBefore = 0;    // punches not stored because the log held them already
  // Teachers who punched on a day of their leave (Teacher Absence): "T02 07/03/2016".
  QStringList OnLeave;
  // The lines on what was left out and why, and the warnings; empty when there is nothing to say.
  QStringList Notes() const;
  // Counts a stored punch of that day against the school year.
  void CheckYear(const QDate& day);
  // Whether the day lies in the school year (a year without dates bounds nothing).
  bool InYear(const QDate& day) const;
};
// "05/03/2016, 07/03/2016 (2 records) and 3 more dates": the dates in order, each once.
QString ClockDates(const QMap<QDate, int>& dates);

// Reads the whole log of a connected clock in the given form into `records` (the latest date of
// a punch given to the device first) and gives the clock back (enable, disconnect) before
// anything is stored or said. Answers false when there was nothing to read, the read failed
// (`failed` gets the error number) or was cancelled (`cancelled`).
bool ReadClockLog(qv::clock::IClockDevice& device, qv::clock::ReadForm form, const QDate& latest,
                  std::vector<qv::clock::ClockRecord>& records, TClockReport& report, bool& cancelled,
                  const std::function<void(int error)>& failed);

// The message of a loading that another workstation's loading of the same clock stood in the way
// of (its rows are being stored, or were stored meanwhile): nothing of this one was kept.
QString ClockBusyMessage(const QString& clock);
// Whether a database error is that of another loading storing the same rows at the same time.
bool IsConcurrentLoading(const std::exception& e);

inline const QString NoClockDriverMessage =
    QStringLiteral("No clock driver is installed on this workstation: nothing was loaded.");
inline const QString ClockCancelledMessage = QStringLiteral("The loading was cancelled: nothing of this clock was loaded.");
inline const QString NoReadFormMessage = QStringLiteral(
    "The clock settings name no way to read this clock (BioClock IP, Teacher (TFT), Face ID unit): nothing was "
    "loaded.");

class TTchClockLoader {
 public:
  // The session is the login's: a load needs the right of the clock loader.
  TTchClockLoader(DbConnection& db, TSessionInfo session);

  // The teacher being loaded ("Loading Teacher ID: T01").
  std::function<void(const QString&)> OnProgress;
  // While the records are stored: how many of how many; false cancels the pass (nothing of it
  // is kept).
  std::function<bool(int done, int total)> OnStoring;

  struct Result {
    bool Read = false;       // the clock delivered a log
    bool Cancelled = false;  // the clerk cancelled the pass: nothing was written
    int Written = 0;         // entries stored
    int Skipped = 0;         // records of an impossible date the clock's log held
    TClockReport Report;     // what was stored, left out and worth a look
  };
  // The message that ends a pass that read the clock: "Load data completed!!!" with what was
  // stored and left out, or, when nothing was stored though the clock held records, that and
  // why.
  static QString CompletionMessage(const Result& r);
  // Whether the clock held records and none of them could be stored (every one nobody's, or
  // left out).
  static bool NothingLoaded(const Result& r);
  // One pass over the clock at the address. Throws EQuorvelError "! ConnectDevice ErrorNo.=n"
  // when the clock cannot be reached, ClockBusyMessage when another workstation stores the same
  // clock's records at the same time, "! ReadLog ErrorNo.=n" when its log could not be read (it
  // stopped answering, closed the connection, sent a damaged reply or records that do not read
  // as punches; nothing is written), NoReadFormMessage when the settings name no read form, and
  // any database error (the pass is rolled back; the clock is enabled and disconnected first).
  // An empty clock is no error, nor is a cancelled pass (Result.Cancelled).
  Result Load(qv::clock::IClockDevice& device, const QString& address, const TStaffClockSettings& settings);

  // One record as a log entry (inside the caller's transaction): answers whether it was stored.
  bool WriteLogEntry(const QDateTime& moment, const QString& tchId, const QString& session, QString remark,
                     int state);

 private:
  QTime StartTime(const QString& session, const QDate& day);
  // Whether the day is a holiday of the teacher's calendar ("7" for a teacher, "8" for the rest).
  bool TeacherHoliday(const QString& tchId, const QDate& day);
  // Whether the teacher has a session that day: no holiday of his and in the school year.
  bool SessionDay(const QString& tchId, const QDate& day);
  DbConnection& db_;
  TSessionInfo session_;
  QSet<QString> signs_;  // "TchID|yyyyMMdd": a sign-in met on that date
  QHash<QString, std::optional<QList<QTime>>> sessions_;  // TimeI_Sun..TimeI_Sat by session code
  QHash<QString, QString> calendars_;  // the holiday calendar by teacher code
  QHash<QString, QSet<QDate>> holidays_;  // the holidays by calendar, as read in this pass
  std::optional<TSchoolYear> year_;  // the school year, as read in this pass
};
