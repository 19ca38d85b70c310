// bench_batchdoc [folder]
//
// A class of 40 current students. Each of 200 rounds makes a new weekly reading sheet (TdmRead)
// for a week of its own: the header typed, the rows generated from the class list, the sheet
// saved, then loaded again. Against it, the bare work of the same rows: the key check, the class
// list read with a prepared query, the 40 rows inserted with one prepared statement in one
// transaction, and the stored rows read back. Prints the medians of both and
// ratio=<document time / bare time>. Given a folder, the school is created there and left.
#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "framework/DBStructureEngine.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "framework/kvReadFuc.h"
#include "platform/db/Connection.h"
#include "reading/kdReadDm.h"

namespace {
constexpr int kStudents = 40, kRounds = 200;

void Generate(DbConnection& db) {
  TransactionGuard trx(db);
  for (const char* t : {"Class", "Student", "ReadBk", "SysConfig"})
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (0)"));
  for (const char* cls : {"3A", "3B"}) {
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES (?, ?, '3', 1, 0)"),
                       {QLatin1String(cls), QStringLiteral("Class ") + QLatin1String(cls)});
    for (int n = 1; n <= kStudents; ++n)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear) "
                                        "VALUES (?, ?, '', ?, ?, ?, 0)"),
                         {QStringLiteral("%1%2").arg(QLatin1String(cls)).arg(n, 3, 10, QChar(u'0')),
                          QStringLiteral("Student %1").arg(n), QLatin1String(cls), QLatin1String(n % 2 ? "M" : "F"), n});
  }
  trx.Commit();
}

// The week of round i: a year, month and week of its own.
void Week(int i, int& year, int& month, int& week) {
  year = 2000 + i / 60;
  month = i / 5 % 12 + 1;
  week = i % 5 + 1;
}

void DocumentRound(TdmRead& dm, int i) {
  int year = 0, month = 0, week = 0;
  Week(i, year, month, week);
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
  dm.tblM->FieldByName(QStringLiteral("Year")).SetValue(year);
  dm.tblM->FieldByName(QStringLiteral("Month")).SetValue(month);
  dm.tblM->FieldByName(QStringLiteral("Week")).SetValue(week);
  dm.RequireKey();
  dm.GenerateDetail();
  dm.tblM->Post();
  dm.SetListSQL(QStringLiteral("SELECT Distinct CLASS,YyMmW FROM ReadBk WHERE Class=:P0 AND YyMmW=:P1"),
                {QStringLiteral("3A"), ReadingPeriod(year, month, week)});
  dm.RetrieveDocument();
}

void BareRound(DbConnection& db, int i) {
  int year = 0, month = 0, week = 0;
  Week(i, year, month, week);
  const QString period = ReadingPeriod(year, month, week);
  const QString cls = QStringLiteral("3B");
  auto run = [&](const QString& sql, const QVariantList& values) -> QSqlQuery& { return db.RunPrepared(sql, values); };
  {
    QSqlQuery& q = run(QStringLiteral("SELECT COUNT(*) FROM ReadBk WHERE Class=? AND YyMmW=?"), {cls, period});
    q.next();
    q.finish();
  }
  std::vector<std::pair<QString, int>> roll;
  {
    QSqlQuery& q = run(QStringLiteral("SELECT Code,Name,CName,Class,Sex,SeqNo FROM Student WHERE Class=? AND QDate is Null "
                                      "AND GYear=0 Order by Class,SeqNo"),
                       {cls});
    while (q.next()) roll.emplace_back(q.value(0).toString(), q.value(5).toInt());
    q.finish();
  }
  {
    TransactionGuard trx(db);
    const QString sql = QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Chi_Bk, Mal_Bk, Ing_Bk, Oth_Bk, Chi_nBk, "
                                       "Mal_nBk, Ing_nBk, Oth_nBk, NonBook, Digital, PageCnt, TotFict, TotNFict, TotAct) "
                                       "VALUES (?,?,?,?,0,0,0,0,0,0,0,0,0,0,0,0,0,0)");
    for (const auto& [code, seat] : roll) run(sql, {cls, period, seat, code}).finish();
    trx.Commit();
  }
  {
    QSqlQuery& q = run(QStringLiteral("SELECT * FROM ReadBk WHERE Class=? AND YyMmW=? ORDER BY ItemNo"), {cls, period});
    QVariantList values;
    while (q.next())
      for (int c = 0; c < q.record().count(); ++c) values << q.value(c);
    q.finish();
  }
}
}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir config;
  bench::UseOwnSettings(config);
  QApplication app(argc, argv);
  bench::QuietDatabaseUi();

  QTemporaryDir tmp;
  const QString root = app.arguments().size() > 1 ? QDir(app.arguments().at(1)).absolutePath() : tmp.path();
  const QString dbPath = bench::NewSchoolFile(root, QStringLiteral("batchdoc.fdb"));
  if (dbPath.isEmpty()) return 2;
  TSysMem mem(nullptr, [&](const QString&) { return root; });
  SysMem = &mem;
  mem.CompanyName = QStringLiteral("Bench School");
  TdmMain main;
  if (!bench::OpenNewSchool(main, dbPath)) return 1;
  DbConnection& db = *main.db;
  Generate(db);
  main.Session.Supervisor = true;
  main.Session.UserCode = QStringLiteral("SUP");
  main.Session.WorkDate = QDate(2025, 3, 31);

  TdmRead dm(main);
  std::vector<double> doc, bare;
  try {
    for (int i = 0; i < kRounds; ++i) {
      doc.push_back(bench::TimeMs([&] { DocumentRound(dm, i); }));
      bare.push_back(bench::TimeMs([&] { BareRound(db, i); }));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "round failed: %s\n", e.what());
    return 1;
  }
  const int rows = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM ReadBk WHERE Class='3A'")).toInt();
  std::printf("sheets: %d of %d students (%d rows stored)\n", kRounds, kStudents, rows);
  std::printf("  document (insert, generate, save, load): %8.2f ms\n", bench::Median(doc));
  std::printf("  bare prepared reads and inserts:         %8.2f ms\n", bench::Median(bare));
  std::printf("ratio=%.2f\n", bench::Median(doc) / bench::Median(bare));
  return rows == kRounds * kStudents ? 0 : 1;
}
