// bench_repcard [folder]
//
// A generated school: 6 standards of 5 classes of 50 students (1,500), 10 subjects, 6 tests, every
// mark entered (90,000 mark-sheet lines), the nine ranking tables filled. Prints the time of
// building the semester 2 report cards of every class from the live marks (BuildReportCards), the
// time of bare QSqlQuery reads of the same rows (students, the year's marks, the ranking tables,
// the settings, classes and class subjects, each row's every column read), and last
// ratio=<build / bare>. Given a folder, the school is created there and left for inspection.
#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "framework/DBStructureEngine.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "platform/db/Connection.h"
#include "results/RepCrdData.h"

namespace {
constexpr int kYear = 2026, kStandards = 6, kClasses = 5, kPerClass = 50, kSubjects = 10, kTests = 6, kRuns = 3;

QString SubjectCode(int s) {
  static const char* codes[kSubjects] = {"BM", "BI", "MA01", "MA04", "SC", "SJ", "PM", "PJ", "PSV", "MZ"};
  return QLatin1String(codes[s]);
}

void Exec(DbConnection& db, const QString& sql, const QVariantList& v) {
  QSqlQuery& q = db.Prepared(sql);
  for (int i = 0; i < v.size(); ++i) q.bindValue(i, v[i]);
  if (!q.exec()) db.Fail(q.lastError(), sql);
  q.finish();
}

void Generate(DbConnection& db) {
  std::mt19937 rnd(20260101);
  std::uniform_int_distribution<int> mark(15, 100);
  TransactionGuard trx(db);
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (StDate1, EnDate1, StDate2, EnDate2, SecuChk) VALUES (?, ?, ?, ?, 0)"),
                     {QDate(kYear, 1, 5), QDate(kYear, 5, 29), QDate(kYear, 6, 15), QDate(kYear, 11, 20)});
  // Tests 1-3 in semester 1, 4-6 in semester 2, all six in the year; every ranking switch on.
  const int defTest = 0x7 | (0x38 << 6) | (0x3F << 12) | (0x3F << 18);
  int item = 0;
  for (int st = 1; st <= kStandards; ++st) {
    const QString std = QString::number(st);
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO ResultDef (Standard, DefTest, SubjHLM, PassLev, PassGrd) VALUES (?, ?, 1, 40, 'ABCD')"),
                       {std, defTest});
    for (int s = 0; s < kSubjects; ++s)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, UPSRSub) VALUES (?, ?, 'M', 1, 1)"),
                         {std, SubjectCode(s)});
    const QList<std::tuple<const char*, int, int>> bands{{"A", 80, 100}, {"B", 65, 79}, {"C", 50, 64}, {"D", 40, 49}, {"E", 0, 39}};
    for (const auto& [g, from, to] : bands)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES (?, ?, ?, ?)"),
                         {std, QLatin1String(g), from, to});
    for (int c = 0; c < kClasses; ++c) {
      const QString cls = std + QChar(u'A' + c);
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES (?, ?)"), {cls, QStringLiteral("Class ") + cls});
      for (int n = 1; n <= kPerClass; ++n) {
        const QString code = QStringLiteral("%1%2").arg(cls).arg(n, 3, 10, QChar(u'0'));
        Exec(db, QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex, RegDate) VALUES (?, ?, ?, ?, 0, 'M', ?)"),
             {code, QStringLiteral("Student ") + code, cls, n, QDate(kYear, 1, 5)});
        for (int s = 0; s < kSubjects; ++s)
          for (int t = 1; t <= kTests; ++t)
            Exec(db, QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {cls, SubjectCode(s), kYear, t, ++item, code, double(mark(rnd))});
        for (int t = 1; t <= 9; ++t)
          Exec(db,
               QStringLiteral("INSERT INTO %1 (StuID, Standard, Class, SeqNo, Mark, ClsRank, StdRank) VALUES (?, ?, ?, ?, ?, ?, ?)")
                   .arg(t <= 6 ? QStringLiteral("StuTsRnk%1").arg(t) : QStringLiteral("StuRank%1").arg(t - 6)),
               {code, std, cls, n, double(mark(rnd)), n, c * kPerClass + n});
      }
    }
  }
  trx.Commit();
}

