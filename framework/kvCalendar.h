#pragma once
// The school calendar (semesters from SYSCONFIG, holidays per standard, school days, a student's
// present days and counted absences, the attendance mark of one day), head counts, the
// entry-date validator, the next code of a numbered series, the where-used scan, the count of
// connected users, and two small text splitters. Every value reaches SQL as a bound parameter.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Dataset;
class DbConnection;
class TProgressDlg;

// The semester dates of SYSCONFIG (null dates when the row or a value is missing).
struct TSchoolYear {
  QDate StDate1, EnDate1, StDate2, EnDate2;
  int AbsInit = 0;  // 1: a day counts as attended only when the class register exists
  static TSchoolYear Load(DbConnection& db);
  // Whether the settings give the dates of semester 1 (its end; its start may stay empty) or of
  // semester 2 (start and end); without them no school day of the semester can be counted.
  bool SemesterDated(int semester) const;
  // Whether the day lies in the school year (STDATE1 to ENDATE2; a missing date bounds nothing).
  bool InYear(const QDate& d) const;
  // Whether the day lies in the semester break: after ENDATE1 and before STDATE2. No class has a
  // session then, whether or not the school enters the break as holidays.
  bool InBreak(const QDate& d) const;
  // The break's first and last day, "30/05/2026 to 14/06/2026"; empty when there is none.
  QString BreakText() const;
  // The condition (" AND ...", with its values appended to params) that keeps the register lines
  // of school days only: within the school year, outside the break, and no holiday of the
  // standard of the line's class (the first character of `classColumn`). Every count of stored
  // absences over a span takes it, so that it leaves out the days its school days leave out.
  QString SchoolDaySql(const QString& dateColumn, const QString& classColumn, QVariantList& params) const;
};

// The refusal of a register dated in the semester break.
QString SemesterBreakMessage(const TSchoolYear& year);

// The last day attendance can have been taken: the session's work date, today without one.
QDate AttendanceWorkDate();

// The school year and the holidays of every standard, read once (two statements): school days
// and holidays of any standard and range are then counted without a statement, with the answers
// of CountSchoolDays and CountHolidays.
class TSchoolCalendar {
  static QString ClassStandardOf(const QString& cls) { return cls.trimmed().left(1); }

 public:
  static TSchoolCalendar Load(DbConnection& db);
  const TSchoolYear& Year() const { return year_; }
  bool IsHoliday(const QString& standard, const QDate& d) const;
  // IsClassHoliday from what was read.
  bool IsClassHoliday(const QString& cls, const QDate& d) const;
  int CountHolidays(const QString& standard, const QDate& from, const QDate& to) const;
  // Whether CountSchoolDays counts the day: within the school year, outside the semester break,
  // not a holiday of the standard.
  bool IsSchoolDay(const QString& standard, const QDate& d) const;
  // IsSchoolDay for the standard of the class.
  bool IsClassSchoolDay(const QString& cls, const QDate& d) const { return IsSchoolDay(ClassStandardOf(cls), d); }
  // No session of the class that day: a holiday of its standard, or a day of the semester break.
  bool IsClassDayOff(const QString& cls, const QDate& d) const { return IsClassHoliday(cls, d) || year_.InBreak(d); }
  // As the free CountSchoolDays: not after the work date (the session's when none is given).
  int CountSchoolDays(const QString& standard, const QDate& from, const QDate& to, const QDate& workDate = {}) const;

 private:
  TSchoolYear year_;
  QHash<QString, QList<QDate>> holidays_;  // sorted, per standard
};

bool IsHoliday(DbConnection& db, const QString& standard, const QDate& d);
// The standard whose calendar a class keeps: the first character of the class code.
QString ClassStandard(const QString& cls);
// Whether the day is no school day of the class: a holiday of its standard (the weekends and
// school breaks the school enters or generates as holidays included). No register is taken that
// day ("Holiday's Date entered !").
bool IsClassHoliday(DbConnection& db, const QString& cls, const QDate& d);
int CountHolidays(DbConnection& db, const QString& standard, const QDate& from, const QDate& to);
// Absent days of a student, not counting the types "L", "W" and "K".
int CountAbsentDays(DbConnection& db, const QString& stuId, const QDate& from, const QDate& to);
// School days (both ends counted, holidays of the standard not) within the school year, outside
// the semester break (the days after ENDATE1 and before STDATE2) and not after the work date (0
// for a span wholly after it): over a whole year as many as the two semesters count together.
// workDate: the session's (AttendanceWorkDate) when none is given.
int CountSchoolDays(DbConnection& db, const QString& standard, const QDate& from, const QDate& to,
                    const QDate& workDate = {});
