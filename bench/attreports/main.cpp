// bench_attreports <students> [folder]
//
// The attendance reports a clerk runs for the whole school on a generated school of <students>
// students (bench/SchoolGen.h), each against the plain code of the same reads and counts, in
// alternate rounds:
//   student-absent-analysis      Student Absent Analysis, every class, the first semester
//   monthly-attendance-by-class  Monthly Attendance By Class, every class, the whole year
//   attendance-check-list-monthly  Attendance Check List - Monthly, every open class, March
//   monthly-absent-analysis      Monthly Absent Analysis, March, the six standards
//   monthly-race-analysis        Monthly Race Analysis of class 3C, the year, attendance checked
//   daily-attendance-analysis    Daily Attendance Analysis, every open class, 10 March
// Prints a RESULT line for each. Given a folder, the school is created there and left.

#include <QHash>
#include <QSet>

#include "attendance/AttAbsAnData.h"
#include "attendance/AttChkData.h"
#include "attendance/AttMthData.h"
#include "attendance/StuAbsAnData.h"
#include "bench/AttendancePlain.h"
#include "bench/SchoolGen.h"
#include "platform/data/Dataset.h"

namespace {

// Student Absent Analysis written straight: the students of the range, every register line of the
// span in one read, the calendar once; each student's school days less his absences in his own
// span, and his lines of each kind in the whole span, lines of days no school days left out.
int PlainAbsentAnalysis(DbConnection& db, const QDate& from, const QDate& to, const QDate& work) {
  ReadTransaction trx(db);
  bench::plain::Statements s(db);
  bench::plain::Calendar cal;
  cal.Load(s);
  QHash<QString, std::vector<std::pair<QDate, QChar>>> lines;
  QSqlQuery& a = s.Run(QStringLiteral("SELECT a.StuID, a.AbsDate, a.AbsType FROM AbsentD a WHERE a.AbsDate >= ? AND a.AbsDate <= ?"),
                       {QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59))});
  while (a.next()) {
    const QString t = a.value(2).toString();
    lines[a.value(0).toString()].push_back({bench::plain::DateOf(a.value(1)), t.isEmpty() ? QChar() : t.at(0)});
  }
  int total = 0;
  QSqlQuery& q = s.Run(QStringLiteral("SELECT Code, Class, RegDate, QDate FROM Student WHERE Class >= ? AND Class <= ? "
                                      "AND (QDate IS NULL OR QDate > ?) AND RegDate <= ? ORDER BY Class, SeqNo"),
                       {QStringLiteral("1A"), QStringLiteral("6Z"), from, to});
  while (q.next()) {
    const QDate reg = bench::plain::DateOf(q.value(2)), quit = bench::plain::DateOf(q.value(3));
    const QDate f = reg.isValid() ? std::max(from, reg) : from, t = quit.isValid() ? std::min(to, quit) : to;
    int absent = 0, counted[8] = {};
    const QString standard = q.value(1).toString().left(1);
    for (const auto& [d, m] : lines.value(q.value(0).toString())) {
      if (!cal.IsSchoolDay(standard, d)) continue;  // a line of a day no school day counts nowhere
      if (d >= f && d <= t && !m.isNull() && m != u'L' && m != u'P' && m != u'W' && m != u'K') ++absent;
      ++counted[m.unicode() % 8];
    }
    total += cal.SchoolDays(q.value(1).toString().left(1), f, t, work) - absent + counted[0];
  }
  return total;
}

// Monthly Attendance By Class written straight: the classes' students and their counted absences
// per day read once for the year; each class's month from those counts (a month without
// movements) or its days walked over every pupil's absences of the year, read once.
int PlainMonthlyByClass(DbConnection& db, int year, const QDate& work) {
  ReadTransaction trx(db);
  bench::plain::Statements s(db);
  bench::plain::Calendar cal;
  cal.Load(s);
  int total = 0;
  for (const bench::plain::Tally& t : bench::plain::YearTallies(s, cal, QStringLiteral("1A"), QStringLiteral("6Z"), year, work))
    total += t.present;
  return total;
}

