/*
 * Counts school days, holidays and attendance, and adds small helpers for codes, lookups, lock
 * files and text. Day counts come in two forms: free functions that query the database on each
 * call, and TSchoolCalendar and TAttendanceCounter, which read the tables once and answer from
 * sorted date lists in memory, for work over many students. Both clip a range to the school year
 * or semester and to the work date, then take off holidays; SchoolDays holds the whole-year rule
 * for both. The list-based counts depend on the sorting done at load.
 */
#include "kvCalendar.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/widgets/MsgDlg.h"
#include "Directory.h"
#include "General.h"
#include "ProgressDlg.h"
#include "SysMems.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/db/KeptQuery.h"

namespace {
// NULL, as a lookup without a value gives, becomes 0, so a missing number and a stored 0 look
// alike to the caller.
int ScalarInt(DbConnection& db, const QString& sql, const QVariantList& params) {
  const QVariant v = db.Scalar(sql, params);
  return v.isNull() ? 0 : v.toInt();
}

// NULL becomes an invalid QDate, which the year's rules test with isValid() and read as "not set".
// The time part of a timestamp is dropped so that whole days compare equal.
QDate ToDate(const QVariant& v) {
  if (v.isNull()) return {};
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
  return v.toDate();
}

// Both ends count: the 1st to the 3rd is 3 days. A range that ends before it starts gives 0 or
// less, so callers check the order first where it matters.
int Span(const QDate& from, const QDate& to) { return int(from.daysTo(to)) + 1; }

// A bound text longer than the column it is compared with makes the server refuse the statement
// ("string right truncation"); such a value cannot match any row.
bool IsTruncation(const EDatabaseError& e) {
  return e.HasCode(FbCodes::StringTruncation) || e.HasCode(FbCodes::ArithExcept);
}
}  // namespace

// Table and column names cannot be bound as parameters; the functions here that paste such names
// into SQL pass them through this check first.
QString CheckIdentifier(const QString& name) { return SqlDataset::CheckIdentifier(name); }

// Searches by the table's own index fields, so keyValues must follow the order of IndexFieldNames.
// A single value is passed bare, several as one list. A table that was closed is closed again,
// also on an exception; a duplicate is reported to the user here, so the caller need not show a
// second message.
bool CheckDuplicateKey(Dataset& table, const QVariantList& keyValues) {
  const bool wasOpen = table.Active();
  if (!wasOpen) table.Open();
  bool found = false;
  try {
    const QString keys = table.IndexFieldNames();
    found = table.Locate(keys, keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues));
  } catch (...) {
    if (!wasOpen) table.Close();
    throw;
  }
  if (!wasOpen) table.Close();
  if (found) ShowError(QStringLiteral("Record Already Exist !"));
  return found;
}

// The value stands inside quotes in the filter text, so each quote in it is doubled: D'A becomes
// 'D''A'. Without that the quote would end the value early.
void FilterTableByValue(Dataset& table, const QString& fieldName, const QString& value) {
  QString v = value;
  v.replace(u'\'', QStringLiteral("''"));
  table.SetFilter(CheckIdentifier(fieldName) + QStringLiteral("='") + v + u'\'');
  table.SetFiltered(true);
}

// Takes the first SYSCONFIG row; without a row the year is returned as constructed. A NULL date
// stays invalid, which the other methods treat as an open limit or a missing semester.
TSchoolYear TSchoolYear::Load(DbConnection& db) {
  TSchoolYear y;
  DbQuery q = Query(db, QStringLiteral("SELECT STDATE1, ENDATE1, STDATE2, ENDATE2, ABSINIT FROM SYSCONFIG"));
  if (q.next()) {
    y.StDate1 = ToDate(q.value(0));
    y.EnDate1 = ToDate(q.value(1));
    y.StDate2 = ToDate(q.value(2));
    y.EnDate2 = ToDate(q.value(3));
    y.AbsInit = q.value(4).toInt();
  }
  return y;
}

bool IsHoliday(DbConnection& db, const QString& standard, const QDate& d) {
  return ScalarInt(db, QStringLiteral("SELECT COUNT(*) FROM Holiday WHERE Standard=? AND HDate=?"), {standard, d}) > 0;
}

