#pragma once
// What every benchmark program shares: timing, the median of repeated runs, settings of its own
// (never the user's), the database messages printed instead of shown, and a fresh school file.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "framework/DBStructureUi.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "platform/db/Connection.h"

namespace bench {

// A statement of the plain code: the connection's kept statement, bound and run; the caller
// reads it and finishes it.
inline QSqlQuery& Run(DbConnection& db, const QString& sql, const QVariantList& values) { return db.RunPrepared(sql, values); }

// What plain code reads: every row and column of a query (the connection's kept statement),
// each row handed to `row` when given; the number of rows.
inline int ReadAll(DbConnection& db, const QString& sql, const QVariantList& values = {},
                   const std::function<void(const QSqlQuery&)>& row = {}) {
  QSqlQuery& q = Run(db, sql, values);
  int rows = 0;
  const int n = q.record().count();
  while (q.next()) {
    for (int i = 0; i < n; ++i) (void)q.value(i);
    if (row) row(q);
    ++rows;
  }
  q.finish();
  return rows;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double TimeMs(const std::function<void()>& f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

// Before the application object: settings in the given folder unless one is set, no display.
inline void UseOwnSettings(const QTemporaryDir& config) {
  if (qEnvironmentVariableIsEmpty("QUORVEL_CONFIG_DIR")) qputenv("QUORVEL_CONFIG_DIR", config.path().toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
}

// After it: the database's questions answered No, its messages printed.
inline void QuietDatabaseUi() {
  DbUi().ShowProgress = false;
  DbUi().Confirm = [](const QString&, const QString&) { return false; };
  DbUi().Information = [](const QString& t) { std::fprintf(stderr, "info: %s\n", qPrintable(t)); };
  DbUi().Error = [](const QString& t) { std::fprintf(stderr, "error: %s\n", qPrintable(t)); };
}

// The school file <root>/Data/Bench/<fileName>, its folder made; empty (after saying so) when
// the file exists already, since a benchmark creates its school.
inline QString NewSchoolFile(const QString& root, const QString& fileName) {
  const QString folder = root + QStringLiteral("/Data/Bench");
  QDir().mkpath(folder);
  const QString path = folder + u'/' + fileName;
  if (QFileInfo::exists(path)) {
    std::fprintf(stderr, "%s exists already; give an empty folder\n", qPrintable(path));
    return {};
  }
  return path;
}

// Creates the school file with the whole schema and connects `dm` to it; false (after saying so)
// when it could not be made.
inline bool OpenNewSchool(TdmMain& dm, const QString& dbPath) {
  TDBTableList list;
  dm.DefineTables(list);
  TOpenDbOptions opt;
  opt.CreateNew = true;
  if (OpenCompanyDatabase(*dm.db, QFileInfo(dbPath).absolutePath(), dbPath, list, opt)) return true;
  std::fprintf(stderr, "open failed\n");
  return false;
}

// N from the first argument (a positive number), else the default.
inline int StudentsArg(const QStringList& args, int fallback = 1500) {
  bool ok = false;
  const int n = args.size() > 1 ? args.at(1).toInt(&ok) : 0;
  return ok && n > 0 ? n : fallback;
}

// ---- Memory: the resident high-water mark of the process, reset before a measured round.

inline double PeakMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

inline void ResetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Times path and plain alternately (plain first in even rounds, path first in odd ones) and
// prints the RESULT line. Each round answers its own time in milliseconds, so that it can leave
// out what only sets it up.
inline void CompareRounds(const char* name, int students, int rounds, const std::function<double()>& path,
                          const std::function<double()>& plain) {
  std::vector<double> p, b;
  double peak = 0;
  auto runPath = [&] {
    ResetPeak();
    p.push_back(path());
    peak = std::max(peak, PeakMb());
  };
  // One round of each first, unmeasured: the database's pages and the code are warm for both.
  path();
  plain();
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      b.push_back(plain());
      runPath();
    } else {
      runPath();
      b.push_back(plain());
    }
  }
  std::printf("%s: path %.1f ms, plain %.1f ms (medians of %d)\n", name, Median(p), Median(b), rounds);
  std::printf("RESULT path=%s students=%d ratio_min=%.2f ratio_med=%.2f peak_mb=%.0f\n", name, students,
              *std::min_element(p.begin(), p.end()) / *std::min_element(b.begin(), b.end()), Median(p) / Median(b), peak);
  std::fflush(stdout);
}

// The same for rounds timed whole.
inline void Compare(const char* name, int students, int rounds, const std::function<void()>& path,
                    const std::function<void()>& plain) {
  CompareRounds(name, students, rounds, [&] { return TimeMs(path); }, [&] { return TimeMs(plain); });
}

}  // namespace bench
