/*
 * Computes attendance figures directly from the database: ClassSheet for one class and month,
 * SchoolSummary for the classes of a month, YearTallies for a range of classes over a year.
 * Queries go through Statements, and Calendar says which days count. Walk goes through a period
 * day by day and pupil by pupil; MonthTally and YearTallies multiply instead when nobody moved,
 * the month has ended by the work date and absInit is not 1. Calendar's Load must run before any
 * count, and a Statements object must outlive the query references it hands out.
 */
#pragma once
// The plain code of the attendance sheets: what TAttSheetData and TAttSheetSumData read and
// count, written straight: QSqlQuery statements prepared once in one read-only transaction, the
// figures into plain arrays.
#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "attendance/AttSheetData.h"
#include "platform/db/Connection.h"
#include "platform/db/KeptQuery.h"

namespace bench::plain {

// Statements prepared once per transaction.
class Statements {
 public:
  explicit Statements(DbConnection& db) : db_(db) {}
  // Prepares a text once and reuses it for later calls with new values. The map keeps its nodes in
  // place, so a returned reference stays valid while other statements are added. Running the same
  // text again, however, replaces the result an earlier reference was reading.
  QSqlQuery& Run(const QString& sql, const QVariantList& params) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
      QSqlQuery q(db_.Database());
      // Set before prepare, as Qt asks; the rows can then be read once, from first to last.
      q.setForwardOnly(true);
      if (!q.prepare(sql)) db_.Fail(q.lastError(), sql);
      it = cache_.emplace(sql, std::move(q)).first;
    }
    QSqlQuery& q = it->second;
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
    if (!q.exec()) db_.Fail(q.lastError(), sql);
    return q;
  }
  int Count(const QString& sql, const QVariantList& params) {
    QSqlQuery& q = Run(sql, params);
    const int n = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return n;
  }

 private:
  DbConnection& db_;
  std::map<QString, QSqlQuery> cache_;
};

