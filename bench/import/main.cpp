// bench_import [kind]
//
// The peak memory of the imports fed files far larger than what they can store: the mark-sheet
// import (TMarkImport::Connect and Import on a new school) of
//   csv-commas    a 30 MB CSV file of one line of 30 million commas,
//   csv-trailing  a 60 MB CSV file: the columns' names, one student's marks and 60 million commas,
//   csv-quoted    a 30 MB CSV file of the columns' names and ten million empty quoted cells,
// and the HEM import (THemImport::Run over the SQLite ODBC driver, through a data source set to
// StepAPI=0, under which the driver reads a whole result before its first row) of
//   hem           100,000 students each with a 5,000-character address (the first row is refused),
//   hem-walk      9,999 students (as many as one import can number) each with a 5,000-character
//                 remark the import does not keep, the last refused for a NUL in the name: every
//                 row is read and inserted.
// Each kind runs in a process of its own (a child of this program when no kind is given), so its
// peak is its own, and prints
//   RESULT path=import-<kind> peak_mb=<N> seconds=<s> outcome="<the import's first line>"
// Benchmarks print figures; the tests never run them.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/SchoolGen.h"
#include "exchange/kdHemImp.h"
#include "marks/MarkImpData.h"
#include "platform/core/Errors.h"

namespace {

const char* kOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
const QStringList kKinds{QStringLiteral("csv-commas"), QStringLiteral("csv-trailing"), QStringLiteral("csv-quoted"),
                         QStringLiteral("hem"), QStringLiteral("hem-walk")};

bool WriteCsv(const QString& path, const QString& kind) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const QByteArray commas(1 << 20, ',');
  if (kind == u"csv-commas") {
    for (int i = 0; i < 30; ++i) f.write(commas);
  } else if (kind == u"csv-trailing") {
    f.write("Title,Code,SeqNo,Mark\r\n1ABM-20261,S0001,1,50");
    for (int i = 0; i < 60; ++i) f.write(commas);
    f.write("\r\n");
  } else {
    f.write("Title,Code,SeqNo,Mark\r\n");
    QByteArray quoted;
    for (int i = 0; i < (1 << 18); ++i) quoted += "\"\",";
    for (int i = 0; i < 40; ++i) f.write(quoted);  // 10.5 million cells, 31 MB
    f.write("\r\n");
  }
  return true;
}

// The SQLite database behind the data source "Hem", with TMurid rows of 5,000-character addresses
// (or, to walk, short addresses, 5,000-character remarks and a NUL in the last name).
bool MakeHemSource(const QString& folder, int students, bool walk) {
  const QDir dir(folder);
  qputenv("ODBCINI", dir.filePath(QStringLiteral("odbc.ini")).toUtf8());
  qputenv("ODBCSYSINI", folder.toUtf8());
  QFile(dir.filePath(QStringLiteral("odbcinst.ini"))).open(QIODevice::WriteOnly);
  QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
  if (!ini.open(QIODevice::WriteOnly)) return false;
  ini.write(QStringLiteral("[Hem]\nDriver=%1\nDatabase=%2\nStepAPI=0\n")
                .arg(QLatin1String(kOdbcDriver), dir.filePath(QStringLiteral("hem.db")))
                .toUtf8());
  ini.close();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("hem_make"));
    db.setDatabaseName(QStringLiteral("Hem"));
    if (!db.open()) {
      std::fprintf(stderr, "HEM source: %s\n", qPrintable(db.lastError().text()));
      return false;
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE TMurid (NoKP TEXT, Nama TEXT, \"KodTingkatan/Tahun\" TEXT, NamaKelas TEXT, "
                          "KodJantina TEXT, Alamat TEXT, Catatan TEXT)"));
    q.exec(QStringLiteral("CREATE TABLE TBantuan (NoKP TEXT, KodJenisBantuanKPM TEXT, SRP INTEGER, SR1 INTEGER, SR2 INTEGER, "
                          "SR3 INTEGER, SR4 INTEGER, SR5 INTEGER, SR6 INTEGER)"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO TMurid VALUES (?, ?, 'D4', '4 Mawar', 'L', ?, ?)"));
    const QString text = QString(5000, u'A');
    for (int i = 0; i < students; ++i) {
      q.addBindValue(QStringLiteral("IC%1").arg(i));
      q.addBindValue(QStringLiteral("PELAJAR %1").arg(i));
      q.addBindValue(walk ? QStringLiteral("JALAN %1").arg(i) : text);
      q.addBindValue(walk ? text : QString());
      if (!q.exec()) {
        std::fprintf(stderr, "HEM source: %s\n", qPrintable(q.lastError().text()));
        return false;
      }
    }
    if (walk) q.exec(QStringLiteral("UPDATE TMurid SET Nama = 'ALI' || char(0) || 'ABU' WHERE NoKP = 'IC%1'").arg(students - 1));
    db.commit();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("hem_make"));
  return true;
}