// The standard is the first character of the class: "4A" gives "4". SchoolDaySql applies the same
// rule with SUBSTRING, so the two must change together.
QString ClassStandard(const QString& cls) { return cls.trimmed().left(1); }

bool IsClassHoliday(DbConnection& db, const QString& cls, const QDate& d) {
  return IsHoliday(db, ClassStandard(cls), d);
}

int CountHolidays(DbConnection& db, const QString& standard, const QDate& from, const QDate& to) {
  return ScalarInt(db, QStringLiteral("SELECT COUNT(*) TotDay FROM Holiday WHERE Standard=? AND HDate>=? AND HDate<=?"),
                   {standard, from, to});
}

// Types L, W and K do not count as absence. TAttendanceCounter::load filters by the same list; a
// change in one place alone would make the two ways of counting disagree.
int CountAbsentDays(DbConnection& db, const QString& stuId, const QDate& from, const QDate& to) {
  return ScalarInt(db,
                   QStringLiteral("SELECT COUNT(*) TotDay FROM AbsentD WHERE StuID=? AND AbsDate>=? AND AbsDate<=? "
                                  "AND AbsType NOT IN ('L','W','K')"),
                   {stuId, from, to});
}

// Without a session (SysMem) the computer's date stands in.
QDate AttendanceWorkDate() {
  return SysMem ? SysMem->Today() : QDate::currentDate();
}

// The first and last day belong to the year. A date that is not set leaves its side open, so with
// neither set every day is in the year.
bool TSchoolYear::InYear(const QDate& d) const {
  return !(StDate1.isValid() && d < StDate1) && !(EnDate2.isValid() && d > EnDate2);
}

// The comparison is strict: with semester 1 ending 31 May and semester 2 starting 15 June, the
// break is 1 to 14 June. If either date is missing there is no break.
bool TSchoolYear::InBreak(const QDate& d) const {
  return EnDate1.isValid() && StDate2.isValid() && d > EnDate1 && d < StDate2;
}

// Empty when no day lies between the semesters: with an end on 31 May and a start on 1 June, the
// first break day (1 June) is already after the last (31 May).
QString TSchoolYear::BreakText() const {
  if (!EnDate1.isValid() || !StDate2.isValid() || EnDate1.addDays(1) > StDate2.addDays(-1)) return {};
  return EnDate1.addDays(1).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" to ") +
         StDate2.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
}

// Returns conditions that each begin with " AND", to be appended to an existing WHERE clause. The
// dates are added to params in the order of their question marks, so the caller's earlier
// parameters must already be in the list and later ones must follow.
QString TSchoolYear::SchoolDaySql(const QString& dateColumn, const QString& classColumn, QVariantList& params) const {
  QString sql;
  if (StDate1.isValid()) {
    sql += QStringLiteral(" AND %1 >= ?").arg(dateColumn);
    params << StDate1;
  }
  if (EnDate2.isValid()) {
    sql += QStringLiteral(" AND %1 <= ?").arg(dateColumn);
    params << EnDate2;
  }
  if (EnDate1.isValid() && StDate2.isValid()) {
    sql += QStringLiteral(" AND NOT (%1 > ? AND %1 < ?)").arg(dateColumn);
    params << EnDate1 << StDate2;
  }
  sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM Holiday h WHERE h.Standard = SUBSTRING(%1 FROM 1 FOR 1) "
                        "AND h.HDate = %2)")
             .arg(classColumn, dateColumn);
  return sql;
}

// Makes sense only for a year whose BreakText is not empty, since that text is set into the
// sentence.
QString SemesterBreakMessage(const TSchoolYear& year) {
  return QStringLiteral("Semester break's date entered ! The days from %1 lie between semester 1 and semester 2: "
                        "no class has a session then.")
      .arg(year.BreakText());
}

// Semester 1 needs only its end, because an unset start simply does not limit a range; semester 2
// needs both dates. Any number other than 1 is taken as semester 2.
bool TSchoolYear::SemesterDated(int semester) const {
  return semester == 1 ? EnDate1.isValid() : StDate2.isValid() && EnDate2.isValid();
}

