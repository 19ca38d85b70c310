// bench_webmark <students> [folder]
//
// Two embedded school databases, the second standing for the remote results database, whose
// MarkShD holds a test of 48 classes x 10 subjects with <students> students spread over the
// classes, and the first school has those students. Each round imports the test into the first
// with TWebMarkImport (one transaction per class, the old sheets removed first). Against it, the plain work of the same rows: the same
// remote select walked once and, class by class in a transaction of its own, the closed-test and
// waiting-log checks the import makes, the class's old rows removed and its rows inserted with
// one prepared statement per table. Rounds alternate after a warm-up; prints the RESULT line of
// path webmark. Given a folder, the schools are created there and left.
#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "exchange/WebMarkData.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"

namespace {
constexpr int kClasses = 48, kSubjects = 10, kRounds = 5, kYear = 2025, kTest = 1;

QString ClassCode(int c) { return QStringLiteral("%1%2").arg(1 + c / 8).arg(QChar(u'A' + c % 8)); }

// The students of class c when `students` are spread over the classes.
int ClassSize(int students, int c) { return students / kClasses + (c < students % kClasses ? 1 : 0); }

void Generate(DbConnection& remote, int students) {
  TransactionGuard trx(remote);
  remote.ExecuteNonQuery(QStringLiteral("DELETE FROM MarkShD"));
  const QString sql = QStringLiteral(
      "INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  for (int c = 0; c < kClasses; ++c)
    for (int s = 0; s < kSubjects; ++s)
      for (int n = 1; n <= ClassSize(students, c); ++n)
        remote.ExecuteNonQuery(sql, {ClassCode(c), QStringLiteral("SB%1").arg(s), kYear, kTest, n,
                                     ClassCode(c) + QStringLiteral("%1").arg(n, 3, 10, QChar(u'0')), (n * 7 + s) % 100,
                                     QLatin1String(n % 5 ? "A" : "T")});
  trx.Commit();
}

// The school's students, one for each remote row of a subject: the import stores marks of the
// school's students only.
void GenerateStudents(DbConnection& local, int students) {
  TransactionGuard trx(local);
  const QString sql = QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES (?, ?, ?, 'M', ?, 0)");
  for (int c = 0; c < kClasses; ++c)
    for (int n = 1; n <= ClassSize(students, c); ++n) {
      const QString code = ClassCode(c) + QStringLiteral("%1").arg(n, 3, 10, QChar(u'0'));
      local.ExecuteNonQuery(sql, {code, code, ClassCode(c), n});
    }
  trx.Commit();
}

void Plain(DbConnection& local, DbConnection& remote) {
  auto run = [&](const QString& sql, const QVariantList& values) { bench::Run(local, sql, values).finish(); };
  auto count = [&](const QString& sql, const QVariantList& values) {
    QSqlQuery& q = bench::Run(local, sql, values);
    const int n = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return n;
  };
  // The school's student codes, read once as the import reads them.
  {
    QSqlQuery codes = local.Execute(QStringLiteral("SELECT Code FROM Student"));
    while (codes.next()) (void)codes.value(0);
  }
  QSqlQuery q = remote.Execute(QStringLiteral("SELECT Class, Subject, ItemNo, StuID, Mark, Grade FROM MarkShD WHERE Class >= ? "
                                              "AND Class <= ? AND TestYear = ? AND TestNo = ? ORDER BY Class, Subject, ItemNo"),
                               {QStringLiteral("1A"), QStringLiteral("6Z"), kYear, kTest});
  std::unique_ptr<TransactionGuard> trx;
  QString cls, subject;
  while (q.next()) {
    if (q.value(0).toString() != cls) {
      if (trx) trx->Commit();
      cls = q.value(0).toString();
      subject.clear();
      (void)count(QStringLiteral("SELECT COUNT(*) FROM TestFile WHERE Closed = 1 AND Standard = ? AND TestNo = ?"),
                  {cls.left(1), kTest});
      trx = std::make_unique<TransactionGuard>(local);
      (void)count(QStringLiteral("SELECT COUNT(*) FROM ImportLog WHERE Class = ? AND TestYear = ? AND TestNo = ? "
                                 "AND Import_By IS NULL"),
                  {cls, kYear, kTest});
      run(QStringLiteral("DELETE FROM MarkShD WHERE Class = ? AND TestYear = ? AND TestNo = ?"), {cls, kYear, kTest});
      run(QStringLiteral("DELETE FROM MarkSh WHERE Class = ? AND TestYear = ? AND TestNo = ?"), {cls, kYear, kTest});
    }
    if (q.value(1).toString() != subject) {
      subject = q.value(1).toString();
      run(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, ?, ?)"), {cls, subject, kYear, kTest});
    }
    const QString grade = q.value(5).toString() == u"T" ? QString() : q.value(5).toString();
    run(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {cls, subject, kYear, kTest, q.value(2), q.value(3), q.value(4).toDouble(), grade});
  }
  if (trx) trx->Commit();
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
  const QString localPath = bench::NewSchoolFile(root, QStringLiteral("webmark.fdb"));
  const QString remotePath = bench::NewSchoolFile(root, QStringLiteral("webremote.fdb"));
  if (localPath.isEmpty() || remotePath.isEmpty()) return 2;
  TSysMem mem(nullptr, [&](const QString&) { return root; });
  SysMem = &mem;
  mem.CompanyName = QStringLiteral("Bench School");
  TdmMain local, remote;
  if (!bench::OpenNewSchool(local, localPath) || !bench::OpenNewSchool(remote, remotePath)) return 1;
  Generate(*remote.db, students);
  GenerateStudents(*local.db, students);
  try {
    TWebMarkImport importer(*local.db, *remote.db, [] {
      TSessionInfo s;
      s.UserCode = QStringLiteral("SUP");
      s.Supervisor = true;
      return s;
    }());
    bench::Compare("webmark", students, kRounds,
                   [&] { importer.ImportMarks({QStringLiteral("1A"), QStringLiteral("6Z"), kYear, kTest}); },
                   [&] { Plain(*local.db, *remote.db); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "round failed: %s\n", e.what());
    return 1;
  }
  const int rows = local.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkShD")).toInt();
  std::printf("mark import: %d classes x %d subjects, %d students (%d rows stored)\n", kClasses, kSubjects, students, rows);
  return rows == kSubjects * students ? 0 : 1;
}
