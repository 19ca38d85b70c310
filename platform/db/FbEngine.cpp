#include "FbEngine.h"

#include <ibase.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <thread>

namespace {

constexpr auto kDefaultFolder = "/tmp/quorvel-firebird";
std::atomic<int> openTimeout{FbEngine::kOpenTimeout};

// Whether this user may make and open files in the folder.
bool Usable(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  return ::access(path.constData(), R_OK | W_OK | X_OK) == 0;
}

// Makes the folder when missing and gives a folder of this user's the group's rights: setgid (what
// is made in it takes the folder's group), readable and writable by the group, nothing for others.
void MakeShared(const QString& folder, mode_t mode) {
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), mode) != 0 && errno != EEXIST) return;
  struct stat st {};
  if (::stat(path.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != mode)
    ::chmod(path.constData(), mode);
}

QString UserName() {
  if (const passwd* pw = ::getpwuid(::geteuid())) return QString::fromLocal8Bit(pw->pw_name);
  return QString::number(::geteuid());
}

}  // namespace

namespace FbEngine {

void SetOpenTimeout(int seconds) { openTimeout = seconds > 0 ? seconds : kOpenTimeout; }
int OpenTimeout() { return openTimeout.load(); }

QString ProgramLockFolder() {
  const QString set = qEnvironmentVariable("QUORVEL_ENGINE_LOCK");
  return set.isEmpty() ? QString::fromLatin1(kDefaultFolder) : QDir::cleanPath(set);
}

TLockFolder UseProgramLockFolder() {
  TLockFolder out;
  out.path = ProgramLockFolder();
  MakeShared(out.path, S_ISGID | S_IRWXU | S_IRWXG);
  if (!Usable(out.path)) {
    out.problem = QStringLiteral("The database engine's lock folder %1 belongs to a group this user (%2) is not in.")
                      .arg(out.path, UserName());
    out.shared = false;
    out.path += u'-' + UserName();
    MakeShared(out.path, S_IRWXU);
  }
  qputenv("FIREBIRD_LOCK", QFile::encodeName(out.path));
  return out;
}

bool RunBounded(std::function<void()> work, int ms) {
  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };
  auto state = std::make_shared<State>();
  std::thread([state, work = std::move(work)] {
    work();
    const std::lock_guard lock(state->m);
    state->done = true;
    state->cv.notify_all();
  }).detach();
  std::unique_lock lock(state->m);
  return state->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state->done; });
}

bool Shutdown(int seconds) {
  return RunBounded([] { fb_shutdown(0, fb_shutrsn_app_stopped); }, seconds * 1000);
}

void EndProcess(int rc, int seconds) {
  if (!Shutdown(seconds))
    std::fprintf(stderr, "The database engine did not shut down within %d seconds; the program ends without it.\n",
                 seconds);
  std::fflush(nullptr);
  std::_Exit(rc);
}

void EndWithin(int seconds, int rc) {
  std::thread([seconds, rc] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::fprintf(stderr, "The program did not end within %d seconds of being told to; it ends now.\n", seconds);
    std::fflush(nullptr);
    std::_Exit(rc);
  }).detach();
}

}  // namespace FbEngine