// School days of semester 1 / 2 from a date on, up to the semester's end or the work date if
// earlier; never negative (0 from a date past the semester).
int CountSchoolDaysSem1(DbConnection& db, const QString& standard, const QDate& from);
int CountSchoolDaysSem2(DbConnection& db, const QString& standard, const QDate& from);
// Present days of semester 1 / 2 from a date on; schoolDays receives the semester's school days.
int CountPresentDaysSem1(DbConnection& db, const QString& standard, const QString& stuId, int& schoolDays, const QDate& from);
int CountPresentDaysSem2(DbConnection& db, const QString& standard, const QString& stuId, int& schoolDays, const QDate& from);
// The present and school days of many students at once, with the answers of
// CountPresentDaysSem1/2: the school year, each standard's holidays and the counted absences of
// the school year are read once, the first time they are needed.
// Days after `workDate` (the work date when none is given) are not counted. With the student's
// class given and SYSCONFIG.ABSINIT 1, a school day is a day the class's register was taken.
class TAttendanceCounter {
 public:
  explicit TAttendanceCounter(DbConnection& db, const QDate& workDate = {});
  int PresentDaysSem1(const QString& standard, const QString& stuId, int& schoolDays, const QDate& from,
                      const QString& cls = {});
  int PresentDaysSem2(const QString& standard, const QString& stuId, int& schoolDays, const QDate& from,
                      const QString& cls = {});
  // TSchoolYear::SemesterDated of the settings read.
  bool SemesterDated(int semester);

 private:
  void load();
  int presentDays(const QDate& st, const QDate& en, const QString& standard, const QString& stuId, int& schoolDays,
                  const QDate& from, const QString& cls);
  DbConnection& db_;
  QDate workDate_;
  bool loaded_ = false;
  TSchoolCalendar calendar_;
  QHash<QString, QList<QDate>> absences_;   // sorted counted absence days, per student
  QHash<QString, QList<QDate>> registers_;  // sorted register days, per class (ABSINIT 1 only)
};
// The mark a register grid shows for one student and day: the absence code, "1" for present,
// or empty.
QString GetAttendanceMark(DbConnection& db, const QString& cls, const QString& stuId, const QDate& d);
// The same mark from what was read already: the student's stored absence type of the day (empty
// when none), whether the class's register of the day exists, SYSCONFIG.ABSINIT and the work
// date.
QString AttendanceMark(const QString& absence, bool registerTaken, int absInit, const QDate& d, const QDate& workDate);
int CountCcMeetingDays(DbConnection& db, const QString& group);
int CountCcAbsentDays(DbConnection& db, const QString& group, const QString& stuId);

// Head counts of a class or standard in a student table (a table of the schema).
int CountStudentsInClass(DbConnection& db, const QString& table, const QString& cls);
int CountStudentsInStandard(DbConnection& db, const QString& table, const QString& standard);

// A birth, entry or quit date: throws EQuorvelError "Invalid Date !" for no date, "Forward Date
// Not Allowed !" for a date after the work date (today when none is given).
void RequireEntryDate(const QDate& d, const QDate& workDate);
// Every "/" and "\" replaced by "-", so a code can name a photo file.
QString CodeToFileName(const QString& code);
// The next code of a numbered series: the digits of Code read as a number plus Step, written
// back into the digit positions ("S0099" -> "S0100", "A1B9" -> "A2B0"). An empty code shows
// "No Value to Increase !" and answers ""; a code without digits, or a series run past its last
// code ("K99" + 1), raises EQuorvelError instead of wrapping to zero.
QString IncrementCode(const QString& code, int step = 1);
// One step of a where-used scan before a delete: adds "Found In " + Caption to found when the
// table holds a row matching the condition (column = value, all bound).
void CheckWhereUsed(DbConnection& db, const QString& table, const QStringList& columns, const QVariantList& values,
                    const QString& caption, TProgressDlg* progress, int total, int& counter, QStringList& found);
// Looks the key up in a table on its index fields (opening it when needed, then restoring its
// open state); when found shows "Record Already Exist !" and answers true.
bool CheckDuplicateKey(Dataset& table, const QVariantList& keyValues);
// Filters a table to the rows whose field equals the value (quotes in the value are escaped).
void FilterTableByValue(Dataset& table, const QString& fieldName, const QString& value);
// The first row's value of one column as text ("" when there is no row).
QString LookupText(DbConnection& db, const QString& table, const QString& field, const QStringList& whereColumns,
                   const QVariantList& whereValues);
double RoundUpDecimals(double x, int decimals);
// The users logged in to the open school: the user lock files that a running program holds.
int CountConnectedUsers();
// In a given lock folder; `exclude` names one more lock file not to count (the caller's own).
int CountConnectedUsers(const QString& lockFolder, const QString& exclude = {});
// The same users by their codes (the names of their lock files without ".$$$").
QStringList ConnectedUserCodes(const QString& lockFolder, const QString& exclude = {});
bool IsQuickAttendanceMode();

// Splitting at a delimiter, runs of delimiters skipped.
void NextToken(const QString& text, QChar delim, int& pos, QString& token);
void SplitToList(const QString& text, QChar delim, QStringList& list);

// Table and column names come from the schema or fixed lists; this guards the few calls that
// take one as an argument (throws EQuorvelError for anything but a plain identifier).
QString CheckIdentifier(const QString& name);