namespace {
// The school days from..to within the school year and not after the work date (the session's
// when none is given): 0 for a range wholly after the work date.
template <typename Holidays>
int SchoolDays(const TSchoolYear& y, const QDate& fromDate, const QDate& toDate, const QDate& workDate,
               const Holidays& countHolidays) {
  // An invalid QDate sorts before every valid one, so max() ignores an unset start by itself. For
  // the end, min() would pick the invalid date, hence the explicit test on the next line.
  const QDate from = std::max(y.StDate1, fromDate);
  QDate to = y.EnDate2.isValid() ? std::min(y.EnDate2, toDate) : toDate;
  // Days after the work date have not been attended yet.
  const QDate work = workDate.isValid() ? workDate : AttendanceWorkDate();
  if (to > work) {
    to = work;
    if (to < from) return 0;
  }
  int days = Span(from, to) - countHolidays(from, to);
  // The days between semester 1's end and semester 2's start are the semester break: no school
  // days, as the semesters count them.
  if (y.EnDate1.isValid() && y.StDate2.isValid()) {
    // The break is clipped to the range, and its holidays are added back because they were already
    // taken off above. For 25 May to 20 June (27 days) with 2 holidays, one of them inside a break
    // of 1 to 14 June: 27 - 2 = 25, less 14 - 1 = 13, leaves 12.
    const QDate breakFrom = std::max(from, y.EnDate1.addDays(1)), breakTo = std::min(to, y.StDate2.addDays(-1));
    if (breakFrom <= breakTo) days -= Span(breakFrom, breakTo) - countHolidays(breakFrom, breakTo);
  }
  return days;
}
}  // namespace

int CountSchoolDays(DbConnection& db, const QString& standard, const QDate& fromDate, const QDate& toDate,
                    const QDate& workDate) {
  // Reads the year anew and counts holidays by query, so each call costs several statements;
  // TSchoolCalendar::CountSchoolDays gives the count from memory when many are needed.
  return SchoolDays(TSchoolYear::Load(db), fromDate, toDate, workDate,
                    [&](const QDate& from, const QDate& to) { return CountHolidays(db, standard, from, to); });
}

namespace {
// Counts one semester from the later of its start and fromDate to the earlier of its end and the
// work date. The break needs no handling, as the range stays inside one semester. An unset end
// gives 0, and the result is held at 0 or above.
int SemesterDays(DbConnection& db, const QString& standard, const QDate& st, const QDate& en, const QDate& fromDate) {
  if (!en.isValid() || fromDate > en) return 0;
  const QDate from = std::max(st, fromDate);
  const QDate to = std::min(en, AttendanceWorkDate());
  if (to < from) return 0;
  return std::max(0, Span(from, to) - CountHolidays(db, standard, from, to));
}

// The absences are counted over the same clipped range that SemesterDays uses; if the limits
// differed, absences outside the counted days would be subtracted. The early return on 0 also
// covers an unset semester end, so min() below gets a valid date.
int PresentDays(DbConnection& db, const QString& standard, const QString& stuId, int& schoolDays, const QDate& from,
                const QDate& st, const QDate& en) {
  schoolDays = SemesterDays(db, standard, st, en, from);
  if (schoolDays == 0) return 0;
  return schoolDays - CountAbsentDays(db, stuId, std::max(st, from), std::min(en, AttendanceWorkDate()));
}
}  // namespace

int CountSchoolDaysSem1(DbConnection& db, const QString& standard, const QDate& from) {
  const TSchoolYear y = TSchoolYear::Load(db);
  return SemesterDays(db, standard, y.StDate1, y.EnDate1, from);
}

int CountSchoolDaysSem2(DbConnection& db, const QString& standard, const QDate& from) {
  const TSchoolYear y = TSchoolYear::Load(db);
  return SemesterDays(db, standard, y.StDate2, y.EnDate2, from);
}

// The return value is the days present; schoolDays receives the days they are measured against and
// is set to 0 when the semester has none yet.
int CountPresentDaysSem1(DbConnection& db, const QString& standard, const QString& stuId, int& schoolDays, const QDate& from) {
  const TSchoolYear y = TSchoolYear::Load(db);
  return PresentDays(db, standard, stuId, schoolDays, from, y.StDate1, y.EnDate1);
}

