// bench_results <students> [folder]
//
// A generated school: <students> students in 6 standards of 5 classes, 10 subjects, 6 tests, every
// mark entered (60 mark-sheet lines a student), a school year with its holidays, and a class
// register on every school day with about one student in twenty absent (registers are needed:
// SYSCONFIG.ABSINIT 1, so the results count a class's register days). Rounds alternate after a
// warm-up; prints the RESULT lines of paths ranking and results:
//  (a) the ranking of every standard (TdmRank::Run, standard 0) against the bare work of the same
//      run: the students, settings and year's marks read into memory, the nine tables' rows made
//      and std::sort-ed for both positions, and inserted with a prepared statement in one
//      transaction (the old rows deleted first) with the subject figures and yearly grades the run
//      writes.
//  (b) the result calculation of every class for the year (TdmExp::CalculateResults) against the
//      bare work of the same rows: what the calculation reads read, then the rows it stored
//      (read back beforehand) written over themselves with one prepared UPDATE OR INSERT in one
//      transaction, as the calculation writes them; the registers and the counted absences read
//      into a list of days per class and per student, as counting the days present needs.
// Given a folder, the school is created there and left for inspection.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/SchoolGen.h"
#include "framework/DBStructureEngine.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "marks/kdExpDm.h"
#include "marks/kdRnkDm.h"
#include "platform/db/Connection.h"

namespace {
constexpr int kYear = 2026, kStandards = 6, kClasses = 5, kSubjects = 10, kTests = 6, kRuns = 5;

QString SubjectCode(int s) {
  static const char* codes[kSubjects] = {"BM", "BI", "MA01", "MA04", "SC", "SJ", "PM", "PJ", "PSV", "MZ"};
  return QLatin1String(codes[s]);
}

void Generate(DbConnection& db, int students) {
  std::mt19937 rnd(20260101);
  std::uniform_int_distribution<int> mark(15, 100);
  std::uniform_int_distribution<int> percent(0, 99);
  TransactionGuard trx(db);
  for (const char* t : {"ResultDef", "StdSubj", "GradeTbl", "Student", "MarkShD", "Class", "ClassD", "SysConfig", "Holiday",
                        "Absent", "AbsentD"})
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (StDate1, EnDate1, StDate2, EnDate2, StDateNY, SecuChk, AbsInit) "
                                    "VALUES (?, ?, ?, ?, ?, 0, 1)"),
                     {bench::kStDate1, bench::kEnDate1, bench::kStDate2, bench::kEnDate2, QDate(kYear + 1, 1, 4)});
  const QList<std::pair<QDate, QString>> holidays = bench::Holidays();
  QSet<QDate> off;
  for (const auto& [d, desc] : holidays) off.insert(d);
  // Tests 1-3 in semester 1, 4-6 in semester 2, all six in the year.
  const int defTest = 0x7 | (0x7 << 9) | (0x3F << 12);
  int item = 0;
  for (int st = 1; st <= kStandards; ++st) {
    const QString std = QString::number(st);
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO ResultDef (Standard, DefTest, AllTest, AllTestS, AllTestP, SubjTYAvr, TopSubj, "
                                      "PrioSubj, SubjHLM, PassLev) VALUES (?, ?, 0, 0, 0, 0, 1, 1, 1, 40)"),
                       {std, defTest});
    for (int s = 0; s < kSubjects; ++s)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, TopSubj, UPSRSub, NoAnlys, "
                                        "PrioOrd) VALUES (?, ?, 'M', 1, ?, 0, 0, ?)"),
                         {std, SubjectCode(s), s < 3 ? 1 : 0, s < 5 ? s + 1 : 0});
    const QList<std::tuple<const char*, int, int>> bands{{"A", 80, 100}, {"B", 65, 79}, {"C", 50, 64}, {"D", 40, 49}, {"E", 0, 39}};
    for (const auto& [g, from, to] : bands)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES (?, ?, ?, ?)"),
                         {std, QLatin1String(g), from, to});
    for (const auto& [d, desc] : holidays)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES (?, ?, ?)"), {std, d, desc});
    for (int c = 0; c < kClasses; ++c) {
      const QString cls = std + QChar(u'A' + c);
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES (?, ?)"), {cls, QStringLiteral("Class ") + cls});
      const int k = (st - 1) * kClasses + c, classes = kStandards * kClasses;
      QStringList roll;
      for (int n = 1; n <= students / classes + (k < students % classes ? 1 : 0); ++n) {
        const QString code = QStringLiteral("%1%2").arg(cls).arg(n, 3, 10, QChar(u'0'));
        roll << code;
        db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, RegDate) VALUES (?, ?, ?, ?, 0, ?)"),
                           {code, QStringLiteral("Student ") + code, cls, n, bench::kStDate1});
        for (int s = 0; s < kSubjects; ++s)
          for (int t = 1; t <= kTests; ++t) {
            QSqlQuery& q = db.Prepared(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark) "
                                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"));
            q.bindValue(0, cls);
            q.bindValue(1, SubjectCode(s));
            q.bindValue(2, kYear);
            q.bindValue(3, t);
            q.bindValue(4, ++item);
            q.bindValue(5, code);
            q.bindValue(6, double(mark(rnd)) + (mark(rnd) % 4) * 0.25);
            if (!q.exec()) db.Fail(q.lastError());
            q.finish();
          }
      }
      // A register on every school day up to the work date, about one student in twenty away.
      for (QDate d = bench::kStDate1; d <= bench::kWorkDate; d = d.addDays(1)) {
        if (off.contains(d)) continue;
        bench::Run(db, QStringLiteral("INSERT INTO Absent (Class, AbsDate) VALUES (?, ?)"), {cls, d}).finish();
        int line = 0;
        for (const QString& id : roll) {
          const int p = percent(rnd);
          if (p >= 5) continue;
          bench::Run(db, QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES (?, ?, ?, ?, ?)"),
                     {cls, d, ++line, id, p == 0 ? QStringLiteral("L") : p == 1 ? QStringLiteral("S") : QStringLiteral("A")})
              .finish();
        }
      }
    }
  }
  trx.Commit();
}

