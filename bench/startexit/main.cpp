// bench_startexit [students] [folder] [rounds]
//
// The program itself (the quorvel built beside this benchmark) started and ended as a clerk does,
// on an X display (DISPLAY; Xvfb with a window manager will do) and a generated school of
// <students> students (bench/SchoolGen.h, 1,500 unless given) that its settings open at start:
//   start: from the process's start to the "Login" window shown (mapped on the display);
//   login: the name and password typed (xdotool) and Enter, to the main window shown;
//   exit:  SIGTERM at the main window (the program ends as on Exit, without its question: the
//          school closed, the settings written, the database engine shut down) to the process's end.
// Each is given on the clock and in processor time of the program (user + system, from
// /proc/<pid>/stat and the child's rusage), which the load of a busy computer moves far less.
// One unmeasured round first, then <rounds> (5 unless given); prints a line per round and
//   STARTEXIT students=<N> rounds=<n> start_ms=<median> start_min_ms=.. start_cpu_ms=<median> start_cpu_min_ms=..
//             exit_ms=.. exit_min_ms=.. exit_cpu_ms=.. exit_cpu_min_ms=.. login_ms=.. login_cpu_ms=..
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "bench/SchoolGen.h"
#include "framework/PasswordHash.h"
#include "framework/RbFuncReg.h"
#include "framework/SysFuc.h"
#include "framework/SysMems.h"
#include "bench/startexit/DisplayWatch.h"

extern char** environ;