int CountPresentDaysSem2(DbConnection& db, const QString& standard, const QString& stuId, int& schoolDays, const QDate& from) {
  const TSchoolYear y = TSchoolYear::Load(db);
  return PresentDays(db, standard, stuId, schoolDays, from, y.StDate2, y.EnDate2);
}

namespace {
// How many of the sorted days fall within from..to (both ends counted).
int CountWithin(const QList<QDate>& days, const QDate& from, const QDate& to) {
  if (!from.isValid() || !to.isValid() || to < from) return 0;  // as a comparison with NULL in SQL
  // Needs a sorted list. The first bound finds the first day not before from, the second the first
  // day after to, and their distance is the count: for days 3, 5 and 9 and the range 4 to 9 the
  // result is 2.
  const auto lo = std::lower_bound(days.begin(), days.end(), from);
  return int(std::upper_bound(lo, days.end(), to) - lo);
}
}  // namespace

// Reads the whole Holiday table once, into one date list per standard. The standard is trimmed
// here and again in the lookups, so blanks around it do not keep a key from matching.
TSchoolCalendar TSchoolCalendar::Load(DbConnection& db) {
  TSchoolCalendar c;
  c.year_ = TSchoolYear::Load(db);
  DbQuery q = Query(db, QStringLiteral("SELECT Standard, HDate FROM Holiday"));
  while (q.next()) c.holidays_[q.value(0).toString().trimmed()].append(ToDate(q.value(1)));
  for (QList<QDate>& days : c.holidays_) {
    std::sort(days.begin(), days.end());
    // unique() removes only neighbours that are equal, so the sort has to come first. A holiday
    // stored twice then counts as one day.
    days.erase(std::unique(days.begin(), days.end()), days.end());
  }
  return c;
}

// The binary search relies on the order made in Load. A standard without stored holidays has no
// entry and gives false.
bool TSchoolCalendar::IsHoliday(const QString& standard, const QDate& d) const {
  const auto it = holidays_.constFind(standard.trimmed());
  return it != holidays_.cend() && std::binary_search(it->begin(), it->end(), d);
}

bool TSchoolCalendar::IsClassHoliday(const QString& cls, const QDate& d) const {
  return IsHoliday(ClassStandard(cls), d);
}

int TSchoolCalendar::CountHolidays(const QString& standard, const QDate& from, const QDate& to) const {
  return CountWithin(holidays_.value(standard.trimmed()), from, to);
}

// The work date plays no part here: a future day can be a school day, although the counts would
// leave it out.
bool TSchoolCalendar::IsSchoolDay(const QString& standard, const QDate& d) const {
  // As CountSchoolDays(standard, d, d, d) == 1, without counting.
  return d.isValid() && year_.InYear(d) && !year_.InBreak(d) && !IsHoliday(standard, d);
}

int TSchoolCalendar::CountSchoolDays(const QString& standard, const QDate& fromDate, const QDate& toDate,
                                     const QDate& workDate) const {
  return SchoolDays(year_, fromDate, toDate, workDate,
                    [&](const QDate& from, const QDate& to) { return CountHolidays(standard, from, to); });
}

// The work date is settled once, so the answers of one counter agree with each other even if the
// session's date changes meanwhile. The tables are read at the first question, not here.
TAttendanceCounter::TAttendanceCounter(DbConnection& db, const QDate& workDate)
    : db_(db), workDate_(workDate.isValid() ? workDate : AttendanceWorkDate()) {}

// Reads everything on the first call and returns at once afterwards, so rows stored later are not
// seen by this counter.
void TAttendanceCounter::load() {
  if (loaded_) return;
  calendar_ = TSchoolCalendar::Load(db_);
  {
    QSqlQuery q = db_.Execute(
        QStringLiteral("SELECT StuID, AbsDate FROM AbsentD WHERE AbsType NOT IN ('L','W','K')"));
    while (q.next()) absences_[q.value(0).toString()].append(ToDate(q.value(1)));
  }
  // Registers matter only when AbsInit is 1; otherwise the days come from the calendar and this
  // read is spared.
  if (calendar_.Year().AbsInit == 1) {
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT Class, AbsDate FROM Absent"));
    while (q.next()) registers_[q.value(0).toString()].append(ToDate(q.value(1)));
  }
  // CountWithin needs sorted lists, and two rows of one student or class on the same date must
  // count as one day.
  for (auto* table : {&absences_, &registers_})
    for (QList<QDate>& days : *table) {
      std::sort(days.begin(), days.end());
      days.erase(std::unique(days.begin(), days.end()), days.end());
    }
  // Set last, so a read that throws is repeated at the next call. Dates appended twice by such a
  // repeat are removed by the unique() step above.
  loaded_ = true;
}