bool MakeSourceInChild(const QTemporaryDir& dir, bool walk) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("make-hem"), dir.path(), QLatin1String(walk ? "1" : "0")});
  child.waitForFinished(-1);
  qputenv("ODBCINI", dir.filePath(QStringLiteral("odbc.ini")).toUtf8());
  qputenv("ODBCSYSINI", dir.path().toUtf8());
  return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

int RunKind(const QString& kind) {
  QTemporaryDir work;
  bench::UseOwnSettings(work);
  QTemporaryDir dir;
  TdmMain dm;
  bench::QuietDatabaseUi();
  const QString school = bench::NewSchoolFile(dir.path(), QStringLiteral("IMPORT.FDB"));
  if (school.isEmpty() || !bench::OpenNewSchool(dm, school)) return 1;
  DbConnection& db = *dm.db;
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (StDate1) VALUES ('2026-01-05')"));
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('4M', 'Mawar', '4', 1, 0)"));
  TSessionInfo session;
  session.UserCode = QStringLiteral("SUP");
  session.Supervisor = true;
  session.WorkDate = QDate(2026, 3, 2);
  QString outcome;
  QElapsedTimer t;
  if (kind.startsWith(u"hem")) {
    // The source is made by a process of its own, so what making it held is not counted.
    if (!MakeSourceInChild(dir, kind == u"hem-walk")) return 1;
    bench::ResetPeak();
    t.start();
    try {
      THemImport import(db, OpenHemDataSource(QStringLiteral("hem_bench")), session);
      outcome = QStringLiteral("imported %1").arg(import.Run({QStringLiteral("4A"), QStringLiteral("4Z"), QStringLiteral("S0001")}));
    } catch (const EQuorvelError& e) {
      outcome = e.Message();
    }
  } else {
    const QString file = dir.filePath(kind + QStringLiteral(".csv"));
    if (!WriteCsv(file, kind)) return 1;
    bench::ResetPeak();
    t.start();
    try {
      TMarkImport import(db, session);
      import.Connect(file);
      import.Import();
      outcome = import.CompletionMessage();
    } catch (const EQuorvelError& e) {
      outcome = e.Message();
    }
  }
  const double seconds = double(t.elapsed()) / 1000.0;
  std::printf("RESULT path=import-%s peak_mb=%.0f seconds=%.1f outcome=\"%s\"\n", qPrintable(kind), bench::PeakMb(), seconds,
              qPrintable(outcome.section(u'\n', 0, 0).left(120)));
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 3 && args[0] == u"make-hem") {
    const bool walk = args[2] == u"1";
    const bool ok = MakeHemSource(args[1], walk ? 9'999 : 100'000, walk);
    return ok ? 0 : 1;
  }
  if (!args.isEmpty()) return RunKind(args.first());
  int failed = 0;
  for (const QString& kind : kKinds) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(app.applicationFilePath(), {kind});
    child.waitForFinished(-1);
    std::fputs(child.readAllStandardOutput().constData(), stdout);
    std::fflush(stdout);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