namespace {
const QString kUser = QStringLiteral("CLERK"), kPassword = QStringLiteral("Kerani-123");

// The processor time of a running process so far, in milliseconds.
double ProcessCpuMs(pid_t pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray s = f.readAll();
  // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
  const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return 0;
  return (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// xdotool with its arguments (an argument vector, no shell).
bool Xdo(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

struct TRound {
  double StartMs = 0, StartCpuMs = 0, LoginMs = 0, LoginCpuMs = 0, ExitMs = 0, ExitCpuMs = 0;
};

// One start, login and exit of the program; empty (after saying why) when a step failed.
std::optional<TRound> RunOnce(const QString& program, const QString& cfg, const QString& schoolName) {
  TDisplayWatch watch;
  if (!watch.Ok()) {
    std::fprintf(stderr, "no X display: set DISPLAY (Xvfb :43 & DISPLAY=:43 openbox &)\n");
    return {};
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("QUORVEL_CONFIG_DIR"), cfg);
  std::vector<QByteArray> envText;
  for (const QString& e : env.toStringList()) envText.push_back(e.toLocal8Bit());
  std::vector<char*> envp;
  for (QByteArray& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  QByteArray path = QFile::encodeName(program);
  char* argv[] = {path.data(), nullptr};

  TRound r;
  QElapsedTimer clock;
  clock.start();
  pid_t pid = 0;
  if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, envp.data()) != 0) {
    std::fprintf(stderr, "cannot start %s\n", path.constData());
    return {};
  }
  auto fail = [&](const char* what) -> std::optional<TRound> {
    std::fprintf(stderr, "%s\n", what);
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return {};
  };
  const unsigned long login = watch.WaitMapped(QStringLiteral("Login"), pid, 60000);
  r.StartMs = double(clock.nsecsElapsed()) / 1e6;
  r.StartCpuMs = ProcessCpuMs(pid);
  if (!login) return fail("the Login window did not show");
  const double loginCpu0 = r.StartCpuMs;
  if (!Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(login)}) ||
      !Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), kUser}) ||
      !Xdo({QStringLiteral("key"), QStringLiteral("Tab")}) ||
      !Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), kPassword}))
    return fail("xdotool could not type the login");
  clock.restart();
  Xdo({QStringLiteral("key"), QStringLiteral("Return")});
  const unsigned long main = watch.WaitMapped(schoolName, pid, 60000);
  r.LoginMs = double(clock.nsecsElapsed()) / 1e6;
  if (!main) return fail("the main window did not show after the login");
  // The main window settles (its first paint, the events queued at its show) before the end.
  usleep(300000);
  const double cpuBeforeExit = ProcessCpuMs(pid);
  r.LoginCpuMs = cpuBeforeExit - loginCpu0;
  clock.restart();
  ::kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return fail("lost the program");
  r.ExitMs = double(clock.nsecsElapsed()) / 1e6;
  const double total = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  r.ExitCpuMs = total - cpuBeforeExit;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the program ended with status %d\n", status);
    return {};
  }
  return r;
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir config;
  bench::UseOwnSettings(config);
  QApplication app(argc, argv);
  bench::QuietDatabaseUi();
  const QStringList args = app.arguments();
  const int students = bench::StudentsArg(args);
  const int rounds = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 5;
  QTemporaryDir tmp;
  const QString root = args.size() > 2 && !args.at(2).isEmpty() ? QDir(args.at(2)).absolutePath() : tmp.path();
  const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../app/quorvel"));
  if (!QFileInfo(program).isExecutable()) {
    std::fprintf(stderr, "no program at %s\n", qPrintable(program));
    return 2;
  }

  // The school, seeded with the factory report layouts as a new school is, and a supervisor of
  // our own to log in as.
  InitReportEngine();
  const QString schoolName = QStringLiteral("Bench School");
  const QString shownName = QStringLiteral(" - SK");  // the main window's title ends with the school's name
  QString dbPath;
  {
    TSysMem mem(nullptr, [&](const QString&) { return root; });
    SysMem = &mem;
    mem.CompanyName = schoolName;
    TdmMain dm;
    dm.Session.Supervisor = true;
    dm.Session.UserCode = QStringLiteral("SUP");
    dm.Session.WorkDate = bench::kWorkDate;
    if (!bench::MakeSchool(dm, root, QStringLiteral("bench.fdb"), students)) return 1;
    dbPath = dm.db->DatabaseName();
    dm.db->ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES (?, ?, ?, 1, '')"),
                           {kUser, kUser, PasswordHash::Hash(kPassword)});
    dm.CloseDataSets();
    dm.db->Disconnect();
    SysMem = nullptr;
  }
  // The program's settings: the school opened at start, on the work date the clerk gives.
  const QString cfg = QDir(root).filePath(QStringLiteral("program-settings"));
  QDir().mkpath(cfg);
  {
    QFile ini(QDir(cfg).filePath(QStringLiteral("quorvel.ini")));
    QFile registry(QDir(cfg).filePath(QStringLiteral("registry.ini")));
    if (!ini.open(QIODevice::WriteOnly) || !registry.open(QIODevice::WriteOnly)) return 1;
    ini.write(QStringLiteral("[Company%20List]\nSK=\"%1;%2\"\n\n[Company%20Version]\nSK=%3\n\n[Default]\nCompanyName=SK\n")
                  .arg(QFileInfo(dbPath).absolutePath(), dbPath, ProgramFileVersion())
                  .toUtf8());
    registry.write(QStringLiteral("[Default]\nDefaultDrive=%1\n").arg(root).toUtf8());
  }

  std::vector<double> start, startCpu, login, loginCpu, exit, exitCpu;
  for (int i = 0; i <= rounds; ++i) {
    const std::optional<TRound> r = RunOnce(program, cfg, shownName);
    if (!r) return 1;
    std::printf("round %d%s: start %.0f ms (cpu %.0f), login %.0f ms (cpu %.0f), exit %.0f ms (cpu %.0f)\n", i,
                i == 0 ? " (unmeasured)" : "", r->StartMs, r->StartCpuMs, r->LoginMs, r->LoginCpuMs, r->ExitMs, r->ExitCpuMs);
    std::fflush(stdout);
    if (i == 0) continue;
    start.push_back(r->StartMs);
    startCpu.push_back(r->StartCpuMs);
    login.push_back(r->LoginMs);
    loginCpu.push_back(r->LoginCpuMs);
    exit.push_back(r->ExitMs);
    exitCpu.push_back(r->ExitCpuMs);
  }
  std::printf("STARTEXIT students=%d rounds=%d start_ms=%.0f start_min_ms=%.0f start_cpu_ms=%.0f start_cpu_min_ms=%.0f "
              "exit_ms=%.0f exit_min_ms=%.0f exit_cpu_ms=%.0f exit_cpu_min_ms=%.0f login_ms=%.0f login_cpu_ms=%.0f\n",
              students, rounds, bench::Median(start), Min(start), bench::Median(startCpu), Min(startCpu), bench::Median(exit),
              Min(exit), bench::Median(exitCpu), Min(exitCpu), bench::Median(login), bench::Median(loginCpu));
  return 0;
}