// A date column may arrive as a date with a time. A null becomes an invalid QDate, which the code
// below reads as not set.
inline QDate DateOf(const QVariant& v) {
  return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

struct Calendar {
  QDate st1, en2, en1, st2;
  int absInit = 0;
  QHash<QString, QSet<QDate>> holidays;
  void Load(Statements& s) {
    QSqlQuery& y = s.Run(QStringLiteral("SELECT StDate1, EnDate2, AbsInit, EnDate1, StDate2 FROM SysConfig"), {});
    // Without a row the dates stay invalid, and SchoolDays then has neither year limits nor a
    // break to apply.
    if (y.next()) {
      st1 = DateOf(y.value(0));
      en2 = DateOf(y.value(1));
      absInit = y.value(2).toInt();
      en1 = DateOf(y.value(3));
      st2 = DateOf(y.value(4));
    }
    y.finish();
    QSqlQuery& h = s.Run(QStringLiteral("SELECT Standard, HDate FROM Holiday"), {});
    while (h.next()) holidays[h.value(0).toString()].insert(DateOf(h.value(1)));
  }
  // Up to the work date: the days after it have not been attended. The semester break holds none.
  int SchoolDays(const QString& standard, QDate from, QDate to, const QDate& work) const {
    // An invalid st1 sorts before real dates, so max keeps from. An invalid en2 would win the min
    // in the same way and leave nothing to count, hence the check.
    from = std::max(st1, from);
    if (en2.isValid()) to = std::min(en2, to);
    to = std::min(to, work);
    int n = 0;
    const QSet<QDate>& off = holidays[standard];
    const bool gap = en1.isValid() && st2.isValid();
    // Weekends count unless the Holiday table lists them. The break's border days do not belong to
    // the break: with en1 on 10 March and st2 on 20 March, the 11th to the 19th are left out, nine
    // days.
    for (QDate d = from; d <= to; d = d.addDays(1))
      if (!off.contains(d) && !(gap && d > en1 && d < st2)) ++n;
    return n;
  }
  bool InBreak(const QDate& d) const { return en1.isValid() && st2.isValid() && d > en1 && d < st2; }
  // A day the school days count: in the school year, not in the break, no holiday.
  bool IsSchoolDay(const QString& standard, const QDate& d) const {
    return !(st1.isValid() && d < st1) && !(en2.isValid() && d > en2) && !InBreak(d) && !holidays[standard].contains(d);
  }
};

struct Student {
  QString id;
  QDate reg, quit, transfer;
  // On roll from the registration day to the day before the quit date, and not before a transfer
  // date. Registered on 5 March and quit on 20 March gives the 5th to the 19th.
  bool OnRoll(const QDate& d) const {
    return reg.isValid() && reg <= d && (!quit.isValid() || quit > d) && (!transfer.isValid() || transfer <= d);
  }
};

struct Tally {
  int expected = 0, present = 0, absent = 0;
};

// An empty mark, 1, L, W and K are no absences, so Walk counts a day marked L as present.
inline bool Absent(const QString& mark) {
  return !mark.isEmpty() && mark != u"1" && mark != u"L" && mark != u"W" && mark != u"K";
}

// Each student's absence marks by day.
using Absences = QHash<QString, QHash<QDate, QString>>;

// If a student has two rows for the same day, the one read later replaces the earlier.
inline void ReadAbsences(QSqlQuery& a, Absences& absences) {
  while (a.next()) absences[a.value(0).toString()].insert(DateOf(a.value(1)), a.value(2).toString());
}

// Every student's absences from one day to another, read at once.
inline Absences SpanAbsences(Statements& s, const QDate& from, const QDate& to) {
  Absences absences;
  ReadAbsences(s.Run(QStringLiteral("SELECT StuID, AbsDate, AbsType FROM AbsentD WHERE AbsDate >= ? AND AbsDate <= ?"),
                     {from, to}),
               absences);
  return absences;
}

// The day walk of one class: its registers read and every student on roll counted, with the
// absences given (read beforehand for every class) or, without them, those the class recorded (by
// its register key).
inline Tally Walk(Statements& s, const Calendar& cal, const QString& cls, const QDate& from, const QDate& to,
                  const std::vector<Student>& roll, const QDate& work, std::array<std::array<QString, 32>, 100>* marks,
                  std::array<int, 32>* absentByDay, const Absences* read = nullptr) {
  // When marks or absentByDay is given, the period has to lie within one month, as both are
  // indexed by the day of the month, 1 to 31; slot 0 stays unused.
  Tally t;
  QSet<QDate> registers;
  QSqlQuery& r = s.Run(QStringLiteral("SELECT AbsDate FROM Absent WHERE Class = ? AND AbsDate >= ? AND AbsDate <= ?"),
                       {cls, from, to});
  while (r.next()) registers.insert(DateOf(r.value(0)));
  Absences own;
  if (!read)
    ReadAbsences(s.Run(QStringLiteral("SELECT StuID, AbsDate, AbsType FROM AbsentD WHERE Class = ? AND AbsDate >= ? "
                                      "AND AbsDate <= ?"),
                       {cls, from, to}),
                 own);
  const Absences& absences = read ? *read : own;
  // The standard is the first character of the class code: class 3B has the holidays of standard
  // 3.
  const QSet<QDate>& off = cal.holidays[cls.left(1)];
  for (QDate d = from; d <= std::min(to, work); d = d.addDays(1)) {
    if (off.contains(d) || cal.InBreak(d)) continue;
    for (size_t i = 0; i < roll.size(); ++i) {
      if (!roll[i].OnRoll(d)) continue;
      QString mark = absences.value(roll[i].id).value(d);
      // A pupil without a recorded mark counts as present. With absInit at 1 this holds only on
      // days for which the class has a register; on other days the mark stays empty and the pupil
      // is not counted. A recorded mark counts with or without a register.
      if (mark.isEmpty()) mark = cal.absInit != 1 ? (d <= work ? QStringLiteral("1") : QString())
                                                  : (registers.contains(d) ? QStringLiteral("1") : QString());
      // Pupils after the hundredth are counted but not stored, as the grid has 100 rows.
      if (marks && i < marks->size()) (*marks)[i][size_t(d.day())] = mark;
      if (mark.isEmpty()) continue;
      ++t.expected;
      if (Absent(mark)) {
        ++t.absent;
        if (absentByDay) ++(*absentByDay)[size_t(d.day())];
      } else {
        ++t.present;
      }
    }
  }
  return t;
}

// strict decides about a pupil whose quit date is the start day. With it he is left out; without
// it he is in the list, but OnRoll keeps him from being counted. For a start and quit date of 1
// March the tally is therefore the same either way.
inline std::vector<Student> Roll(Statements& s, const QString& cls, const QDate& start, bool strict, const QDate& end) {
  std::vector<Student> roll;
  QSqlQuery& q = s.Run(QStringLiteral("SELECT Code, OldCode, RegDate, QDate, TDate FROM Student WHERE Class = ? AND RegDate <= ? "
                                      "AND (QDate IS NULL OR QDate %1 ?) AND (TDate IS NULL OR TDate <= ?) ORDER BY SeqNo")
                           .arg(strict ? QStringLiteral(">") : QStringLiteral(">=")),
                       {cls, end, start, end});
  while (q.next()) {
    // The old code, when not blank, becomes the id, and Walk looks up the absences under that id.
    const QString old = q.value(1).toString();
    roll.push_back({old.trimmed().isEmpty() ? q.value(0).toString() : old, DateOf(q.value(2)), DateOf(q.value(3)),
                    DateOf(q.value(4))});
  }
  return roll;
}

// One class's month: without movements and wholly attended, from three counts; otherwise its
// days walked.
inline Tally MonthTally(Statements& s, const Calendar& cal, const QString& cls, const QDate& from, const QDate& to,
                        const QDate& work) {
  const int days = std::max(0, cal.SchoolDays(cls.left(1), from, to, work));
  // A quit date on the first day is no movement: such a pupil is on roll on no day of the month,
  // and the head count below leaves him out too.
  const int moves = s.Count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE ((RegDate >= ? AND RegDate <= ?) "
                                           "OR (TDate >= ? AND TDate <= ?) OR (QDate > ? AND QDate <= ?)) AND Class = ?"),
                            {from, to, from, to, from, to, cls});
  // Under these conditions each pupil is expected on each school day and an unmarked day means
  // present, so the days need no walk.
  if (moves < 1 && to <= work && cal.absInit != 1) {
    const int n = s.Count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Class = ? AND RegDate <= ? "
                                         "AND (QDate IS NULL OR QDate > ?) AND (TDate IS NULL OR TDate <= ?)"),
                          {cls, to, from, to});
    // The absences of school days only.
    int a = 0;
    QSqlQuery& q = s.Run(QStringLiteral("SELECT a.AbsDate, COUNT(*) FROM AbsentD a, Student s WHERE a.StuID = s.Code AND "
                                        "a.Class = ? AND a.AbsType NOT IN ('L','W','K') AND a.AbsDate >= ? AND a.AbsDate <= ? "
                                        "GROUP BY a.AbsDate"),
                         {cls, from, to});
    while (q.next())
      if (cal.IsSchoolDay(cls.left(1), DateOf(q.value(0)))) a += q.value(1).toInt();
    // 30 pupils, 20 school days and 12 absences give 600 expected, 588 present and 12 absent.
    return {n * days, n * days - a, a};
  }
  // The month is clipped to the school year here, because Walk itself leaves out only holidays and
  // the break.
  return Walk(s, cal, cls, std::max(cal.st1, from), std::min(cal.en2, to), Roll(s, cls, from, true, to), work, nullptr, nullptr);
}

