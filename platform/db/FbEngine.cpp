#include "FbEngine.h"

#include <ibase.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
// A link in the folder's place is never followed: the folder is changed through a handle opened on
// the folder itself.
void MakeShared(const QString& folder, mode_t mode) {
  const QByteArray path = QFile::encodeName(folder);
  const bool made = ::mkdir(path.constData(), mode) == 0;
  if (!made && errno != EEXIST) return;
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  // Made here (the package's rule did not make it at boot): the group of the program's users when
  // this user is one of them, rather than the user's own.
  if (made && (mode & S_ISGID))
    if (const auto gid = ProgramGroupOfThisUser()) {
      if (::fchown(fd, uid_t(-1), *gid) != 0) {
        // the user's own group stays
      }
    }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != mode) ::fchmod(fd, mode);
  ::close(fd);
}

// Whether the folder's own name is a link (to a folder elsewhere): such a folder is not used.
bool IsLink(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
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

QString OwnerName(uid_t uid) {
  if (const passwd* pw = ::getpwuid(uid)) return QString::fromLocal8Bit(pw->pw_name);
  return QString::number(uid);
}
QString GroupName(gid_t gid) {
  if (const group* gr = ::getgrgid(gid)) return QString::fromLocal8Bit(gr->gr_name);
  return QString::number(gid);
}

// What the engine's names in the folder ("fb_init", "fb_lock_...") hold that this user's engine
// cannot use: files he may not read and write, each as "name (owner:group, mode)", left there by the
// engine of a program another user ran (the engine run by root gives its files to the firebird
// account, for it alone and its group); and links, which the engine would follow out of the folder
// (a user of the group can put one there), each as "name (a link to target)", or a second name of a
// file (a hard link) as "name (a hard link: ...)". Nothing here follows a link: a link is looked at
// as a link.
struct TEngineFiles {
  QStringList blocked;       // plain files this user may not open
  bool blockedNeedMode = false;  // one of them is not readable and writable by its group
  QStringList blockedNames;
  QStringList links;         // links, named as such
  QStringList linkNames;
  bool empty() const { return blocked.isEmpty() && links.isEmpty(); }
};

TEngineFiles EngineFilesNotUsable(const QString& folder) {
  TEngineFiles found;
  const QDir dir(folder);
  for (const QString& name :
       dir.entryList({QStringLiteral("fb_*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      std::vector<char> target(4096, '\0');
      const ssize_t n = ::readlink(path.constData(), target.data(), target.size() - 1);
      found.links << QStringLiteral("%1 (a link to %2)").arg(name, n > 0 ? QFile::decodeName(QByteArray(target.data(), n))
                                                                           : QStringLiteral("a name it cannot read"));
      found.linkNames << name;
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    if (st.st_nlink > 1) {
      // A second name of a file that may lie outside the folder: the engine would write into
      // that file, and a change of this name's group or mode would change it too.
      found.links << QStringLiteral("%1 (a hard link: one of %2 names of the same file, %3:%4)")
                         .arg(name)
                         .arg(qulonglong(st.st_nlink))
                         .arg(OwnerName(st.st_uid), GroupName(st.st_gid));
      found.linkNames << name;
      continue;
    }
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_SYMLINK_NOFOLLOW) == 0) continue;
    found.blocked << QStringLiteral("%1 (%2:%3, mode %4)")
                         .arg(name, OwnerName(st.st_uid), GroupName(st.st_gid))
                         .arg(QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0'));
    found.blockedNames << name;
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) found.blockedNeedMode = true;
  }
  return found;
}

// A word for the shell, quoted so that it stays one word whatever it holds.
QString ShellWord(const QString& word) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
  if (plain.match(word).hasMatch()) return word;
  QString quoted = word;
  quoted.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + quoted + u'\'';
}

// The commands that mend the folder, for the technician (run as root): the links removed (never
// followed; removing a hard link's name leaves the file of its other names as it is), and the plain
// engine files given to the group. The files are found and changed by a command that touches plain
// files of one name only and changes a link's own group if one took a file's place meanwhile.
QString MendCommand(const QString& folder, const QString& group, const TEngineFiles& files) {
  QStringList steps;
  for (const QString& link : files.linkNames) steps << QStringLiteral("sudo rm -f -- ") + ShellWord(folder + u'/' + link);
  if (!files.blocked.isEmpty()) {
    QString find = QStringLiteral("sudo find %1 -maxdepth 1 -type f -links 1 -name 'fb_*' -exec chgrp -h %2 {} +")
                       .arg(ShellWord(folder), ShellWord(group));
    if (files.blockedNeedMode) find += QStringLiteral(" -exec chmod g+rw {} +");
    steps << find;
  }
  return steps.join(QStringLiteral(" && "));
}

// A folder of root's own for the engine of a program root runs: a real folder of root's that
// nobody else may write, made when missing; a fresh one when the name is taken otherwise.
QString RootFolder(const QString& base) {
  const QByteArray path = QFile::encodeName(base);
  if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
    return base;
  QByteArray templ = path + "-XXXXXX";
  if (::mkdtemp(templ.data())) return QFile::decodeName(templ);
  return {};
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
  // The engine of a program run as root gives the files it makes to the firebird account, which no
  // user of the group may then open: every school of this computer would stay shut to them until
  // the next start of the computer. Root's program keeps its locks apart from the computer's
  // folder and from any folder given to a group.
  struct stat folderStat {};
  const bool folderExists = ::lstat(QFile::encodeName(out.path).constData(), &folderStat) == 0;
  if (::geteuid() == 0 && (out.path == QLatin1String(kDefaultFolder) || (folderExists && folderStat.st_gid != 0))) {
    const QString shared = out.path;
    const QString own = RootFolder(shared + QStringLiteral("-root"));
    out.shared = false;
    out.group = FolderGroup(shared);
    out.path = own.isEmpty() ? shared + QStringLiteral("-root") : own;
    out.problem =
        QStringLiteral("This program runs as the system administrator (root), so it keeps the database engine's locks "
                       "in %1, not in the folder %2 that the users of the program share (the engine run by root would "
                       "make its files there for the firebird account, and every other user would be shut out of the "
                       "schools of this computer).\n"
                       "Schools on a database server work as usual. A school kept on this computer is open in one "
                       "program at a time. Run the program as the user who works with it, not with sudo.")
            .arg(out.path, shared);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(out.path));
    return out;
  }
  MakeShared(out.path, S_ISGID | S_IRWXU | S_IRWXG);
  // The shared folder cannot serve this user: a folder of his own does; the shared one's path.
  // The shared folder cannot serve this user: a folder of his own does (empty in out.path when
  // none could be made); the shared one's path.
  const auto ownFolder = [&out] {
    const QString shared = out.path;
    out.shared = false;
    out.group = FolderGroup(shared);
    // Beside the shared folder, else in the temporary folder (where the shared folder's own place
    // takes nothing, neither does its neighbour).
    QStringList tried{shared + u'-' + UserName()};
    const QString inTemp = QDir::tempPath() + QStringLiteral("/quorvel-firebird-") + UserName();
    if (!tried.contains(inTemp)) tried << inTemp;
    out.path.clear();
    for (const QString& candidate : tried) {
      MakeShared(candidate, S_IRWXU);
      // Only a real folder of this user's that nobody else may write serves (a name in /tmp can be
      // taken by anybody first); a fresh one of his otherwise.
      struct stat st {};
      const QByteArray own = QFile::encodeName(candidate);
      if (::lstat(own.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
          (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && Usable(candidate)) {
        out.path = candidate;
        break;
      }
      QByteArray templ = own + "-XXXXXX";
      if (::mkdtemp(templ.data())) {
        out.path = QFile::decodeName(templ);
        break;
      }
    }
    return shared;
  };
  // What the program does with its locks when no folder of the user's own could be made either.
  const auto noOwnFolder = [] {
    return QStringLiteral("No folder of the user's own could be made for them either (%1 and %2 cannot be made), so "
                          "the engine keeps its locks where it keeps them by default.")
        .arg(ProgramLockFolder() + u'-' + UserName(), QDir::tempPath() + QStringLiteral("/quorvel-firebird-") + UserName());
  };
  if (IsLink(out.path)) {
    // The folder's name leads elsewhere: the engine would keep its locks wherever it points.
    const QString shared = ownFolder();
    out.problem =
        QStringLiteral("The database engine's lock folder %1 is a link to another folder, so this program keeps the "
                       "engine's locks in %2 instead: schools on a database server work as usual, and a school kept on "
                       "this computer is open in one program at a time.\n"
                       "To mend it, ask your technician to remove the link (sudo rm -- %3) and to restart the computer, "
                       "which makes the folder anew.")
            .arg(shared, out.path, ShellWord(shared));
  } else if (const TEngineFiles files = Usable(out.path) ? EngineFilesNotUsable(out.path) : TEngineFiles(); !files.empty()) {
    // The folder is the group's, but engine names in it are another account's files (the engine
    // could not start: its "fb_init" cannot be opened) or links the engine would follow out of the
    // folder. A folder of the user's own serves meanwhile.
    const QString shared = ownFolder();
    const QString group = out.group.isEmpty() ? QString::fromLatin1(kProgramGroup) : out.group;
    QStringList what;
    if (!files.blocked.isEmpty())
      what << QStringLiteral("files that user %1 may not open: %2. A program run as another user (root, with sudo) "
                             "left them there.")
                  .arg(UserName(), files.blocked.join(QStringLiteral(", ")));
    if (!files.links.isEmpty())
      what << QStringLiteral("links that lead out of the folder: %1. The program never makes links; a user of this "
                             "computer put them there, and the engine would write into what they lead to.")
                  .arg(files.links.join(QStringLiteral(", ")));
    out.problem =
        QStringLiteral("The database engine's lock folder %1 holds %2 This program keeps the engine's locks in %3 "
                       "instead: schools on a database server work as usual, and a school kept on this computer is "
                       "open in one program at a time.\n"
                       "To mend it, ask your technician to run: %4 (or to restart the computer, which empties the "
                       "folder).")
            .arg(shared, what.join(QStringLiteral(" It also holds ")), out.path, MendCommand(shared, group, files));
  } else if (!Usable(out.path)) {
    const bool missing = !QFileInfo(out.path).isDir();
    const QString shared = ownFolder();
    if (missing) {
      // The folder could not be made: say where and why, not a group it does not have.
      QString parent = QFileInfo(shared).absolutePath();
      while (!QFileInfo::exists(parent) && parent != QLatin1String("/")) parent = QFileInfo(parent).absolutePath();
      const bool writable = ::access(QFile::encodeName(parent).constData(), W_OK | X_OK) == 0;
      out.problem =
          QStringLiteral("The database engine's lock folder %1 does not exist and could not be made: %2. %3\n"
                         "Schools on a database server work as before. A school kept on this computer is open in one "
                         "program at a time; to share this computer's schools with the other users of the program, ask "
                         "your technician to make the folder for the group %4 (sudo install -d -m 2770 -g %4 %1).")
              .arg(shared,
                   writable ? QStringLiteral("the folder %1 did not take it").arg(parent)
                            : QStringLiteral("user %1 may not make folders in %2").arg(UserName(), parent),
                   out.path.isEmpty() ? noOwnFolder()
                                      : QStringLiteral("This program keeps the engine's locks in %1 instead.").arg(out.path),
                   QString::fromLatin1(kProgramGroup));
    } else {
      out.problem =
          QStringLiteral("The database engine's lock folder %1 belongs to the group %2, which user %3 is not in, so this "
                         "program keeps the engine's locks in %4 instead.\n"
                         "Schools on a database server work as before. A school kept on this computer is open in one "
                         "program at a time; to share this computer's schools with the other users of the group, ask "
                         "your technician to add %3 to the group %2 (usermod -a -G %2 %3), then log in again.")
              .arg(shared, out.group, UserName(), out.path);
    }
  }
  if (out.path.isEmpty())
    qunsetenv("FIREBIRD_LOCK");
  else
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