// Works in two ways. With AbsInit 1 and a class given, 7 registers taken and 2 absences in the
// range give 5 days present. Otherwise the calendar decides: a range of 10 days with 3 holidays
// has 7 school days, and 2 absences again leave 5. The student code and class must match the
// stored text exactly, as these keys are not trimmed at load.
int TAttendanceCounter::presentDays(const QDate& st, const QDate& en, const QString& standard, const QString& stuId,
                                    int& schoolDays, const QDate& from, const QString& cls) {
  schoolDays = 0;
  if (!en.isValid() || from > en) return 0;
  const QDate first = std::max(st, from);
  // Days after the work date have not been attended yet.
  const QDate last = std::min(en, workDate_);
  if (last < first) return 0;
  if (calendar_.Year().AbsInit == 1 && !cls.isEmpty()) {
    // Only the days the class's register was taken are school days; a register on a holiday counts.
    schoolDays = CountWithin(registers_.value(cls), first, last);
  } else {
    schoolDays = std::max(0, Span(first, last) - calendar_.CountHolidays(standard, first, last));
  }
  if (schoolDays == 0) return 0;
  return schoolDays - CountWithin(absences_.value(stuId), first, last);
}

int TAttendanceCounter::PresentDaysSem1(const QString& standard, const QString& stuId, int& schoolDays, const QDate& from,
                                        const QString& cls) {
  load();
  return presentDays(calendar_.Year().StDate1, calendar_.Year().EnDate1, standard, stuId, schoolDays, from, cls);
}

int TAttendanceCounter::PresentDaysSem2(const QString& standard, const QString& stuId, int& schoolDays, const QDate& from,
                                        const QString& cls) {
  load();
  return presentDays(calendar_.Year().StDate2, calendar_.Year().EnDate2, standard, stuId, schoolDays, from, cls);
}

// The semester dates come with the calendar, so even this question triggers the full load when it
// is asked first.
bool TAttendanceCounter::SemesterDated(int semester) {
  load();
  return calendar_.Year().SemesterDated(semester);
}

// A stored absence type is the mark itself and is returned before the year is read. Only a day
// without one needs AbsInit and the register to decide between "1" and blank.
QString GetAttendanceMark(DbConnection& db, const QString& cls, const QString& stuId, const QDate& d) {
  const QString reg = db.Scalar(QStringLiteral("SELECT Class FROM Absent WHERE Class=? AND AbsDate=?"), {cls, d}).toString();
  const QString absence = db.Scalar(QStringLiteral("SELECT AbsType FROM AbsentD WHERE StuID=? AND AbsDate=?"), {stuId, d}).toString();
  if (!absence.isEmpty()) return absence;
  const TSchoolYear y = TSchoolYear::Load(db);
  return AttendanceMark(absence, !reg.isEmpty(), y.AbsInit, d, AttendanceWorkDate());
}

// With absInit 1 a student without an absence gets "1" only if the register was taken, whatever
// the date. Otherwise "1" is given for each day up to and including workDate and blank after it.
// Holidays are not looked at, so the caller has to rule them out.
QString AttendanceMark(const QString& absence, bool registerTaken, int absInit, const QDate& d, const QDate& workDate) {
  if (!absence.isEmpty()) return absence;
  if (absInit != 1) return d <= workDate ? QStringLiteral("1") : QString();
  return registerTaken ? QStringLiteral("1") : QString();
}

int CountCcMeetingDays(DbConnection& db, const QString& group) {
  return ScalarInt(db, QStringLiteral("SELECT COUNT(*) TotDay FROM ExAbs WHERE Class=?"), {group});
}

