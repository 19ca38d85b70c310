// bench_batchdoc <students> [folder]
//
// A school of <students> current students in 48 classes (6 standards of 8). Each of 200 rounds
// makes a new weekly reading sheet (TdmRead) for a class of standards' first four classes, in
// turn, and a week of its own: the header typed, the rows generated from the class list, the
// sheet saved, then loaded again. Against it, the plain work of the same rows on the matching
// class of the last four: the key check, the class's description and the class list (the
// connection's kept reads), the rows (every column bound) inserted
// with one prepared statement in one transaction, and the stored rows read back with their
// students' names in a read-only transaction. Rounds alternate after a warm-up; prints the
// RESULT line of path batchdoc. Given a folder, the school is created there and left (a folder in
// memory, such as /dev/shm, leaves out the disk's waits on each commit).
#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/BenchSupport.h"
#include "framework/DBStructureEngine.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "framework/kvReadFuc.h"
#include "platform/db/Connection.h"
#include "platform/db/FbShim.h"
#include "reading/kdReadDm.h"

namespace {
constexpr int kStandards = 6, kClassesPerStandard = 8, kRounds = 200;

QString ClassCode(int standard, int c) { return QString::number(standard) + QChar(u'A' + c); }

// The class of round i: the document's among each standard's first half, the plain code's the
// matching class of the second half.
QString RoundClass(int i, bool plain) {
  const int k = i % (kStandards * kClassesPerStandard / 2);
  return ClassCode(1 + k / (kClassesPerStandard / 2), k % (kClassesPerStandard / 2) + (plain ? kClassesPerStandard / 2 : 0));
}

void Generate(DbConnection& db, int students) {
  TransactionGuard trx(db);
  for (const char* t : {"Class", "Student", "ReadBk", "SysConfig"})
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (0)"));
  const int classes = kStandards * kClassesPerStandard;
  for (int k = 0; k < classes; ++k) {
    const QString cls = ClassCode(1 + k / kClassesPerStandard, k % kClassesPerStandard);
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, ?, 0)"),
                       {cls, QStringLiteral("Class ") + cls, cls.left(1), 1 + k % kClassesPerStandard});
    for (int n = 1; n <= students / classes + (k < students % classes ? 1 : 0); ++n)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear) "
                                        "VALUES (?, ?, '', ?, ?, ?, 0)"),
                         {cls + QStringLiteral("%1").arg(n, 3, 10, QChar(u'0')), QStringLiteral("Student %1").arg(n), cls,
                          QLatin1String(n % 2 ? "M" : "F"), n});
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
  const QString cls = RoundClass(i, false);
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
  dm.tblM->FieldByName(QStringLiteral("Year")).SetValue(year);
  dm.tblM->FieldByName(QStringLiteral("Month")).SetValue(month);
  dm.tblM->FieldByName(QStringLiteral("Week")).SetValue(week);
  dm.RequireKey();
  dm.GenerateDetail();
  dm.tblM->Post();
  dm.SetListSQL(QStringLiteral("SELECT Distinct CLASS,YyMmW FROM ReadBk WHERE Class=:P0 AND YyMmW=:P1"),
                {cls, ReadingPeriod(year, month, week)});
  dm.RetrieveDocument();
}

void BareRound(DbConnection& db, int i) {
  int year = 0, month = 0, week = 0;
  Week(i, year, month, week);
  const QString period = ReadingPeriod(year, month, week);
  const QString cls = RoundClass(i, true);
  auto run = [&](const QString& sql, const QVariantList& values) -> QSqlQuery& { return db.RunPrepared(sql, values); };
  // A read of its own in a read-only transaction, as the connection offers it.
  auto read = [&](const QString& sql, const QVariantList& values) {
    QSqlQuery q = db.PrepareRead(sql);
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) db.Fail(q.lastError(), sql);
    return q;
  };
  // The two lookups as the connection's kept reads, the cheapest it offers.
  (void)db.ReadScalar(QStringLiteral("SELECT COUNT(*) FROM ReadBk WHERE Class=? AND YyMmW=?"), {cls, period});
  (void)db.ReadScalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls});
  std::vector<std::pair<QString, int>> roll;
  {
    QSqlQuery& q = db.RunRead(QStringLiteral("SELECT Code,Name,CName,Class,Sex,SeqNo FROM Student WHERE Class=? AND QDate is Null "
                                             "AND GYear=0 Order by Class,SeqNo"),
                              {cls});
    while (q.next()) roll.emplace_back(q.value(0).toString(), q.value(5).toInt());
    q.finish();
  }
  {
    TransactionGuard trx(db);
    const QString sql = QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Chi_Bk, Mal_Bk, Ing_Bk, Oth_Bk, Chi_nBk, "
                                       "Mal_nBk, Ing_nBk, Oth_nBk, NonBook, Digital, PageCnt, TotFict, TotNFict, TotAct) "
                                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Every column of a row as the sheet holds it (a new sheet's counts are 0).
    for (const auto& [code, seat] : roll) {
      QVariantList row{cls, period, seat, code};
      for (int c = 0; c < 14; ++c) row << 0;
      run(sql, row).finish();
    }
    trx.Commit();
  }
  {
    QSqlQuery q = read(QStringLiteral("SELECT d.*, s.Name, s.CName, s.Sex FROM ReadBk d LEFT JOIN Student s ON s.Code=d.StuID "
                                      "AND s.GYear=0 WHERE d.Class=? AND d.YyMmW=? ORDER BY d.ItemNo"),
                       {cls, period});
    const int columns = q.record().count();
    QVariantList values;
    while (q.next())
      for (int c = 0; c < columns; ++c) values << q.value(c);
    q.finish();
  }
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
  const QString dbPath = bench::NewSchoolFile(root, QStringLiteral("batchdoc.fdb"));
  if (dbPath.isEmpty()) return 2;
  TSysMem mem(nullptr, [&](const QString&) { return root; });
  SysMem = &mem;
  mem.CompanyName = QStringLiteral("Bench School");
  TdmMain main;
  if (!bench::OpenNewSchool(main, dbPath)) return 1;
  DbConnection& db = *main.db;
  Generate(db, students);
  main.Session.Supervisor = true;
  main.Session.UserCode = QStringLiteral("SUP");
  main.Session.WorkDate = QDate(2025, 3, 31);

  TdmRead dm(main);
  // Each round (the warm-up's too) makes the sheets of a week of its own.
  int docRound = 0, plainRound = 0;
  try {
    bench::Compare("batchdoc", students, kRounds, [&] { DocumentRound(dm, docRound++); }, [&] { BareRound(db, plainRound++); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "round failed: %s\n", e.what());
    return 1;
  }
  // What one more sheet of each takes of the engine.
  auto statements = [](const char* side, const std::function<void()>& round) {
    const quint64 p = FbShim::PrepareCount(), e = FbShim::ExecuteCount(), t = FbShim::TransactionCount();
    round();
    std::printf("%s sheet: %llu statements prepared, %llu run, %llu transactions\n", side,
                FbShim::PrepareCount() - p, FbShim::ExecuteCount() - e, FbShim::TransactionCount() - t);
  };
  statements("program", [&] { DocumentRound(dm, docRound++); });
  statements("plain", [&] { BareRound(db, plainRound++); });
  const int rows = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM ReadBk")).toInt();
  std::printf("sheets: %d rounds each, %d students (%d rows stored)\n", kRounds + 1, students, rows);
  return 0;
}