// The monthly check list written straight: for each open class and day of the month, a holiday
// "H", a day without a register "0", else the students on roll less the absent, from one read
// each of the registers, the absences and the students.
int PlainCheckListMonthly(DbConnection& db, const QDate& start) {
  ReadTransaction trx(db);
  bench::plain::Statements s(db);
  bench::plain::Calendar cal;
  cal.Load(s);
  const QDate end = start.addMonths(1).addDays(-1);
  QSet<QString> registers;
  QSqlQuery& r = s.Run(QStringLiteral("SELECT Class, AbsDate FROM Absent WHERE AbsDate >= ? AND AbsDate <= ?"), {start, end});
  while (r.next()) registers.insert(r.value(0).toString() + bench::plain::DateOf(r.value(1)).toString(Qt::ISODate));
  QHash<QString, int> absent;
  QSqlQuery& a = s.Run(QStringLiteral("SELECT Class, AbsDate, COUNT(*) FROM AbsentD WHERE AbsDate >= ? AND AbsDate <= ? "
                                      "AND AbsType NOT IN ('L','W','K') GROUP BY Class, AbsDate"),
                       {start, end});
  while (a.next()) absent.insert(a.value(0).toString() + bench::plain::DateOf(a.value(1)).toString(Qt::ISODate), a.value(2).toInt());
  QHash<QString, std::vector<std::pair<QDate, QDate>>> rolls;
  QSqlQuery& q = s.Run(QStringLiteral("SELECT Class, RegDate, QDate FROM Student WHERE GYear = 0 AND RegDate <= ? "
                                      "AND (QDate IS NULL OR QDate > ?)"),
                       {end, start});
  while (q.next()) rolls[q.value(0).toString()].push_back({bench::plain::DateOf(q.value(1)), bench::plain::DateOf(q.value(2))});
  int total = 0;
  QSqlQuery& k = s.Run(QStringLiteral("SELECT Code, ClassStd FROM Class WHERE COALESCE(Closed, 0) = 0 ORDER BY ClassStd, ClassPos"), {});
  while (k.next()) {
    const QString cls = k.value(0).toString();
    const QSet<QDate>& off = cal.holidays[k.value(1).toString()];
    for (QDate d = start; d <= end; d = d.addDays(1)) {
      const QString key = cls + d.toString(Qt::ISODate);
      if (off.contains(d) || !registers.contains(key)) continue;
      int n = 0;
      for (const auto& [reg, quit] : rolls[cls])
        if (reg.isValid() && reg <= d && (!quit.isValid() || quit > d)) ++n;
      total += n - absent.value(key);
    }
  }
  return total;
}

// Monthly Absent Analysis written straight: the month's lines in one read, counted by standard on
// its school days (students and lines, absent and truant); each standard's roll by one count.
int PlainAbsentByStandard(DbConnection& db, const QDate& start) {
  ReadTransaction trx(db);
  bench::plain::Statements s(db);
  bench::plain::Calendar cal;
  cal.Load(s);
  const QDate end = start.addMonths(1).addDays(-1);
  QSet<QString> absent[7], truant[7];
  int days[7] = {};
  QSqlQuery& a = s.Run(QStringLiteral("SELECT StuID, AbsDate, Class, AbsType FROM AbsentD WHERE AbsDate >= ? AND AbsDate <= ?"),
                       {start, end});
  while (a.next()) {
    const QString standard = a.value(2).toString().left(1);
    const int n = standard.toInt();
    if (n < 1 || n > 6 || !cal.IsSchoolDay(standard, bench::plain::DateOf(a.value(1)))) continue;
    const QString t = a.value(3).toString();
    if (t == u"P") truant[n].insert(a.value(0).toString());
    else if (t != u"L" && t != u"W" && t != u"K") absent[n].insert(a.value(0).toString());
    ++days[n];
  }
  int total = 0;
  for (int n = 1; n <= 6; ++n)
    total += s.Count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE RegDate <= ? AND Class LIKE ? AND (QDate IS NULL OR "
                                    "QDate > ?) AND (TDate IS NULL OR TDate <= ?)"),
                     {end, QString::number(n) + u'%', end, end}) +
             int(absent[n].size()) + int(truant[n].size()) + days[n] + cal.SchoolDays(QString::number(n), start, end, bench::kWorkDate);
  return total;
}