// Only L and W are excused here; K, which CountAbsentDays leaves out, counts as absent.
int CountCcAbsentDays(DbConnection& db, const QString& group, const QString& stuId) {
  return ScalarInt(db, QStringLiteral("SELECT COUNT(*) TotDay FROM ExAbsD WHERE Class=? AND StuID=? AND AbsType NOT IN ('L','W')"),
                   {group, stuId});
}

int CountStudentsInClass(DbConnection& db, const QString& table, const QString& cls) {
  return ScalarInt(db, QStringLiteral("SELECT COUNT(*) TotStu FROM %1 WHERE Class = ?").arg(CheckIdentifier(table)), {cls});
}

int CountStudentsInStandard(DbConnection& db, const QString& table, const QString& standard) {
  return ScalarInt(db, QStringLiteral("SELECT COUNT(*) TotStu FROM %1 WHERE Standard = ?").arg(CheckIdentifier(table)), {standard});
}

// The work date itself is allowed. When none is given the limit is the computer's date, not the
// session's as in AttendanceWorkDate.
void RequireEntryDate(const QDate& d, const QDate& workDate) {
  if (!d.isValid()) throw EQuorvelError(QStringLiteral("Invalid Date !"));
  const QDate work = workDate.isValid() ? workDate : QDate::currentDate();
  if (d > work) throw EQuorvelError(QStringLiteral("Forward Date Not Allowed !"));
}

// Both slashes would be read as folder separators: "2016/3" becomes "2016-3". The original code
// cannot be recovered from the result.
QString CodeToFileName(const QString& code) {
  QString s = code;
  s.replace(u'/', u'-');
  s.replace(u'\\', u'-');
  return s;
}

// Treats the digits of the code, wherever they stand, as one number and puts the new digits back
// in the same places: "A09-9" with step 1 reads 099, becomes 100 and gives "A10-0". An empty code
// shows a message and returns an empty text, which the caller must handle.
QString IncrementCode(const QString& code, int step) {
  if (code.isEmpty()) {
    MessageDlg(TMsgKind::Confirmation, QStringLiteral("No Value to Increase !"));
    return {};
  }
  QString digits;
  QList<qsizetype> positions;
  for (qsizetype i = 0; i < code.size(); ++i) {
    if (code[i] >= u'0' && code[i] <= u'9') {
      digits += code[i];
      positions << i;
    }
  }
  if (digits.isEmpty()) throw EConvertError(QStringLiteral("'%1' has no number to increase").arg(code));
  const qlonglong next = digits.toLongLong() + step;
  // Padding with zeros keeps one digit for each position noted above, which the loop that writes
  // them back depends on.
  const QString text = QString::number(next).rightJustified(digits.size(), u'0');
  // The code must keep its length: "A99" plus 1 would need three digits in two places, so it is
  // refused. A negative step that goes below zero is refused too.
  if (next < 0 || text.size() > digits.size())
    throw EQuorvelError(QStringLiteral("No more codes after %1 !").arg(code));
  QString out = code;
  for (qsizetype i = 0; i < positions.size(); ++i) out[positions[i]] = text[i];
  return out;
}

// One step of a search through several tables: the caller keeps counter and found across the calls
// and passes the number of steps as total. Columns and values pair up by position, joined with
// AND. With counter at 3 of 12 the progress shows 25 percent.
void CheckWhereUsed(DbConnection& db, const QString& table, const QStringList& columns, const QVariantList& values,
                    const QString& caption, TProgressDlg* progress, int total, int& counter, QStringList& found) {
  ++counter;
  if (progress) progress->SetStatus(QStringLiteral("Table Name: ") + table, total > 0 ? int(counter * 100.0 / total) : 0);
  QStringList conds;
  for (const QString& c : columns) conds << CheckIdentifier(c) + QStringLiteral("=?");
  const QString sql = QStringLiteral("SELECT COUNT(*) AS CNT FROM %1 WHERE %2").arg(CheckIdentifier(table), conds.join(QStringLiteral(" AND ")));
  try {
    if (ScalarInt(db, sql, values) > 0) found << QStringLiteral("Found In ") + caption;
  } catch (const EDatabaseError& e) {
    // A value too long for the column cannot be stored there, so the table counts as not using it
    // and the search goes on.
    if (!IsTruncation(e)) throw;
  }
}