// The month tallies of every class of a range over a year, from reads made once: the students,
// the counted absences per class and day, and (for the months walked) every pupil's absences.
inline std::vector<Tally> YearTallies(Statements& s, const Calendar& cal, const QString& fromClass, const QString& toClass,
                                      int year, const QDate& work) {
  const QDate first(year, 1, 1), last(year, 12, 31);
  // The sorted map fixes the order of the result: twelve tallies per class, January first, and
  // only classes with students. Index 14, counted from 0, is March of the second class.
  std::map<QString, std::vector<Student>> students;
  QSqlQuery& q = s.Run(QStringLiteral("SELECT Class, Code, OldCode, RegDate, QDate, TDate FROM Student WHERE Class >= ? "
                                      "AND Class <= ? ORDER BY Class, SeqNo"),
                       {fromClass, toClass});
  while (q.next()) {
    const QString old = q.value(2).toString();
    students[q.value(0).toString()].push_back({old.trimmed().isEmpty() ? q.value(1).toString() : old, DateOf(q.value(3)),
                                               DateOf(q.value(4)), DateOf(q.value(5))});
  }
  QHash<QString, QHash<QDate, int>> perDay;
  QSqlQuery& a = s.Run(QStringLiteral("SELECT a.Class, a.AbsDate, COUNT(*) FROM AbsentD a JOIN Student s ON a.StuID = s.Code "
                                      "WHERE a.Class >= ? AND a.Class <= ? AND a.AbsDate >= ? AND a.AbsDate <= ? "
                                      "AND a.AbsType NOT IN ('L','W','K') GROUP BY a.Class, a.AbsDate"),
                       {fromClass, toClass, first, last});
  while (a.next()) {
    const QString cls = a.value(0).toString();
    const QDate d = DateOf(a.value(1));
    if (cal.IsSchoolDay(cls.left(1), d)) perDay[cls][d] += a.value(2).toInt();
  }
  // Filled at the first month that has to be walked and then kept, so a run made up of shortcut
  // months does without this read.
  std::optional<Absences> all;
  std::vector<Tally> out;
  auto in = [](const QDate& d, const QDate& f, const QDate& t) { return d.isValid() && d >= f && d <= t; };
  for (const auto& [cls, pupils] : students)
    for (int month = 1; month <= 12; ++month) {
      const QDate from(year, month, 1), to = from.addMonths(1).addDays(-1);
      const int days = std::max(0, cal.SchoolDays(cls.left(1), from, to, work));
      int moves = 0;
      std::vector<Student> roll;
      for (const Student& p : pupils) {
        if (in(p.reg, from, to) || in(p.transfer, from, to) || (p.quit.isValid() && p.quit > from && p.quit <= to)) ++moves;
        // The same test as Roll's query with strict set, made on rows already read.
        if (p.reg.isValid() && p.reg <= to && (!p.quit.isValid() || p.quit > from) && (!p.transfer.isValid() || p.transfer <= to))
          roll.push_back(p);
      }
      if (moves < 1 && to <= work && cal.absInit != 1) {
        int absent = 0;
        const QHash<QDate, int>& byDay = perDay[cls];
        for (auto it = byDay.cbegin(); it != byDay.cend(); ++it)
          if (it.key() >= from && it.key() <= to) absent += it.value();
        const int n = int(roll.size());
        out.push_back({n * days, n * days - absent, absent});
        continue;
      }
      if (!all) all = SpanAbsences(s, first, last);
      out.push_back(Walk(s, cal, cls, std::max(cal.st1, from), std::min(cal.en2, to), roll, work, nullptr, nullptr, &*all));
    }
  return out;
}

