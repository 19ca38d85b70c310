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
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/DBStructureUi.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "platform/db/Connection.h"
#include "platform/db/FbEngine.h"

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

// The processor time this process spent on f, in milliseconds: on a busy computer it moves far
// less than the time on the clock.
inline double CpuMs(const std::function<void()>& f) {
  timespec a{}, b{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
  f();
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
  return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6;
}

inline double TimeMs(const std::function<void()>& f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

// Before the database engine loads: its lock folder "engine-lock" in the given folder, unless
// QUORVEL_ENGINE_LOCK is set (a child of a benchmark shares its parent's), so that a benchmark
// never shares the lock folder of the program's processes on this computer.
inline void UseOwnEngineLock(const QTemporaryDir& folder) {
  if (qEnvironmentVariableIsEmpty("QUORVEL_ENGINE_LOCK"))
    qputenv("QUORVEL_ENGINE_LOCK", QFile::encodeName(folder.filePath(QStringLiteral("engine-lock"))));
  FbEngine::UseProgramLockFolder();
}

// Before the application object: settings in the given folder unless one is set, the engine's
// lock folder in it (UseOwnEngineLock), no display.
inline void UseOwnSettings(const QTemporaryDir& config) {
  if (qEnvironmentVariableIsEmpty("QUORVEL_CONFIG_DIR")) qputenv("QUORVEL_CONFIG_DIR", config.path().toLocal8Bit());
  UseOwnEngineLock(config);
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

// The TIMES line RunGrowth reads: the medians and the fastest rounds of path and plain.
inline void PrintTimes(const char* name, int students, const std::vector<double>& p, const std::vector<double>& b) {
  std::printf("TIMES path=%s students=%d path_ms=%.2f plain_ms=%.2f path_min_ms=%.2f plain_min_ms=%.2f\n", name, students,
              Median(p), Median(b), *std::min_element(p.begin(), p.end()), *std::min_element(b.begin(), b.end()));
  std::fflush(stdout);
}

// Times path and plain alternately (plain first in even rounds, path first in odd ones) and
// prints the RESULT line. Each round answers its own time in milliseconds, so that it can leave
// out what only sets it up.
inline void CompareRounds(const char* name, int students, int rounds, const std::function<double()>& path,
                          const std::function<double()>& plain) {
  std::vector<double> p, b, pCpu, bCpu;
  double peak = 0;
  // Each round's processor time too (the whole round, its setup included): on a computer others
  // share, the time on the clock of a round moves with their load, its processor time far less.
  auto runPath = [&] {
    ResetPeak();
    pCpu.push_back(CpuMs([&] { p.push_back(path()); }));
    peak = std::max(peak, PeakMb());
  };
  auto runPlain = [&] { bCpu.push_back(CpuMs([&] { b.push_back(plain()); })); };
  // One round of each first, unmeasured: the database's pages and the code are warm for both.
  path();
  plain();
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      runPlain();
      runPath();
    } else {
      runPath();
      runPlain();
    }
  }
  std::printf("%s: path %.1f ms, plain %.1f ms (medians of %d)\n", name, Median(p), Median(b), rounds);
  std::printf("RESULT path=%s students=%d ratio_min=%.2f ratio_med=%.2f peak_mb=%.0f\n", name, students,
              *std::min_element(p.begin(), p.end()) / *std::min_element(b.begin(), b.end()), Median(p) / Median(b), peak);
  std::printf("CPU path=%s students=%d ratio_min=%.2f ratio_med=%.2f path_cpu_ms=%.0f plain_cpu_ms=%.0f\n", name, students,
              *std::min_element(pCpu.begin(), pCpu.end()) / *std::min_element(bCpu.begin(), bCpu.end()),
              Median(pCpu) / Median(bCpu), Median(pCpu), Median(bCpu));
  PrintTimes(name, students, p, b);
}

// The same for rounds timed whole.
inline void Compare(const char* name, int students, int rounds, const std::function<void()>& path,
                    const std::function<void()>& plain) {
  CompareRounds(name, students, rounds, [&] { return TimeMs(path); }, [&] { return TimeMs(plain); });
}

// ---- Growth: how the times of each path grow with the school.
//
// "<benchmark> --growth [from] [to]" (1,500 and 3,000 unless given) runs the program itself once
// at each number of students, a child process each (on the CPUs this process may use: start it
// under taskset to pin both), passes their output through, and then prints for every path timed
// at both sizes
//   GROWTH path=<name> from=<from> to=<to> program_x=<path time at to / at from> floor_x=<the same of the plain code>
// with the fastest round of each side at each size, since a busy computer only adds time to a
// round (the medians, which the load of the moment moves, are in the TIMES lines). A program_x no
// greater than to / from is linear or better. Answers the exit code, or -1 when
// the program was not asked for the growth (the first argument is not --growth); a benchmark's
// main starts with
//   if (const int rc = bench::RunGrowth(argc, argv); rc >= 0) return rc;

// Runs `program count` and answers its TIMES lines by path: {path ms, plain ms} of the fastest
// rounds; its output passed through. Empty (after saying so) when it failed.
inline std::map<std::string, std::pair<double, double>> RunCounted(const char* program, int count) {
  std::map<std::string, std::pair<double, double>> times;
  int out[2];
  if (::pipe(out) != 0) return times;
  std::fflush(stdout);
  const std::string n = std::to_string(count);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    char* const args[] = {const_cast<char*>(program), const_cast<char*>(n.c_str()), nullptr};
    ::execv(program, args);
    ::_exit(127);
  }
  ::close(out[1]);
  if (child < 0) {
    ::close(out[0]);
    return times;
  }
  FILE* in = ::fdopen(out[0], "r");
  char line[4096];
  while (in && std::fgets(line, sizeof line, in)) {
    std::fputs(line, stdout);
    std::fflush(stdout);
    char path[256];
    int students = 0;
    double pathMs = 0, plainMs = 0, pathMin = 0, plainMin = 0;
    if (std::sscanf(line, "TIMES path=%255s students=%d path_ms=%lf plain_ms=%lf path_min_ms=%lf plain_min_ms=%lf", path,
                    &students, &pathMs, &plainMs, &pathMin, &plainMin) == 6)
      times[path] = {pathMin, plainMin};
  }
  if (in) std::fclose(in);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::fprintf(stderr, "the run at %d students failed (status %d)\n", count, status);
  return times;
}

inline int RunGrowth(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) != "--growth") return -1;
  const int from = argc > 2 ? std::atoi(argv[2]) : 1500, to = argc > 3 ? std::atoi(argv[3]) : 3000;
  if (from <= 0 || to <= 0) {
    std::fprintf(stderr, "usage: %s --growth [from] [to]\n", argv[0]);
    return 2;
  }
  // The program's own file, whatever the directory it was started from.
  char self[4096];
  const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return 1;
  self[len] = 0;
  const auto small = RunCounted(self, from), large = RunCounted(self, to);
  int printed = 0;
  for (const auto& [path, t] : small) {
    const auto other = large.find(path);
    if (other == large.end() || t.first <= 0 || t.second <= 0) continue;
    std::printf("GROWTH path=%s from=%d to=%d program_x=%.2f floor_x=%.2f\n", path.c_str(), from, to,
                other->second.first / t.first, other->second.second / t.second);
    ++printed;
  }
  std::fflush(stdout);
  return printed > 0 ? 0 : 1;
}

}  // namespace bench