// Every column of every row of the query read once.
int ReadAll(DbConnection& db, const QString& sql, const QVariantList& params = {}) {
  QSqlQuery q = db.Execute(sql, params);
  int rows = 0;
  while (q.next()) {
    const int n = q.record().count();
    for (int i = 0; i < n; ++i) (void)q.value(i);
    ++rows;
  }
  return rows;
}

int BareReads(DbConnection& db) {
  int rows = ReadAll(db, QString::fromLatin1("SELECT ") + QString::fromLatin1(kRepCrdStudentColumns) +
                             QStringLiteral(" FROM Student WHERE Class >= '1A' AND Class <= '6Z' AND QDate IS NULL ORDER BY Class, SeqNo"));
  rows += ReadAll(db, QStringLiteral("SELECT StuID, Subject, TestNo, Mark, Grade FROM MarkShD WHERE TestYear = ? AND Class >= '11' "
                                     "AND Class <= '6Z'"),
                  {kYear});
  for (int t = 1; t <= 6; ++t) rows += ReadAll(db, QStringLiteral("SELECT * FROM StuTsRnk%1").arg(t));
  for (int p = 1; p <= 3; ++p) rows += ReadAll(db, QStringLiteral("SELECT * FROM StuRank%1").arg(p));
  for (const char* t : {"ResultDef", "StdSubj", "GradeTbl", "TestFile", "Class", "ClassD", "Teacher", "SysConfig"})
    rows += ReadAll(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
  return rows;
}
}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir config;
  bench::UseOwnSettings(config);
  QApplication app(argc, argv);
  bench::QuietDatabaseUi();

  QTemporaryDir tmp;
  const QString root = app.arguments().size() > 1 ? QDir(app.arguments().at(1)).absolutePath() : tmp.path();
  const QString dbPath = bench::NewSchoolFile(root, QStringLiteral("repcard.fdb"));
  if (dbPath.isEmpty()) return 2;
  const QString folder = QFileInfo(dbPath).absolutePath();
  TSysMem mem(nullptr, [&](const QString&) { return root; });
  SysMem = &mem;
  mem.CompanyName = QStringLiteral("Bench School");
  TdmMain dm;
  if (!bench::OpenNewSchool(dm, dbPath)) return 1;
  DbConnection& db = *dm.db;
  const double generate = bench::TimeMs([&] { Generate(db); });
  std::printf("school: %d students, %d subjects, %d tests, %d mark lines (generated in %.0f ms)\n",
              kStandards * kClasses * kPerClass, kSubjects, kTests, db.Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkShD")).toInt(),
              generate);

  TStudentSelection sel;
  sel.FromCode = QStringLiteral("");
  sel.ToCode = QStringLiteral("ZZZZZZZZZZ");
  sel.FromClass = QStringLiteral("1A");
  sel.ToClass = QStringLiteral("6Z");
  TRepCrdOptions o;
  o.Year = kYear;
  o.Period = 2;
  std::vector<double> build, bare;
  int cards = 0, rows = 0;
  for (int r = 0; r < kRuns; ++r) {
    build.push_back(bench::TimeMs([&] { cards = int(BuildReportCards(db, sel, o, folder).Rows.size()); }));
    bare.push_back(bench::TimeMs([&] { rows = BareReads(db); }));
  }
  const double b = bench::Median(build), r = bench::Median(bare);
  std::printf("cards: %d built in %.0f ms (median of %d)\n", cards, b, kRuns);
  std::printf("bare reads: %d rows in %.0f ms\n", rows, r);
  std::printf("ratio=%.2f\n", b / r);
  return 0;
}
