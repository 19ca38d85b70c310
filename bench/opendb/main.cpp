// bench_opendb <students> [folder]
//
// Creates a school database of <students> students (embedded engine, bench/SchoolGen.h's school),
// then opens it again several times and prints the times: a bare connect, an open of an
// up-to-date school, and an open that compares every table with the schema (the database's schema
// stamp cleared, as after a program update that changed a table). The RESULT line of path opendb sets the up-to-date open
// against the plain work an open must do: connect, read the structure stamp, clear the document
// number locks nobody holds and read the school's own row. Given a folder, the school is created
// there and left for inspection; otherwise in a temporary folder.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/SchoolGen.h"
#include "framework/DBStructureEngine.h"
#include "framework/SysFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "framework/kvSchema.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"

int main(int argc, char** argv) {
  if (const int rc = bench::RunGrowth(argc, argv); rc >= 0) return rc;
  // Settings of our own, never the user's.
  QTemporaryDir config;
  bench::UseOwnSettings(config);
  QApplication app(argc, argv);
  bench::QuietDatabaseUi();

  const int students = bench::StudentsArg(app.arguments());
  QTemporaryDir tmp;
  QString root = app.arguments().size() > 2 ? QDir(app.arguments().at(2)).absolutePath() : tmp.path();
  const QString dbPath = bench::NewSchoolFile(root, QStringLiteral("bench.fdb"));
  if (dbPath.isEmpty()) return 2;
  const QString folder = QFileInfo(dbPath).absolutePath();

  TSysMem mem(nullptr, [&](const QString&) { return root; });
  SysMem = &mem;
  mem.CompanyName = QStringLiteral("Bench School");
  TdmMain dm;
  auto open = [&](bool createNew) {
    TDBTableList list;
    dm.DefineTables(list);
    TOpenDbOptions opt;
    opt.CreateNew = createNew;
    if (!OpenCompanyDatabase(*dm.db, folder, dbPath, list, opt)) {
      std::fprintf(stderr, "open failed\n");
      std::exit(1);
    }
    dm.CloseDataSets();
    dm.db->Disconnect();
  };

  const double create = bench::TimeMs([&] {
    open(true);
    dm.db->Connect();
    // The ranking the school is generated with checks the user's right: the supervisor's.
    dm.Session.Supervisor = true;
    dm.Session.UserCode = QStringLiteral("SUP");
    bench::GenerateSchool(dm, students);
    dm.CloseDataSets();
    dm.db->Disconnect();
  });
  constexpr int kRuns = 7;
  std::vector<double> bare, checked;
  for (int i = 0; i < kRuns; ++i) {
    bare.push_back(bench::TimeMs([&] {
      DbConnection c;
      c.SetDatabaseName(dbPath);
      c.Connect();
      c.Disconnect();
    }));
    {
      // The database's schema stamp cleared, as after an update that changed a table.
      DbConnection c;
      c.SetDatabaseName(dbPath);
      c.Connect();
      c.ExecuteNonQuery(QStringLiteral("COMMENT ON TABLE Company IS NULL"));
      c.Disconnect();
    }
    checked.push_back(bench::TimeMs([&] { open(false); }));
  }
  bench::Compare("opendb", students, kRuns, [&] { open(false); },
                 [&] {
                   DbConnection c;
                   c.SetDatabaseName(dbPath);
                   c.Connect();
                   (void)c.Scalar(QStringLiteral("SELECT CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$DATABASE"));
                   c.ExecuteNonQuery(QStringLiteral("DELETE FROM DocNoLck"));
                   bench::ReadAll(c, QStringLiteral("SELECT * FROM Company"));
                   c.Disconnect();
                 });
  // The parts of the structure check on an open connection: the schema built, the database's
  // structure read, and the compare of every table (fields and indexes).
  std::vector<double> define, load, compare;
  {
    DbConnection c;
    c.SetDatabaseName(dbPath);
    c.Connect();
    for (int i = 0; i < kRuns; ++i) {
      TDBTableList schema;
      define.push_back(bench::TimeMs([&] {
        dm.DefineTables(schema);
        AddSystemTables(schema);
      }));
      TDBTableList existing;
      load.push_back(bench::TimeMs([&] { existing.LoadFromDatabase(c); }));
      compare.push_back(bench::TimeMs([&] {
        int differing = 0;
        for (int t = 0; t < schema.Count(); ++t)
          if (const TDBStructure* old = existing.Find(schema.Items(t).TableName))
            differing += StructureDiffers(schema.Items(t), *old) || !MissingIndexes(schema.Items(t), *old).empty();
        if (differing) std::fprintf(stderr, "%d tables differ\n", differing);
      }));
    }
  }
  TDBTableList list;
  dm.DefineTables(list);
  AddSystemTables(list);
  std::printf("database: %s (%d tables)\n", qPrintable(dbPath), list.Count());
  std::printf("create school database of %d students: %9.1f ms\n", students, create);
  std::printf("bare connect (median of %d):       %9.1f ms\n", kRuns, bench::Median(bare));
  std::printf("open with structure check (median): %8.1f ms\n", bench::Median(checked));
  std::printf("  of which: schema built %.1f ms, structure read %.1f ms, compared %.1f ms (medians)\n", bench::Median(define),
              bench::Median(load), bench::Median(compare));
  SysMem = nullptr;
  return 0;
}