// Monthly Race Analysis written straight: the class's students once, the year's counted absences
// once (school days only); each month's cells counted from them.
int PlainRaceByMonth(DbConnection& db, const QString& cls, int year) {
  ReadTransaction trx(db);
  bench::plain::Statements s(db);
  bench::plain::Calendar cal;
  cal.Load(s);
  struct Pupil {
    QString code, sex, race;
    QDate reg, quit, transfer;
  };
  std::vector<Pupil> pupils;
  QSqlQuery& q = s.Run(QStringLiteral("SELECT Code, Sex, Race, RegDate, QDate, TDate FROM Student WHERE Class = ?"), {cls});
  while (q.next())
    pupils.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), bench::plain::DateOf(q.value(3)),
                      bench::plain::DateOf(q.value(4)), bench::plain::DateOf(q.value(5))});
  QSet<QString> absent[13];
  QSqlQuery& a = s.Run(QStringLiteral("SELECT StuID, AbsDate, Class FROM AbsentD WHERE AbsType NOT IN ('L','W','K') AND "
                                      "AbsDate >= ? AND AbsDate <= ?"),
                       {QDate(year, 1, 1), QDate(year, 12, 31)});
  while (a.next()) {
    const QDate d = bench::plain::DateOf(a.value(1));
    if (cal.IsSchoolDay(a.value(2).toString().left(1), d)) absent[d.month()].insert(a.value(0).toString());
  }
  int total = 0;
  for (int m = 1; m <= 12; ++m) {
    const QDate end = QDate(year, m, 1).addMonths(1).addDays(-1);
    int cells[2][4] = {};
    for (const Pupil& p : pupils) {
      if (!p.reg.isValid() || p.reg > end || (p.quit.isValid() && p.quit <= end) || (p.transfer.isValid() && p.transfer > end) ||
          absent[m].contains(p.code))
        continue;
      const int r = p.race == u"M" ? 0 : p.race == u"C" ? 1 : p.race == u"I" ? 2 : 3;
      if (p.sex == u"M") ++cells[0][r];
      else if (p.sex == u"F") ++cells[1][r];
    }
    for (const auto& row : cells)
      for (int c : row) total += c;
  }
  return total;
}

