// bench_attreports <students> [folder]
//
// The attendance reports a clerk runs for the whole school on a generated school of <students>
// students (bench/SchoolGen.h), each against the plain code of the same reads and counts, in
// alternate rounds:
//   student-absent-analysis      Student Absent Analysis, every class, the first semester
//   monthly-attendance-by-class  Monthly Attendance By Class, every class, the whole year
//   attendance-check-list-monthly  Attendance Check List - Monthly, every open class, March
// Prints a RESULT line for each. Given a folder, the school is created there and left.

#include <QHash>
#include <QSet>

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
  return 0;
}
