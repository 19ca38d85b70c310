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
#include <optional>
#include <vector>
#include <grp.h>
#include <pwd.h>
#include <thread>

namespace {

constexpr auto kDefaultFolder = "/tmp/quorvel-firebird";
// The group of the system users who run the program (the package makes it).
constexpr auto kProgramGroup = "quorvel";
std::atomic<int> openTimeout{FbEngine::kOpenTimeout};

// Whether this user may make and open files in the folder.
bool Usable(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  return ::access(path.constData(), R_OK | W_OK | X_OK) == 0;
}

// The group the package makes for the users of the program, when this user is in it.
std::optional<gid_t> ProgramGroupOfThisUser() {
  const group* gr = ::getgrnam(kProgramGroup);
  if (!gr) return std::nullopt;
  const gid_t gid = gr->gr_gid;
  if (gid == ::getegid()) return gid;
  const int n = ::getgroups(0, nullptr);
  if (n <= 0) return std::nullopt;
  std::vector<gid_t> groups(std::size_t(n), 0);
  const int got = ::getgroups(n, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[std::size_t(i)] == gid) return gid;
  return std::nullopt;
}

// Makes the folder when missing and gives a folder of this user's the group's rights: setgid (what
// is made in it takes the folder's group), readable and writable by the group, nothing for others.
void MakeShared(const QString& folder, mode_t mode) {
  const QByteArray path = QFile::encodeName(folder);
  const bool made = ::mkdir(path.constData(), mode) == 0;
  if (!made && errno != EEXIST) return;
  // Made here (the package's rule did not make it at boot): the group of the program's users when
  // this user is one of them, rather than the user's own.
  if (made && (mode & S_ISGID))
    if (const auto gid = ProgramGroupOfThisUser()) {
      if (::chown(path.constData(), uid_t(-1), *gid) != 0) {
        // the user's own group stays
      }
    }
  struct stat st {};
  if (::stat(path.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != mode)
    ::chmod(path.constData(), mode);
}

// The name of the folder's group (its number when it has no name).
QString FolderGroup(const QString& folder) {
  struct stat st {};
  if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return {};
  if (const group* gr = ::getgrgid(st.st_gid)) return QString::fromLocal8Bit(gr->gr_name);
  return QString::number(st.st_gid);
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
    const QString shared = out.path;
    out.shared = false;
    out.group = FolderGroup(shared);
    out.path += u'-' + UserName();
    MakeShared(out.path, S_IRWXU);
    out.problem =
        QStringLiteral("The database engine's lock folder %1 belongs to the group %2, which user %3 is not in, so this "
                       "program keeps the engine's locks in %4 instead.\n"
                       "Schools on a database server work as before. A school kept on this computer is open in one "
                       "program at a time; to share this computer's schools with the other users of the group, ask "
                       "your technician to add %3 to the group %2 (usermod -a -G %2 %3), then log in again.")
            .arg(shared, out.group, UserName(), out.path);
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
