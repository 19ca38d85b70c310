#pragma once
// Kill tests: the test program runs itself again as a child that works on the parent's school
// and kills itself (SIGKILL: no clean-up, no rollback, as when the power goes) at a chosen point.
// The child is told what to do by an environment variable; it branches off in its test class's
// initTestCase (run before the test function named, which it never reaches).
//
//   parent:  QVERIFY(qvtest::RunKilledChild("QUORVEL_X_KILL", {path, "3"}, "tst_X", "killed", &output));
//   child:   if (qEnvironmentVariableIsSet("QUORVEL_X_KILL")) RunChild(qvtest::KillChildArgs("QUORVEL_X_KILL"));
//            ... progress = qvtest::KillAtCall(n);
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <csignal>
#include <functional>
#include <unistd.h>

#include "tests/support/School.h"

namespace qvtest {

// The child's school: the parent's database (path) opened, a supervisor logged in with the data
// folder given (where the processes mark that they run).
inline void OpenParentSchool(School& school, const QString& path, const QString& dataFolder) {
  school.Open(path);
  TSessionInfo& login = school.main->Session;
  login = TSessionInfo{};
  login.UserCode = QStringLiteral("SUP");
  login.Supervisor = true;
  login.WorkDate = QDate::currentDate();
  login.DataPath = dataFolder;
}

// The arguments the parent gave the child.
inline QStringList KillChildArgs(const char* env) { return qEnvironmentVariable(env).split(u'\n'); }

// A progress callback that kills the process at its n-th call (1 = the first).
inline std::function<void(int, const QString&)> KillAtCall(int n) {
  return [n, calls = 0](int, const QString&) mutable {
    if (++calls == n) std::raise(SIGKILL);
  };
}

// The child of a process that reports its progress: opens the parent's school (args: path, data
// folder, call) and runs the process through `run`, giving it a progress callback that kills the
// child at that call. The child exits with 3 when the process ended before the call, with 4 when
// it failed.
[[noreturn]] inline void RunProcessKillChild(
    const QStringList& args, const std::function<void(School&, std::function<void(int, const QString&)>)>& run) {
  int status = 3;
  try {
    School school;
    OpenParentSchool(school, args[0], args[1]);
    run(school, KillAtCall(args[2].toInt()));
  } catch (...) {
    status = 4;
  }
  ::_exit(status);
}

// Runs the child and waits for its end: true when it was killed (by its own SIGKILL); output
// gets what it printed, and its exit code when it ended by itself.
inline bool RunKilledChild(const char* env, const QStringList& args, const QString& testClass,
                           const QString& testFunction, QString* output) {
  QProcess child;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QString::fromLatin1(env), args.join(u'\n'));
  child.setProcessEnvironment(e);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-only"), testClass, testFunction});
  const bool ended = child.waitForFinished(600000);
  if (!ended) child.kill();
  child.waitForFinished(-1);
  if (output)
    *output = QStringLiteral("exit %1: %2").arg(child.exitCode()).arg(QString::fromLocal8Bit(child.readAll()));
  return ended && child.exitStatus() == QProcess::CrashExit;
}

// The processes of this computer whose command line holds the text (a file a killed program's
// child works on), each as "pid: command line".
inline QStringList ProcessesNaming(const QString& text) {
  QStringList found;
  const QDir proc(QStringLiteral("/proc"));
  for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    if (pid.toLongLong(&number) == QCoreApplication::applicationPid() || !number) continue;
    QFile f(proc.filePath(pid + QStringLiteral("/cmdline")));
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString line = QString::fromLocal8Bit(f.readAll().replace('\0', ' ')).trimmed();
    if (line.contains(text)) found << pid + QStringLiteral(": ") + line;
  }
  return found;
}

// The files the work marks in a mark folder name ("file=" lines).
inline QStringList MarkedFiles(const QString& markFolder) {
  QStringList files;
  const QDir dir(markFolder);
  for (const QString& name : dir.entryList({QStringLiteral("Making-*.mark")}, QDir::Files)) {
    QFile mark(dir.filePath(name));
    if (!mark.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : mark.readAll().split('\n'))
      if (line.startsWith("file=")) files << QString::fromUtf8(line.mid(5));
  }
  return files;
}

// Every row of every table of the database, as text, sorted: the whole state of a school, to
// compare before and after.
template <class Db>
QStringList AllRows(Db& db) {
  QStringList tables, rows;
  QSqlQuery t = db.Execute(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"));
  while (t.next()) tables << t.value(0).toString();
  for (const QString& table : tables) {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    const int columns = q.record().count();
    while (q.next()) {
      QStringList v;
      for (int i = 0; i < columns; ++i) v << q.value(i).toString();
      rows << table + u':' + v.join(u'|');
    }
  }
  rows.sort();
  return rows;
}

}  // namespace qvtest
