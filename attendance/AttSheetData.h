#pragma once
// The monthly attendance sheet of one class, built without a window, and the counts the
// attendance sheets and the monthly analyses share.
//
// - The month tally of a class: student-days expected (on roll on a school day), present and
//   absent over the days of one month. A month in which nobody registered, was transferred in or
//   left is counted with one count query over the stored absences; any other month day by day.
// - MonthIndex: the position of a month in the school year that starts in STDATE1's month (1 for
//   that month, 0 and below before it).
// - TAttSheetData: the sheet's three work tables: Master() one line per student with the mark of
//   every day ("D1" to "D31"), his absences of the month, of the year before it and in total,
//   blank lines up to the line count and the descriptions of the holidays written down their day
//   column; Footer() the daily absent, present and expected totals; Summary() the averages, the
//   percentage, the students who came and left, the roll by sex and the school days.
//
// A student is named by his OldCode when it is not empty (the copy a transfer leaves in the old
// class), else by his Code. A mark counts as an absence unless it is "1", "L", "W", "K" or empty;
// a day with no mark (no register while registers must exist, a day after the work date) counts
// as present. Every value reaches SQL as a bound parameter.
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DbConnection;
class MemDataset;
class TdmMain;
class TSchoolCalendar;

struct TAttTally {
  int Expected = 0, Present = 0, Absent = 0;
  TAttTally& operator+=(const TAttTally& o) {
    Expected += o.Expected;
    Present += o.Present;
    Absent += o.Absent;
    return *this;
  }
  bool operator==(const TAttTally&) const = default;
};

// True for a mark that counts as an absence on the sheets.
bool IsAbsentMark(const QString& mark);

// A student of a class list: who he is named as and the dates that put him on the roll.
struct TAttRollStudent {
  QString Code, OldCode;
  QDate RegDate, QuitDate, TransferDate;
  QString Id() const { return OldCode.trimmed().isEmpty() ? Code : OldCode; }
  // Registered by d, not left by d, transferred in by d.
  bool OnRoll(const QDate& d) const {
    return RegDate.isValid() && RegDate <= d && (!QuitDate.isValid() || QuitDate > d) &&
           (!TransferDate.isValid() || TransferDate <= d);
  }
};

// The stored absences of a span of days by student ID and day, whatever class recorded them (a
// pupil moved in mid-month keeps the absences his old class recorded): the first type stored of
// each. Read over the span's dates: for every student in one statement (a whole school's month
// for the summary of every class), or for the students of a roll by the IDs they are listed under
// (a transfer copy by his first ID), filtered by the engine.
class TAbsenceBook {
 public:
  static TAbsenceBook Read(DbConnection& db, const QDate& from, const QDate& to);
  static TAbsenceBook Read(DbConnection& db, const QDate& from, const QDate& to, const std::vector<TAttRollStudent>& roll);
  // The type stored for the student on the day; empty when none.
  QString Mark(const QString& id, const QDate& day) const;

 private:
  // The rows of a statement (ID, day, type).
  void Take(DbConnection& db, const QString& sql, const QVariantList& params);
  QHash<QString, QHash<QDate, QString>> marks_;
};

// The students of a class who may be on its roll between two dates: registered by `last`,
// transferred in by `last`, and not left before `quitAfter` (QDate >= quitAfter, or > it when
// `quitStrictlyAfter`), in seat order.
std::vector<TAttRollStudent> AttendanceRoll(DbConnection& db, const QString& cls, const QDate& quitAfter,
                                            bool quitStrictlyAfter, const QDate& last);

// Walks the days from..to, up to the work date `workDate`, that are school days of the class's
// standard (TSchoolCalendar::IsSchoolDay: no holiday, no day of the semester break or outside
// the school year); for every student on roll that day calls visit(index into roll, day, mark of that
// day) and counts him into the tally, unless the mark is empty (a day without the register it
// needs is no attended day). The marks are those GetAttendanceMark gives on `workDate`, read for
// the whole walk at once.
using TAttMarkVisitor = std::function<void(int student, const QDate& day, const QString& mark)>;
TAttTally WalkAttendanceDays(DbConnection& db, const QString& cls, const QDate& from, const QDate& to,
                             const std::vector<TAttRollStudent>& roll, const QDate& workDate,
                             const TAttMarkVisitor& visit = {});