struct HeadCounts {
  // In the order of the sums in Counts: on roll before the period, entered in it and still there
  // at its end, quit in it, then those with Sex M, those with Sex F and all on roll at its end.
  int values[6] = {};
};

inline HeadCounts Counts(Statements& s, const QString& cls, const QDate& start, const QDate& end) {
  HeadCounts h;
  // The values follow the question marks one by one: three for the first sum, five for the second,
  // two for the third, three for each of the last three and then the class, 20 in all. A changed
  // condition needs this list changed too.
  QSqlQuery& q = s.Run(
      QStringLiteral(
          "SELECT SUM(CASE WHEN RegDate < ? AND (TDate IS NULL OR TDate < ?) AND (QDate IS NULL OR QDate >= ?) THEN 1 ELSE 0 END), "
          "SUM(CASE WHEN ((RegDate >= ? AND RegDate <= ?) OR (TDate >= ? AND TDate <= ?)) AND (QDate IS NULL OR QDate > ?) "
          "THEN 1 ELSE 0 END), SUM(CASE WHEN QDate >= ? AND QDate <= ? THEN 1 ELSE 0 END), "
          "SUM(CASE WHEN RegDate <= ? AND (QDate IS NULL OR QDate > ?) AND (TDate IS NULL OR TDate <= ?) AND Sex = 'M' "
          "THEN 1 ELSE 0 END), "
          "SUM(CASE WHEN RegDate <= ? AND (QDate IS NULL OR QDate > ?) AND (TDate IS NULL OR TDate <= ?) AND Sex = 'F' "
          "THEN 1 ELSE 0 END), "
          "SUM(CASE WHEN RegDate <= ? AND (QDate IS NULL OR QDate > ?) AND (TDate IS NULL OR TDate <= ?) THEN 1 ELSE 0 END) "
          "FROM Student WHERE Class = ?"),
      {start, start, start, start, end, start, end, end, start, end, end, end, end, end, end, end, end, end, end, cls});
  // For a class without students the sums are null, and toInt turns them into 0.
  if (q.next())
    for (int i = 0; i < 6; ++i) h.values[i] = q.value(i).toInt();
  q.finish();
  return h;
}

