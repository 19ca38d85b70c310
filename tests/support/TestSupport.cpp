#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace qvtest {
namespace {
std::unique_ptr<QTemporaryDir>& configDir() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}
}  // namespace

namespace {
constexpr auto kLockPrefix = "quorvel-fblock-";

// The embedded engine's lock folder of this test program, removed when the program ends.
struct EngineLockFolder {
  QString path;
  ~EngineLockFolder() {
    if (!path.isEmpty()) QDir(path).removeRecursively();
  }
};
EngineLockFolder& engineLock() {
  static EngineLockFolder folder;
  return folder;
}

// Each test program gives the embedded engine a lock folder of its own (the engine's default is
// one folder for the whole machine, which a killed program can leave held, so that every later
// embedded open waits), and the program it starts the same one (the program chooses its engine's
// folder itself, from QUORVEL_ENGINE_LOCK). Child processes inherit it, so a parent and its child
// still share the locks of the databases they both open. Folders left by killed programs are
// removed.
void IsolateEngineLock() {
  const bool own = !qEnvironmentVariableIsSet("FIREBIRD_LOCK");
  if (!own && qEnvironmentVariableIsSet("QUORVEL_ENGINE_LOCK")) return;
  const QDir tmp(QDir::tempPath());
  const QString prefix = QLatin1String(kLockPrefix);
  for (const QString& name : tmp.entryList({prefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const qint64 pid = name.mid(prefix.size()).toLongLong(&ok);
    if (ok && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) QDir(tmp.filePath(name)).removeRecursively();
  }
  const QString path = tmp.filePath(prefix + QString::number(::getpid()));
  if (!QDir().mkpath(path)) return;
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  engineLock().path = path;
  if (!qEnvironmentVariableIsSet("QUORVEL_ENGINE_LOCK")) qputenv("QUORVEL_ENGINE_LOCK", QFile::encodeName(path));
  if (own) qputenv("FIREBIRD_LOCK", QFile::encodeName(path));
}
}  // namespace

void IsolateConfig() {
  configDir() = std::make_unique<QTemporaryDir>();
  qputenv("QUORVEL_CONFIG_DIR", configDir()->path().toLocal8Bit());
  IsolateEngineLock();
}

QString SourceDir() {
  const QString env = qEnvironmentVariable("QUORVEL_SOURCE_DIR");
  if (!env.isEmpty()) return env;
  QFile f(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-source-dir"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).trimmed();
}

QString ConfigDir() { return configDir() ? configDir()->path() : QString(); }

}  // namespace qvtest