// Returns the field of the first matching row. No row, a NULL and a value too long for its column
// all give an empty text, so the caller cannot tell them apart. Without where columns the whole
// table is searched.
QString LookupText(DbConnection& db, const QString& table, const QString& field, const QStringList& whereColumns,
                   const QVariantList& whereValues) {
  QStringList conds;
  for (const QString& c : whereColumns) conds << CheckIdentifier(c) + QStringLiteral("=?");
  QString sql = QStringLiteral("SELECT %1 FROM %2").arg(CheckIdentifier(field), CheckIdentifier(table));
  if (!conds.isEmpty()) sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
  try {
    const QVariant v = db.Scalar(sql, whereValues);
    return v.isNull() ? QString() : v.toString();
  } catch (const EDatabaseError& e) {
    if (!IsTruncation(e)) throw;
    return {};
  }
}

double RoundUpDecimals(double x, int decimals) {
  const double s = std::pow(10.0, decimals);
  const double y = x * s;
  double whole = std::trunc(y);
  // The tolerance absorbs floating-point noise: 1.1 to 2 decimals is computed as slightly more
  // than 110 and must stay 1.1, not become 1.11. A real remainder goes up, so 1.231 becomes 1.24.
  // Negative values are just cut, which also moves them up: -1.239 becomes -1.23.
  if (x > 0 && y - whole > 0.000001) whole += 1;
  return whole / s;
}

QStringList ConnectedUserCodes(const QString& lockFolder, const QString& exclude) {
  // A program that ended without logging out leaves its file behind, unlocked: only files whose
  // lock is held by a running program count.
  QStringList codes;
  if (lockFolder.isEmpty() || !QDir(lockFolder).exists()) return codes;
  QString exclusions = QStringLiteral("LockAll.$$$");
  if (!exclude.isEmpty()) exclusions += u';' + exclude;
  TDirectory dir(lockFolder, QStringLiteral("*.$$$;(") + exclusions + u')', TDirectory::Archive);
  for (int i = 0; i < dir.Count(); ++i) {
    const QString name = dir.Info(i).Name;
    const QByteArray path = QFile::encodeName(QDir(lockFolder).filePath(name));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened, for instance because it was removed since the listing, is not
    // counted as a user.
    if (fd < 0) continue;
    // The lock is only tried: failure means another program holds it exclusively. A shared request
    // lets two programs check at the same time without taking each other for a user, and LOCK_NB
    // avoids waiting until the holder logs out. A lock obtained here is released by the close
    // below. Cutting four characters removes ".$$$" from the name.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) codes << name.chopped(4);
    ::close(fd);
  }
  return codes;
}

int CountConnectedUsers(const QString& lockFolder, const QString& exclude) {
  return int(ConnectedUserCodes(lockFolder, exclude).size());
}

// Without a session the folder is empty and the count is 0.
int CountConnectedUsers() { return CountConnectedUsers(SysMem ? SysMem->LockFolder : QString()); }

bool IsQuickAttendanceMode() { return HasSwitchA(); }

// Skips leading delimiters, takes the text up to the next one and leaves pos behind it. For "a,,b"
// from pos 1 the token is "a" and pos 3; the next call skips the second comma, gives "b" and sets
// pos to 5, past the end. An empty token means nothing but delimiters was left. pos must start at
// 1 or higher.
void NextToken(const QString& text, QChar delim, int& pos, QString& token) {
  // pos is 1-based.
  while (pos <= text.size() && text[pos - 1] == delim) ++pos;
  if (pos > text.size()) {
    token.clear();
    return;
  }
  const qsizetype end = text.indexOf(delim, pos - 1);
  if (end < 0) {
    token = text.mid(pos - 1);
    pos = int(text.size()) + 1;
  } else {
    token = text.mid(pos - 1, end - (pos - 1));
    // end is 0-based: one is added to make it 1-based and one more to step over the delimiter.
    pos = int(end) + 2;
  }
}

// Appends to the list without clearing it, so a caller who wants only these pieces passes an empty
// one. Delimiters in a row between two pieces count as one: "a,,b" gives "a" and "b".
void SplitToList(const QString& text, QChar delim, QStringList& list) {
  int pos = 1;
  QString token;
  while (pos <= text.size()) {
    NextToken(text, delim, pos, token);
    list << token;
  }
}