// One class's sheet for the month (the path: TAttSheetData::Build).
inline int ClassSheet(DbConnection& db, const QString& cls, int month, int year, const QDate& work) {
  // Declared before the statements, so that these are destroyed first and the transaction ends
  // last.
  ReadTransaction trx(db);
  Statements s(db);
  Calendar cal;
  cal.Load(s);
  const QDate start(year, month, 1), end = start.addMonths(1).addDays(-1);
  std::vector<Student> roll;
  std::vector<QStringList> lines;
  QSqlQuery& q = s.Run(QStringLiteral("SELECT Code, Name, CName, Class, SeqNo, Sex, RegDate, QDate, OldCode, TDate, IcNo, BCert, "
                                      "RegNo FROM Student WHERE RegDate <= ? AND Class = ? AND (QDate IS NULL OR QDate >= ?) "
                                      "AND (TDate IS NULL OR TDate <= ?) ORDER BY Class, SeqNo"),
                       {end, cls, start, end});
  while (q.next()) {
    const QString old = q.value(8).toString();
    roll.push_back({old.trimmed().isEmpty() ? q.value(0).toString() : old, DateOf(q.value(6)), DateOf(q.value(7)),
                    DateOf(q.value(9))});
    lines.push_back({q.value(1).toString(), q.value(2).toString(), q.value(10).toString(), q.value(11).toString(),
                     q.value(12).toString()});
  }
  QSqlQuery& k = s.Run(QStringLiteral("SELECT CDesc, FormTch FROM Class WHERE Code = ?"), {cls});
  QString tch;
  if (k.next()) tch = k.value(1).toString();
  k.finish();
  QSqlQuery& t = s.Run(QStringLiteral("SELECT Name, CName FROM Teacher WHERE Code = ? AND QDate IS NULL"), {tch});
  t.finish();
  QHash<QString, std::pair<int, int>> absences;
  // Two sums per student: the absences from 1 January up to the month, and those within it. For a
  // March sheet, January and February go into the first.
  QSqlQuery& c = s.Run(QStringLiteral("SELECT StuID, SUM(CASE WHEN AbsDate < ? THEN 1 ELSE 0 END), "
                                      "SUM(CASE WHEN AbsDate >= ? THEN 1 ELSE 0 END) FROM AbsentD WHERE Class = ? "
                                      "AND AbsType NOT IN ('L','W','K') AND AbsDate BETWEEN ? AND ? GROUP BY StuID"),
                       {start, start, cls, QDate(year, 1, 1), end});
  while (c.next()) absences.insert(c.value(0).toString(), {c.value(1).toInt(), c.value(2).toInt()});
  // The earlier months.
  Tally prev;
  const QDate first(cal.st1.year(), cal.st1.month(), 1);
  // Runs from the month of st1 to the one before the sheet: with st1 on 8 January, an April sheet
  // adds January, February and March.
  for (QDate from = first; from < start; from = from.addMonths(1)) {
    const Tally m = MonthTally(s, cal, cls, from, from.addMonths(1).addDays(-1), work);
    prev.expected += m.expected;
    prev.absent += m.absent;
    prev.present += m.present;
  }
  std::array<std::array<QString, 32>, 100> marks;
  std::array<int, 32> absentByDay{};
  const Tally printed = Walk(s, cal, cls, start, end, roll, work, &marks, &absentByDay);
  QSqlQuery& h = s.Run(QStringLiteral("SELECT HDate, DateDesc FROM Holiday WHERE Standard = ? AND HDate >= ? AND HDate <= ? "
                                      "ORDER BY HDate"),
                       {cls.left(1), start, end});
  while (h.next()) (void)h.value(1).toString();
  const HeadCounts counts = Counts(s, cls, start, end);
  // Adds parts of the result into a single number, which is no figure of the sheet itself.
  return printed.expected + prev.expected + counts.values[5] + int(lines.size()) + int(absences.size());
}

// The summary line of every class for the month (the path: TAttSheetSumData::Build).
inline int SchoolSummary(DbConnection& db, int month, int year, const QDate& work) {
  ReadTransaction trx(db);
  Statements s(db);
  Calendar cal;
  cal.Load(s);
  const QDate start(year, month, 1), end = start.addMonths(1).addDays(-1);
  QStringList classes;
  QSqlQuery& q = s.Run(QStringLiteral("SELECT Class FROM Student WHERE Class >= ? AND Class <= ? GROUP BY Class"),
                       {QStringLiteral("1A"), QStringLiteral("6Z")});
  while (q.next()) classes << q.value(0).toString();
  // The month's absences of every student at once.
  const Absences absences = SpanAbsences(s, start, end);
  int total = 0;
  for (const QString& cls : classes) {
    const int days = cal.SchoolDays(cls.left(1), start, end, work);
    // For the month in which the school year begins, the last day asked for lies before st1 and
    // the count is 0.
    const int before = cal.SchoolDays(cls.left(1), cal.st1, start.addDays(-1), work);
    const Tally t = Walk(s, cal, cls, start, end, Roll(s, cls, start, false, end), work, nullptr, nullptr, &absences);
    const HeadCounts counts = Counts(s, cls, start, end);
    total += t.present + days + before + counts.values[5];
  }
  return total;
}

}  // namespace bench::plain