// Daily Attendance Analysis written straight: every student once, the day's lines once; each
// open class's cells counted from them.
int PlainDaily(DbConnection& db, const QDate& d) {
  ReadTransaction trx(db);
  bench::plain::Statements s(db);
  struct Pupil {
    QString sex, race, nation;
    QDate reg, quit, transfer;
  };
  QHash<QString, std::vector<Pupil>> byClass;
  QHash<QString, QString> sexOf;
  QSqlQuery& q = s.Run(QStringLiteral("SELECT Code, Class, Sex, Race, Nation, RegDate, QDate, TDate FROM Student"), {});
  while (q.next()) {
    sexOf.insert(q.value(0).toString(), q.value(2).toString());
    byClass[q.value(1).toString()].push_back({q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                                              bench::plain::DateOf(q.value(5)), bench::plain::DateOf(q.value(6)),
                                              bench::plain::DateOf(q.value(7))});
  }
  QHash<QString, QSet<QString>> absent, late;
  QSqlQuery& a = s.Run(QStringLiteral("SELECT Class, StuID, AbsType FROM AbsentD WHERE AbsDate = ?"), {d});
  while (a.next()) {
    const QString t = a.value(2).toString();
    if (t == u"L") late[a.value(0).toString()].insert(a.value(1).toString());
    else if (t != u"W" && t != u"K") absent[a.value(0).toString()].insert(a.value(1).toString());
  }
  int total = 0;
  QSqlQuery& k = s.Run(QStringLiteral("SELECT Code FROM Class WHERE COALESCE(Closed, 0) = 0 ORDER BY ClassStd, ClassPos"), {});
  while (k.next()) {
    const QString cls = k.value(0).toString();
    int cells[2][8] = {};
    for (const Pupil& p : byClass[cls]) {
      const int x = p.sex == u"M" ? 0 : p.sex == u"F" ? 1 : -1;
      if (x < 0) continue;
      const bool stays = !p.quit.isValid() || p.quit > d;
      if (p.quit.isValid() && p.quit == d) ++cells[x][6];
      if (stays && ((p.reg == d && !p.transfer.isValid()) || (p.transfer.isValid() && p.transfer == d))) ++cells[x][5];
      if (!p.reg.isValid() || p.reg > d || !stays || (p.transfer.isValid() && p.transfer > d)) continue;
      ++cells[x][7];
      if (!p.nation.startsWith(QLatin1String("MALAYSIA"))) ++cells[x][4];
      else ++cells[x][p.race == u"M" ? 0 : p.race == u"C" ? 1 : p.race == u"I" ? 2 : 3];
    }
    for (const QString& id : absent.value(cls)) total += sexOf.value(id) == u"M" ? 1 : 2;
    for (const QString& id : late.value(cls)) total += sexOf.value(id) == u"M" ? 3 : 4;
    for (const auto& row : cells)
      for (int c : row) total += c;
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int rc = bench::RunGrowth(argc, argv); rc >= 0) return rc;
  bench::TBenchSchool school(argc, argv);
  if (!school.Make(QStringLiteral("attreports.fdb"))) return 1;
  int lines = 0, total = 0;

  TStuAbsAnCriteria a;
  a.FromClass = QStringLiteral("1A");
  a.ToClass = QStringLiteral("6Z");
  a.FromDate = bench::kStDate1;
  a.ToDate = bench::kEnDate1;
  bench::Compare("student-absent-analysis", school.Students, 7,
                 [&] {
                   TStuAbsAnData data(*school.Main);
                   data.Build(a);
                   lines = data.Master()->RecordCount();
                 },
                 [&] { total = PlainAbsentAnalysis(school.Db(), a.FromDate, a.ToDate, bench::kWorkDate); });
  std::printf("absent analysis lines: %d; plain total: %d\n", lines, total);

  TAttMthCCriteria m;
  m.FromClass = QStringLiteral("1A");
  m.ToClass = QStringLiteral("6Z");
  m.Year = bench::kYear;
  bench::Compare("monthly-attendance-by-class", school.Students, 7,
                 [&] {
                   TAttMthCData data(*school.Main);
                   data.Build(m);
                   lines = data.Master()->RecordCount();
                 },
                 [&] { total = PlainMonthlyByClass(school.Db(), m.Year, bench::kWorkDate); });
  std::printf("monthly by class lines: %d; plain total: %d\n", lines, total);

  TAttChkCriteria k;
  k.Date = QDate(bench::kYear, 3, 10);
  k.Monthly = true;
  bench::Compare("attendance-check-list-monthly", school.Students, 7,
                 [&] {
                   TAttChkData data(*school.Main);
                   data.Build(k);
                   lines = data.Monthly()->RecordCount();
                 },
                 [&] { total = PlainCheckListMonthly(school.Db(), QDate(bench::kYear, 3, 1)); });
  std::printf("check list lines: %d; plain total: %d\n", lines, total);

  bench::Compare("monthly-absent-analysis", school.Students, 7,
                 [&] {
                   TAttAbsAnData data(*school.Main);
                   data.Build({3, bench::kYear});
                   lines = data.Master()->RecordCount();
                 },
                 [&] { total = PlainAbsentByStandard(school.Db(), QDate(bench::kYear, 3, 1)); });
  std::printf("absent analysis lines: %d; plain total: %d\n", lines, total);

  bench::Compare("monthly-race-analysis", school.Students, 7,
                 [&] {
                   TAttRaceAnData data(*school.Main);
                   data.Build({QStringLiteral("3C"), bench::kYear, true});
                   lines = data.Master()->RecordCount();
                 },
                 [&] { total = PlainRaceByMonth(school.Db(), QStringLiteral("3C"), bench::kYear); });
  std::printf("race analysis lines: %d; plain total: %d\n", lines, total);

  bench::Compare("daily-attendance-analysis", school.Students, 7,
                 [&] {
                   TAttDailyData data(*school.Main);
                   data.Build(QDate(bench::kYear, 3, 10));
                   lines = data.Master()->RecordCount();
                 },
                 [&] { total = PlainDaily(school.Db(), QDate(bench::kYear, 3, 10)); });
  std::printf("daily analysis lines: %d; plain total: %d\n", lines, total);
  return 0;
}