// The same with the school year and holidays already read. The roll must be of class `cls`.
TAttTally WalkAttendanceDays(DbConnection& db, const TSchoolCalendar& calendar, const QString& cls, const QDate& from,
                             const QDate& to, const std::vector<TAttRollStudent>& roll, const QDate& workDate,
                             const TAttMarkVisitor& visit = {});
// The same with the absences already read (a book covering from..to and the roll's students).
TAttTally WalkAttendanceDays(DbConnection& db, const TSchoolCalendar& calendar, const QString& cls, const QDate& from,
                             const QDate& to, const std::vector<TAttRollStudent>& roll, const QDate& workDate,
                             const TAbsenceBook& absences, const TAttMarkVisitor& visit = {});

// The month tally of class `cls` over start..end (days of one month); a walked month counts only
// its days within the school year, as the count query's school days do, and the count leaves out
// the absences stored on days that are no school days (holidays, the semester break, days outside
// the school year).
TAttTally MonthAttendanceTally(DbConnection& db, const QString& cls, const QDate& start, const QDate& end,
                               const QDate& workDate);
TAttTally MonthAttendanceTally(DbConnection& db, const TSchoolCalendar& calendar, const QString& cls, const QDate& start,
                               const QDate& end, const QDate& workDate);

// The month tallies of the classes fromClass..toClass over months within from..to, from reads made
// once (not one per class and month): the classes' students, and the counted absences of each
// class and day on school days. A month walked day by day reads the absences of its roll (one
// class) or of every pupil over from..to once (several classes), and with SYSCONFIG.ABSINIT 1 the
// registers of from..to. Month() answers as MonthAttendanceTally.
class TAttTallyBook {
 public:
  TAttTallyBook(DbConnection& db, const TSchoolCalendar& calendar, const QString& fromClass, const QString& toClass,
                const QDate& from, const QDate& to);
  ~TAttTallyBook();
  TAttTally Month(const QString& cls, const QDate& start, const QDate& end, const QDate& workDate);

 private:
  DbConnection& db_;
  const TSchoolCalendar& calendar_;
  QDate from_, to_;
  bool oneClass_;
  QHash<QString, std::vector<TAttRollStudent>> students_;  // per class, in seat order
  QHash<QString, QHash<QDate, int>> absences_;             // counted absences per class and day
  std::optional<TAbsenceBook> marks_;
  std::optional<QHash<QString, QSet<QDate>>> registers_;
};

int MonthIndex(int month, int year, const QDate& stDate1);

// "Jadual Kedatangan Murid Bagi Bulan " + the month's name + ", Tahun " + the year.
QString AttSheetTitle(int month, int year);

// The summary block of one class and month.
struct TAttSummary {
  double AvrAttd = 0, PctAttd = 0, AvrStud = 0, PrevTotStu = 0;
  int TotInStu = 0, TotOutStu = 0, CurrTotStuL = 0, CurrTotStuP = 0, CurrTotStu = 0;
  int SchDays = 0, SchDaysB = 0, TotSchDays = 0;

  // The averages and the percentage of the month's tally over its school days (0 where the
  // divisor is 0), and the school days.
  static TAttSummary FromTally(const TAttTally& month, int schDays, int schDaysB);
  // The head counts of class `cls` for the month start..end.
  void CountStudents(DbConnection& db, const QString& cls, const QDate& start, const QDate& end);
};

// The summary work table's fields (the sheet's and the summary report's, after the caller's own
// key field) and one row of it with its key.
void DefineAttSummaryFields(MemDataset& t);
void AppendAttSummary(MemDataset& t, const TAttSummary& s, const QString& keyField, const QVariant& key);

struct TAttSheetCriteria {
  QString Class;
  int Month = 1, Year = 2000;
  int TotalLines = 55;  // the sheet is filled with blank lines up to this many
};

class TAttSheetData {
 public:
  explicit TAttSheetData(TdmMain& main);
  ~TAttSheetData();

  // Empties the work tables and builds the sheet of the criteria; Master() stays empty when no
  // student of the class is on its list in the month.
  void Build(const TAttSheetCriteria& c);

  MemDataset* Master() const { return master_.get(); }
  MemDataset* Footer() const { return footer_.get(); }
  MemDataset* Summary() const { return summary_.get(); }

  // What the last build counted: the printed month and the earlier months of the school year.
  TAttTally MonthTally() const { return month_; }
  TAttTally PrevTally() const { return prev_; }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_, footer_, summary_;
  TAttTally month_, prev_;
};