// What every run reads besides the marks: the students of the range and each standard's settings.
void ReadStudentsAndSettings(DbConnection& db) {
  bench::ReadAll(db, QStringLiteral("SELECT Code, OldCode, Class, SeqNo, RegDate FROM Student WHERE Class >= '1A' AND Class <= '6Z' "
                             "AND QDate IS NULL ORDER BY Class, SeqNo"));
  for (const char* t : {"ResultDef", "StdSubj", "GradeTbl", "TestFile", "SysConfig", "ClassD"})
    bench::ReadAll(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
}

// The bare work of a ranking run: the students, the settings and the marks read, a row per
// student and period (the mean of the counted marks), sorted by class and mark and by standard
// and mark for the two positions, inserted into the nine tables, each standard's subject figures
// (highest, lowest, average, count of every test and period) and the yearly grades of MA01 and
// MA04 of standards 4-6 written, in one transaction.
void BareRanking(DbConnection& db) {
  struct Line {
    QString stu, cls;
    int test;
    double mark;
  };
  ReadStudentsAndSettings(db);
  bench::ReadAll(db, QStringLiteral("SELECT * FROM OmitRnk WHERE SmesYear=?"), {kYear});
  std::vector<Line> lines;
  lines.reserve(100000);
  // Subject figures: by standard and subject, per test (0-5) and period (6-8): high, low, sum, count.
  std::map<QString, std::array<std::array<double, 4>, 9>> figures;
  std::map<QString, std::array<double, 2>> yearly;  // student TAB subject (MA01, MA04): sum, count
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, Class, TestNo, Mark, Subject FROM MarkShD WHERE TestYear=?"), {kYear});
    while (q.next()) {
      lines.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toDouble()});
      const Line& l = lines.back();
      const QString subject = q.value(4).toString();
      auto& f = figures[l.cls.left(1) + u'\t' + subject];
      for (const int i : {l.test - 1, l.test <= 3 ? 6 : 7, 8}) {
        auto& x = f[std::size_t(i)];
        if (x[3] == 0 || l.mark > x[0]) x[0] = l.mark;
        if (x[3] == 0 || l.mark < x[1]) x[1] = l.mark;
        x[2] += l.mark;
        x[3] += 1;
      }
      if (l.cls.left(1).toInt() >= 4 && (subject == u"MA01" || subject == u"MA04")) {
        auto& y = yearly[l.stu + u'\t' + subject];
        y[0] += l.mark;
        y[1] += 1;
      }
    }
  }
  struct Row {
    QString stu, cls;
    double mark;
  };
  std::array<std::vector<Row>, kRankTables> rows;
  std::map<QString, std::array<std::pair<double, int>, kRankTables>> sums;
  std::map<QString, QString> classOf;
  for (const Line& l : lines) {
    auto& s = sums[l.stu];
    classOf[l.stu] = l.cls;
    const int period = l.test <= 3 ? 0 : 1;
    for (int t : {period, 2, kRankFirstTest + l.test - 1}) {
      s[std::size_t(t)].first += l.mark;
      s[std::size_t(t)].second += 1;
    }
  }
  for (const auto& [stu, s] : sums)
    for (int t = 0; t < kRankTables; ++t)
      rows[std::size_t(t)].push_back({stu, classOf[stu], s[std::size_t(t)].first / s[std::size_t(t)].second});
  TransactionGuard trx(db);
  {
    QStringList sets;
    for (const char* x : {"Test1", "Test2", "Test3", "Test4", "Test5", "Test6", "Smes1", "Smes2", "Yeary"})
      for (const char* k : {"HM", "LM", "AM", "TS"}) sets << QLatin1String(x) + QLatin1String(k) + QStringLiteral("=?");
    const QString sql = QStringLiteral("UPDATE StdSubj SET ") + sets.join(u',') + QStringLiteral(" WHERE Standard=? AND Subject=?");
    for (const auto& [key, f] : figures) {
      QSqlQuery& q = db.Prepared(sql);
      int i = 0;
      for (const auto& x : f) {
        q.bindValue(i++, x[0]);
        q.bindValue(i++, x[1]);
        q.bindValue(i++, x[3] > 0 ? x[2] / x[3] : 0.0);
        q.bindValue(i++, int(x[3]));
      }
      q.bindValue(i++, key.section(u'\t', 0, 0));
      q.bindValue(i++, key.section(u'\t', 1));
      if (!q.exec()) db.Fail(q.lastError(), sql);
      q.finish();
    }
    for (const auto& [key, y] : yearly) {
      const QString stu = key.section(u'\t', 0, 0), subject = key.section(u'\t', 1);
      const double mean = y[0] / y[1];
      const QString sql = QStringLiteral("UPDATE Student SET M%1Gred%2=? WHERE Code=?").arg(subject.right(1), stu.left(1));
      QSqlQuery& q = db.Prepared(sql);
      q.bindValue(0, mean >= 80 ? QStringLiteral("A") : mean >= 65 ? QStringLiteral("B") : mean >= 50 ? QStringLiteral("C") : QStringLiteral("D"));
      q.bindValue(1, stu);
      if (!q.exec()) db.Fail(q.lastError(), sql);
      q.finish();
    }
  }
  for (int t = 0; t < kRankTables; ++t) {
    auto& r = rows[std::size_t(t)];
    // The standard positions, then the class positions (the order the rows are written in).
    std::sort(r.begin(), r.end(), [](const Row& a, const Row& b) { return a.cls[0] != b.cls[0] ? a.cls[0] < b.cls[0] : a.mark > b.mark; });
    std::sort(r.begin(), r.end(), [](const Row& a, const Row& b) { return a.cls != b.cls ? a.cls < b.cls : a.mark > b.mark; });
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM %1").arg(RankTableName(t)));
    const QString sql = QStringLiteral("INSERT INTO %1 (StuID, Standard, Class, SeqNo, %2, Mark, PrioSubj1, PrioSubj2, PrioSubj3, "
                                       "PrioSubj4, PrioSubj5, ClsRank, StdRank) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)")
                            .arg(RankTableName(t), RankGroupColumn(t));
    int pos = 0;
    QString cls;
    for (const Row& row : r) {
      pos = row.cls == cls ? pos + 1 : 1;
      cls = row.cls;
      QSqlQuery& q = db.Prepared(sql);
      const QVariantList v{row.stu, row.cls.left(1), row.cls, pos, QStringLiteral("A"), row.mark, 0.0, 0.0, 0.0, 0.0, 0.0, pos, pos};
      for (int i = 0; i < v.size(); ++i) q.bindValue(i, v[i]);
      if (!q.exec()) db.Fail(q.lastError(), sql);
      q.finish();
    }
  }
  trx.Commit();
}

