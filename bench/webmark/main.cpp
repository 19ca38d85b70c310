// bench_webmark [folder]
//
// Two embedded school databases, the second standing for the remote results database, whose
// MarkShD holds a test of 40 classes x 10 subjects x 35 students. Each of 5 rounds imports the
// test into the first with TWebMarkImport (one transaction per class, the old sheets removed
// first). Against it, the bare work of the same rows: the same remote select walked once and the
// rows inserted with one prepared statement per table in one transaction, after the old rows are
// removed. Prints the medians of both and ratio=<import time / bare time>. Given a folder, the
// schools are created there and left.
#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "exchange/WebMarkData.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"

namespace {
constexpr int kClasses = 40, kSubjects = 10, kStudents = 35, kRounds = 5, kYear = 2025, kTest = 1;

QString ClassCode(int c) { return QStringLiteral("%1%2").arg(1 + c / 8).arg(QChar(u'A' + c % 8)); }

void Generate(DbConnection& remote) {
  TransactionGuard trx(remote);
  remote.ExecuteNonQuery(QStringLiteral("DELETE FROM MarkShD"));
  const QString sql = QStringLiteral(
      "INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  for (int c = 0; c < kClasses; ++c)
    for (int s = 0; s < kSubjects; ++s)
      for (int n = 1; n <= kStudents; ++n)
        remote.ExecuteNonQuery(sql, {ClassCode(c), QStringLiteral("SB%1").arg(s), kYear, kTest, n,
                                     ClassCode(c) + QStringLiteral("%1").arg(n, 3, 10, QChar(u'0')), (n * 7 + s) % 100,
                                     QLatin1String(n % 5 ? "A" : "T")});
  trx.Commit();
}

void Bare(DbConnection& local, DbConnection& remote) {
  auto run = [&](const QString& sql, const QVariantList& values) {
    QSqlQuery& q = local.Prepared(sql);
    for (int v = 0; v < values.size(); ++v) q.bindValue(v, values[v]);
    if (!q.exec()) local.Fail(q.lastError(), sql);
    q.finish();
  };
  TransactionGuard trx(local);
  local.ExecuteNonQuery(QStringLiteral("DELETE FROM MarkShD WHERE TestYear = ? AND TestNo = ?"), {kYear, kTest});
  local.ExecuteNonQuery(QStringLiteral("DELETE FROM MarkSh WHERE TestYear = ? AND TestNo = ?"), {kYear, kTest});
  QSqlQuery q = remote.Execute(QStringLiteral("SELECT Class, Subject, ItemNo, StuID, Mark, Grade FROM MarkShD WHERE Class >= ? "
                                              "AND Class <= ? AND TestYear = ? AND TestNo = ? ORDER BY Class, Subject, ItemNo"),
                               {QStringLiteral("1A"), QStringLiteral("6Z"), kYear, kTest});
  QString last;
  while (q.next()) {
    const QString key = q.value(0).toString() + u'\t' + q.value(1).toString();
    if (key != last) {
      last = key;
      run(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, ?, ?)"),
          {q.value(0), q.value(1), kYear, kTest});
    }
    run(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {q.value(0), q.value(1), kYear, kTest, q.value(2), q.value(3), q.value(4), q.value(5)});
  }
  trx.Commit();
}
}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir config;
  bench::UseOwnSettings(config);
  QApplication app(argc, argv);
  bench::QuietDatabaseUi();

  QTemporaryDir tmp;
  const QString root = app.arguments().size() > 1 ? QDir(app.arguments().at(1)).absolutePath() : tmp.path();
  const QString localPath = bench::NewSchoolFile(root, QStringLiteral("webmark.fdb"));
  const QString remotePath = bench::NewSchoolFile(root, QStringLiteral("webremote.fdb"));
  if (localPath.isEmpty() || remotePath.isEmpty()) return 2;
  TSysMem mem(nullptr, [&](const QString&) { return root; });
  SysMem = &mem;
  mem.CompanyName = QStringLiteral("Bench School");
  TdmMain local, remote;
  if (!bench::OpenNewSchool(local, localPath) || !bench::OpenNewSchool(remote, remotePath)) return 1;
  Generate(*remote.db);
  std::vector<double> imp, bare;
  try {
    TWebMarkImport importer(*local.db, *remote.db, [] {
      TSessionInfo s;
      s.UserCode = QStringLiteral("SUP");
      s.Supervisor = true;
      return s;
    }());
    for (int i = 0; i < kRounds; ++i) {
      imp.push_back(bench::TimeMs([&] { importer.ImportMarks({QStringLiteral("1A"), QStringLiteral("6Z"), kYear, kTest}); }));
      bare.push_back(bench::TimeMs([&] { Bare(*local.db, *remote.db); }));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "round failed: %s\n", e.what());
    return 1;
  }
  const int rows = local.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkShD")).toInt();
  std::printf("mark import: %d classes x %d subjects x %d students (%d rows stored)\n", kClasses, kSubjects, kStudents, rows);
  std::printf("  import (one transaction per class): %8.2f ms\n", bench::Median(imp));
  std::printf("  bare select and prepared inserts:   %8.2f ms\n", bench::Median(bare));
  std::printf("ratio=%.2f\n", bench::Median(imp) / bench::Median(bare));
  return rows == kClasses * kSubjects * kStudents ? 0 : 1;
}
