// bench_portal [folder]
//
// A generated school: 6 standards of 5 classes of 50 students (1,500), 10 subjects (8 marked, 2
// graded), tests 1 to 3 with a mark sheet for every class, subject and test, every mark entered
// (45,000 mark-sheet lines). Prints the build of the portal's Result records for semester 1 (the
// three tests and the summary of every student, record files handed to a sink that keeps
// nothing) against bare reads of the same mark rows (one query, every row read into memory):
// ratio=<build / bare reads>.
// Given a folder, the school is created there and left for inspection.
#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "exchange/kdPortalDm.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
constexpr int kYear = 2026, kStandards = 6, kClasses = 5, kPerClass = 50, kSubjects = 10, kTests = 3, kRuns = 5;

QString SubjectCode(int s) {
  static const char* codes[kSubjects] = {"BM", "BI", "MA01", "MA04", "SC", "SJ", "PM", "PJ", "PSV", "MZ"};
  return QLatin1String(codes[s]);
}
bool Graded(int s) { return s >= 8; }

void Generate(DbConnection& db) {
  std::mt19937 rnd(20260101);
  std::uniform_int_distribution<int> mark(15, 100);
  const char* grades = "ABCDE";
  TransactionGuard trx(db);
  for (const char* t : {"Company", "ResultDef", "StdSubj", "GradeTbl", "TestFile", "Subject", "Student", "MarkSh", "MarkShD", "Class"})
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Company (Roc_No, Name) VALUES ('ABC1234', 'BENCH SCHOOL')"));
  for (int s = 0; s < kSubjects; ++s)
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES (?, ?)"),
                       {SubjectCode(s), QStringLiteral("SUBJECT ") + SubjectCode(s)});
  const int defTest = 0x7 | (0x7 << 9) | (0x3F << 12);
  int item = 0;
  for (int st = 1; st <= kStandards; ++st) {
    const QString std = QString::number(st);
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO ResultDef (Standard, DefTest) VALUES (?, ?)"), {std, defTest});
    for (int s = 0; s < kSubjects; ++s)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES (?, ?, ?, 1)"),
                         {std, SubjectCode(s), Graded(s) ? QStringLiteral("G") : QStringLiteral("M")});
    for (int t = 1; t <= kTests; ++t)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc) VALUES (?, ?, ?)"),
                         {std, t, QStringLiteral("UJIAN %1").arg(t)});
    const QList<std::tuple<const char*, int, int>> bands{{"A", 80, 100}, {"B", 65, 79}, {"C", 50, 64}, {"D", 40, 49}, {"E", 0, 39}};
    for (const auto& [g, from, to] : bands)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES (?, ?, ?, ?)"),
                         {std, QLatin1String(g), from, to});
    for (int c = 0; c < kClasses; ++c) {
      const QString cls = std + QChar(u'A' + c);
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES (?, ?, ?, 0)"),
                         {cls, QStringLiteral("Class ") + cls, std});
      for (int s = 0; s < kSubjects; ++s)
        for (int t = 1; t <= kTests; ++t)
          db.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, ?, ?)"),
                             {cls, SubjectCode(s), kYear, t});
      for (int n = 1; n <= kPerClass; ++n) {
        const QString code = QStringLiteral("%1%2").arg(cls).arg(n, 3, 10, QChar(u'0'));
        db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES (?, ?, ?, ?, 0, 'M')"),
                           {code, QStringLiteral("Student ") + code, cls, n});
        for (int s = 0; s < kSubjects; ++s)
          for (int t = 1; t <= kTests; ++t) {
            QSqlQuery& q = db.Prepared(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, "
                                                      "Grade) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
            q.bindValue(0, cls);
            q.bindValue(1, SubjectCode(s));
            q.bindValue(2, kYear);
            q.bindValue(3, t);
            q.bindValue(4, ++item);
            q.bindValue(5, code);
            q.bindValue(6, Graded(s) ? -1.0 : double(mark(rnd)) + (mark(rnd) % 3) / 3.0);
            q.bindValue(7, Graded(s) ? QString(QChar::fromLatin1(grades[mark(rnd) % 5])) : QString());
            if (!q.exec()) db.Fail(q.lastError());
            q.finish();
          }
      }
    }
  }
  trx.Commit();
}

// The bare reads: every mark row of the year and range, read once into memory.
qsizetype BareReads(DbConnection& db) {
  struct Line {
    QString stu, subject, grade;
    int test;
    double mark;
  };
  std::vector<Line> lines;
  lines.reserve(50000);
  QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, Subject, TestNo, Mark, Grade FROM MarkShD WHERE TestYear = ? "
                                          "AND Class >= ? AND Class <= ? ORDER BY StuID, Subject, TestNo"),
                           {kYear, QStringLiteral("1A"), QStringLiteral("6Z")});
  while (q.next())
    lines.push_back({q.value(0).toString(), q.value(1).toString(), q.value(4).toString(), q.value(2).toInt(), q.value(3).toDouble()});
  return qsizetype(lines.size());
}
}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir config;
  bench::UseOwnSettings(config);
  QApplication app(argc, argv);
  bench::QuietDatabaseUi();

  QTemporaryDir tmp;
  const QString root = app.arguments().size() > 1 ? QDir(app.arguments().at(1)).absolutePath() : tmp.path();
  const QString dbPath = bench::NewSchoolFile(root, QStringLiteral("portal.fdb"));
  if (dbPath.isEmpty()) return 2;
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

  TPortalCriteria c;
  c.FromClass = QStringLiteral("1A");
  c.ToClass = QStringLiteral("6Z");
  c.Year = kYear;
  c.Period = 1;
  c.Title = QStringLiteral("SEMESTER 1");
  std::vector<double> build, bare;
  int files = 0, exams = 0, details = 0;
  qsizetype lines = 0;
  for (int i = 0; i < kRuns; ++i) {
    bare.push_back(bench::TimeMs([&] { lines = BareReads(db); }));
    files = exams = details = 0;
    build.push_back(bench::TimeMs([&] {
      TdmPortal portal(db);
      portal.Export(TPortalKind::Result, c, [&](const TPortalFile& f) {
        ++files;
        exams += f.Master->RecordCount();
        details += f.Detail1->RecordCount();
      });
    }));
  }
  std::printf("Result records, classes 1A to 6Z, semester 1 (%d files, %d exams, %d results; medians of %d)\n", files, exams,
              details, kRuns);
  std::printf("    build:                       %9.1f ms\n", bench::Median(build));
  std::printf("    bare reads of %lld mark rows: %9.1f ms\n", static_cast<long long>(lines), bench::Median(bare));
  std::printf("ratio=%.2f\n", bench::Median(build) / bench::Median(bare));
  dm.CloseDataSets();
  db.Disconnect();
  SysMem = nullptr;
  return 0;
}