// The bare work of a result calculation: what it reads (the students, the settings, the year's
// marks of the range, the nine ranking tables, the class weights, growth, holidays and absences)
// read, then the given rows written with one prepared statement in one transaction, after the old
// rows are deleted.
void BareResultWrite(DbConnection& db, const QStringList& columns, const std::vector<QVariantList>& rows) {
  ReadStudentsAndSettings(db);
  bench::ReadAll(db, QStringLiteral("SELECT StuID, Subject, TestNo, Mark, Grade FROM MarkShD WHERE TestYear = ? AND Class >= '1A' "
                             "AND Class <= '6Z'"),
          {kYear});
  for (int t = 0; t < kRankTables; ++t) bench::ReadAll(db, QStringLiteral("SELECT * FROM %1").arg(RankTableName(t)));
  bench::ReadAll(db, QStringLiteral("SELECT StuID, SmesNo, Height, Weight FROM StuGrowD WHERE SmesYear = ?"), {kYear});
  bench::ReadAll(db, QStringLiteral("SELECT * FROM Holiday"));
  // The register days of each class and the counted absence days of each student.
  QHash<QString, std::vector<QDate>> registers, absences;
  bench::ReadAll(db, QStringLiteral("SELECT Class, AbsDate FROM Absent"), {},
                 [&](const QSqlQuery& q) { registers[q.value(0).toString()].push_back(q.value(1).toDate()); });
  bench::ReadAll(db, QStringLiteral("SELECT StuID, AbsDate FROM AbsentD WHERE AbsType NOT IN ('L','W','K')"), {},
                 [&](const QSqlQuery& q) { absences[q.value(0).toString()].push_back(q.value(1).toDate()); });
  QStringList marks;
  for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  // Written over the stored rows as the calculation writes them: by student, subject and year.
  const QString sql = QStringLiteral("UPDATE OR INSERT INTO Marksheet (%1) VALUES (%2) MATCHING (StuID, Subject, SmesYear)")
                          .arg(columns.join(u','), marks.join(u','));
  TransactionGuard trx(db);
  for (const QVariantList& row : rows) bench::Run(db, sql, row).finish();
  trx.Commit();
}
}  // namespace

