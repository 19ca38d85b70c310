#pragma once
// TStuClockLoader: the student gate clocks' records into the attendance register (ABSENT and
// ABSENTD). The clocks are read in order, up to the first empty address; each clock's records go
// in one transaction. A sign-in strictly after the start time of the class's session (TimeI_Mor
// for a class whose Session is "M", else TimeI_Afn; empty or 00:00: no start time) on a school day
// of the class (no holiday of its standard, no day of the semester break, inside the school year)
// marks the
// student late ("L") unless he has a register line that day, and the class's register of that
// day is made when missing. After the clocks one absence pass (its own transaction) marks absent
// ("0") every student on his class's roll on a day any clock recorded anyone that is a school day
// of his class (no holiday of its standard, no day of the semester break, inside the school
// year), who has no record that day and no register line yet; when a listed clock could not be read the pass marks
// nobody (he may have signed in on that clock) and says whom it left unmarked. The rows are
// written straight into the tables, marked as the loading's own (AbsentD.ByClock = 1): the
// register's online copy and the portal are not told. A record of a student whose absence of
// that day an earlier loading marked corrects the mark: late ("L") for a late sign-in, else the
// line goes; a line the clerk wrote is never changed. A register line takes the student's seat
// number when it is free in that register, else the register's highest number + 1.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

#include "platform/clock/ClockDevice.h"
#include "framework/Session.h"
#include "framework/kvCalendar.h"

class DbConnection;

// The student clock settings of SYSCONFIG: the five addresses and the two start times as stored.
struct TStudentClockSettings {
  QStringList Addresses;  // BCIPAddrS, BCIPAddrS2 .. BCIPAddrS5
  QString TimeI_Mor, TimeI_Afn;
  static TStudentClockSettings Read(DbConnection& db);
};

// A start time as stored ("07:45", "07:45:00", "7:45 AM", "07:45:00 AM"): an invalid time for an
// empty text; none for a text that reads as no time.
std::optional<QTime> ReadStartTime(const QString& text);

class TStuClockLoader {
 public:
  // The session is the login's: a load needs the right of the clock loader.
  TStuClockLoader(DbConnection& db, TSessionInfo session);

  // Message boxes that do not stop the loading, each shown once the clock it tells of is given
  // back: a clock that cannot be reached or read; a clock read to its end, with what was loaded,
  // what was left out (unknown enrolment numbers, pupils who have left, records of impossible or
  // future dates) and warnings (punches outside the school year or before a pupil's
  // registration); the absence pass, with what it marked and corrected and the days it left
  // alone.
  std::function<void(const QString&)> OnMessage;
  // "Loading Student ID: A01".
  std::function<void(const QString&)> OnProgress;
  // While a clock's records are stored: how many of how many; false cancels the loading at that
  // clock (nothing of it is kept).
  std::function<bool(int done, int total)> OnStoring;

  struct Result {
    int Late = 0;       // late lines written (absences corrected to late included)
    int Absent = 0;     // absent lines written
    int Clocks = 0;     // clocks read
    int Corrected = 0;  // absences of an earlier loading corrected by a record of that day
    int Unmarked = 0;   // absences left unmarked because a clock could not be read
    int Loaded = 0;     // records put to a pupil
    bool Cancelled = false;
  };
  // Reads the clocks at the addresses in order (the first empty one ends the list; an address
  // listed twice is read once), then runs the absence pass. A clock that cannot be reached, or whose log could not be read, is reported
  // ("! ConnectDevice[i] ErrorNo.=n", "! ReadLog[i] ErrorNo.=n"; nothing of it is written) and
  // the next one read; the absence pass then marks nobody and says whom it left unmarked. A
  // cancelled pass stops at that clock with a message (not an error): the clocks before it stay
  // loaded, the absence pass does not run. The start times are checked before any clock is
  // reached: a text that reads as no time refuses the loading with a message (EQuorvelError). A
  // database error stops the loading and is thrown (the clock being read is rolled back, enabled
  // and disconnected).
  Result Load(qv::clock::IClockDevice& device, const QStringList& addresses, const TStudentClockSettings& settings);

  // The absence pass over every date met so far (its own transaction); answers the lines written.
  // A day that is a holiday of a class's standard (the school's calendar: weekends and breaks
  // entered as holidays) marks nobody of that class.
  int MarkAbsentStudents();
  // The absences that pass would write.
  struct Absence {
    QDate Day;
    QString Class, StuID;
    int SeqNo = 0;
  };
  QList<Absence> AbsentStudents();
  // The days met that the pass leaves alone for some class, as holidays of its standard.
  QList<QDate> HolidaysMet();
  // The days met that lie in the semester break: the pass marks nobody on them.
  QList<QDate> BreakMet();
  // The days met that lie outside the school year (start of semester 1 to end of semester 2):
  // the pass marks nobody on them.
  QList<QDate> OutsideYearMet();
  // The pupils on a class of the days met whom the pass cannot mark, as they have no Registration
  // Date.
  QStringList Unregistered();
  // The classes of the pupils who have not left.
  QStringList RollClasses();

 private:
  struct Start {
    QTime morning, afternoon;
  };
  enum class Pass { Read, Unread, Cancelled };
  Pass ReadClock(qv::clock::IClockDevice& device, int index, const QString& address, const Start& start, int& late,
                 int& loaded);
  // Corrects the absence an earlier loading marked for the student that day: late, or no line.
  bool CorrectAbsence(const QDate& day, const QString& stuId, bool late);
  bool WriteStudentEntry(const QDateTime& moment, const QString& stuId, const QString& cls, int seqNo, int state,
                         const Start& start);
  // Writes one register line (and the register when missing); false when the student has a line
  // that day already.
  bool WriteLine(const QString& cls, const QDate& day, const QString& stuId, int seqNo, const QString& type);
  DbConnection& db_;
  TSessionInfo session_;
  std::optional<TSchoolCalendar> calendar_;  // the year and holidays, read for each clock
  QSet<QString> stuLog_;   // "StuID|yyyyMMdd": a record of the student on that date
  QList<QDate> logDates_;  // every date met, in order
  int corrected_ = 0;
};