int main(int argc, char** argv) {
  if (const int rc = bench::RunGrowth(argc, argv); rc >= 0) return rc;
  QTemporaryDir config;
  bench::UseOwnSettings(config);
  QApplication app(argc, argv);
  bench::QuietDatabaseUi();

  const int students = bench::StudentsArg(app.arguments());

  QTemporaryDir tmp;
  const QString root = app.arguments().size() > 2 ? QDir(app.arguments().at(2)).absolutePath() : tmp.path();
  const QString dbPath = bench::NewSchoolFile(root, QStringLiteral("results.fdb"));
  if (dbPath.isEmpty()) return 2;
  TSysMem mem(nullptr, [&](const QString&) { return root; });
  SysMem = &mem;
  mem.CompanyName = QStringLiteral("Bench School");
  TdmMain dm;
  // The runs check the user's right to run them: the supervisor's.
  dm.Session.Supervisor = true;
  dm.Session.UserCode = QStringLiteral("SUP");
  if (!bench::OpenNewSchool(dm, dbPath)) return 1;
  DbConnection& db = *dm.db;
  const double generate = bench::TimeMs([&] { Generate(db, students); });
  std::printf("school: %d students, %d subjects, %d tests, %d mark lines, %d registers, %d absences (generated in %.0f ms)\n",
              students, kSubjects, kTests, db.Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkShD")).toInt(),
              db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Absent")).toInt(),
              db.Scalar(QStringLiteral("SELECT COUNT(*) FROM AbsentD")).toInt(), generate);

  // (a) ranking
  bench::Compare("ranking", students, kRuns,
                 [&] {
                   TdmRank rank(dm);
                   rank.Run(kYear, QStringLiteral("0"));
                 },
                 [&] { BareRanking(db); });
  int rows = 0;
  for (int t = 0; t < kRankTables; ++t) rows += db.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(RankTableName(t))).toInt();
  std::printf("(a) ranking, all standards: %d rows\n", rows);
  // (b) result calculation; the plain round writes the rows the last calculation stored, read
  // back untimed.
  int calculated = 0;
  bench::CompareRounds(
      "results", students, kRuns,
      [&] {
        return bench::TimeMs([&] {
          TdmExp exp(dm);
          calculated = exp.CalculateResults(QStringLiteral("1A"), QStringLiteral("6Z"), kYear, 2).Students;
        });
      },
      [&] {
        QStringList columns;
        std::vector<QVariantList> stored;
        QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, Subject, SmesYear, T1M, T2M, T3M, T4M, T5M, T6M, T1G, T2G, T3G, "
                                                "T4G, T5G, T6G, S1M, S2M, S3M, S1G, S2G, S3G FROM Marksheet"));
        const QSqlRecord r = q.record();
        for (int c = 0; c < r.count(); ++c) columns << r.fieldName(c);
        while (q.next()) {
          QVariantList v;
          for (int c = 0; c < r.count(); ++c) v << q.value(c);
          stored.push_back(v);
        }
        q.finish();
        return bench::TimeMs([&] { BareResultWrite(db, columns, stored); });
      });
  std::printf("(b) result calculation, classes 1A to 6Z, the year: %d students, %d rows\n", calculated,
              db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Marksheet")).toInt());
  dm.CloseDataSets();
  db.Disconnect();
  SysMem = nullptr;
  return 0;
}
