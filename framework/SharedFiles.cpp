/*
 * Makes folders and files that a whole group of system users can work on, words the messages shown
 * when that fails, and keeps marks that let a later run clear away work that was cut off. A
 * TWorkMark holds a lock on a small text file for as long as it lives, and the text names what the
 * work makes. RemoveLeftovers reads the same text back: a mark it can lock has lost its owner, and
 * after a further test of process or age the things named are removed. The two sides share only
 * the line format (host, pid, file, temp, db, dir), so a new key must be added to both.
 */
#include "SharedFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"

namespace {

// The system gives this text in the locale's encoding, not always UTF-8.
QString SystemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Gives a folder this user owns the group's rights it lacks.
void WidenOwnFolder(const QByteArray& path, const struct stat& st) {
  // Only the owner may change a folder's mode, so for another user's folder the call would just
  // fail.
  if (st.st_uid != ::geteuid()) return;
  const mode_t mode = st.st_mode & 07777;
  // Rights are only added: a folder of mode 0755 becomes 02775, and one that already has the
  // wanted bits is not touched.
  if ((mode & kSharedFolderMode) != kSharedFolderMode) ::chmod(path.constData(), mode | kSharedFolderMode);
}

const QString kMarkPrefix = QStringLiteral("Making-");
const QString kMarkSuffix = QStringLiteral(".mark");
// Work of another workstation whose files have not changed for this long has stopped.
constexpr qint64 kQuietSecs = 10 * 60;

// Signal 0 sends nothing and only tests for the process. EPERM means it exists but belongs to
// another user, so it counts as alive. The test for a positive number matters because kill takes 0
// and negative numbers as process groups.
bool ProcessAlive(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// The working copies of a file that the zip library makes: "<file>.XXXXXX".
QStringList WorkingCopies(const QString& file) {
  const QFileInfo fi(file);
  // The file's own name is escaped, so its dots match only dots. For "A.zip" the name
  // "A.zip.x7Qp2Z" matches, while "A.zip.x7Qp2" and "A.zip.old-01" do not.
  const QRegularExpression pattern(QRegularExpression::anchoredPattern(QRegularExpression::escape(fi.fileName()) +
                                                                       QStringLiteral("\\.[A-Za-z0-9]{6}")));
  QStringList found;
  const QDir dir = fi.dir();
  // The wildcard only narrows the listing, since its question marks accept every character; the
  // pattern decides, because what is found here gets deleted.
  for (const QString& name : dir.entryList({fi.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden))
    if (pattern.match(name).hasMatch()) found << dir.filePath(name);
  return found;
}

}  // namespace

bool MakeSharedFolder(const QString& path, QString* error) {
  const QString clean = QDir::cleanPath(path);
  const QByteArray native = QFile::encodeName(clean);
  struct stat st {};
  if (::stat(native.constData(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    if (error) *error = QStringLiteral("%1 is a file, not a folder").arg(clean);
    return false;
  }
  const QString parent = QFileInfo(clean).path();
  // Missing parents are made first, from the top down, by the same rules. The comparison with the
  // path itself ends the climb at the root, which is its own parent.
  if (parent != clean && !QFileInfo(parent).isDir() && !MakeSharedFolder(parent, error)) return false;
  // EEXIST is no failure: another program may have made the folder since the first stat. The
  // second stat below then decides whether a folder is really there.
  if (::mkdir(native.constData(), 0770) != 0 && errno != EEXIST) {
    if (error) *error = QStringLiteral("the folder %1 cannot be made: %2").arg(clean, SystemError(errno));
    return false;
  }
  if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = QStringLiteral("the folder %1 cannot be made").arg(clean);
    return false;
  }
  // A folder that another user made in the meantime is left alone. For our own the mode is set
  // again after mkdir, because the umask cuts the mode given there: with umask 022, 0770 comes out
  // as 0750.
  if (st.st_uid == ::geteuid()) {
    // The group of the folder above (the school's), also where that folder lacks the setgid bit;
    // refused when this user is no member of it.
    struct stat up {};
    if (::stat(QFile::encodeName(parent).constData(), &up) == 0 && up.st_gid != st.st_gid &&
        ::chown(native.constData(), uid_t(-1), up.st_gid) != 0) {
      // the user's own group stays
    }
    ::chmod(native.constData(), kSharedFolderMode);
  }
  return true;
}

bool MakeOwnSharedFolder(const QString& path, QString* error) {
  if (!MakeSharedFolder(path, error)) return false;
  const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
  struct stat st {};
  // For a folder made just now there is normally nothing left to add. A failure here does not
  // change the answer, since the folder exists.
  if (::stat(native.constData(), &st) == 0) WidenOwnFolder(native, st);
  return true;
}

void MakeSharedFile(const QString& file) {
  const QByteArray native = QFile::encodeName(file);
  struct stat st {};
  // Unlike the folder's mode this one is set exactly, so it also takes rights away: 0644 becomes
  // 0660, and so does 0666.
  if (::stat(native.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != kSharedFileMode)
    ::chmod(native.constData(), kSharedFileMode);
}

// The same for a file already open; it works on the descriptor, so it reaches the right file
// whatever has happened to the name.
void MakeSharedFile(int fd) {
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != kSharedFileMode)
    ::fchmod(fd, kSharedFileMode);
}

// The umask belongs to the whole process, so files that other threads create meanwhile are
// affected too. A file asked for with 0666 gets 0660, one asked for with 0600 stays 0600. Nested
// objects must end in reverse order, or the wrong umask is left behind.
TSharedFileMode::TSharedFileMode() : saved_(::umask(007)) {}
TSharedFileMode::~TSharedFileMode() { ::umask(saved_); }

QString FolderAccessError(const QString& folder, const QString& reason) {
  // Both values go into one arg call, so a "%2" inside a folder's name is not taken for a place to
  // fill.
  return QStringLiteral("The folder %1 cannot be opened (%2).\n"
                        "Every system user who works on this school must be a member of the school's group: ask "
                        "your technician (see the server guide).")
      .arg(QDir::toNativeSeparators(folder), reason);
}

QString CreateFolderError(const QString& folder, const QString& why) {
  // The reason starts in lower case and becomes a sentence of its own here, so its first letter is
  // raised; an empty one has no first letter to read.
  return QStringLiteral("Unable To Create Directory %1 !\n%2.\nChoose a folder you may write in, or ask your technician "
                        "to give its parent folder to the school's group (see the server guide).")
      .arg(QDir::toNativeSeparators(folder), why.isEmpty() ? QString() : why.at(0).toUpper() + why.mid(1));
}

QString LockFileWriteError(const QString& lockFile, const QString& reason) {
  const QFileInfo fi(lockFile);
  if (!fi.dir().exists()) {
    // The lock folder itself could not be made: said of the folder it is made in, with why.
    QString parent = QDir::cleanPath(fi.path()), below;
    // Climbs to the nearest folder that exists and remembers the step below it. With only /s there
    // and /s/locks/a wanted, parent ends as /s and below as /s/locks.
    while (!QFileInfo(parent).isDir() && QFileInfo(parent).path() != parent) {
      below = parent;
      parent = QFileInfo(parent).path();
    }
    QString why = reason;
    // Something at that step that is not a folder blocks the way, whatever the rights are.
    // Otherwise the rights on the parent are tested, as a new entry needs both write and search;
    // if they suffice, the caller's reason stands.
    if (!below.isEmpty() && QFileInfo::exists(below))
      why = QStringLiteral("%1 is a file, not a folder").arg(QDir::toNativeSeparators(below));
    else if (::access(QFile::encodeName(parent).constData(), W_OK | X_OK) != 0)
      why = SystemError(errno);
    return QStringLiteral("The lock folder %1 cannot be made in the folder %2 (%3).\n"
                          "Every system user who works on this school must be able to write in that folder: ask "
                          "your technician to give it to the school's group (see the server guide).")
        .arg(QDir::toNativeSeparators(fi.path()), QDir::toNativeSeparators(parent), why);
  }
  return QStringLiteral("The lock file %1 cannot be written in the folder %2 (%3).\n"
                        "Every system user who works on this school must be able to write in that folder: ask your "
                        "technician to give it to the school's group (see the server guide).")
      .arg(fi.fileName(), QDir::toNativeSeparators(fi.path()), reason);
}

// ---------------------------------------------------------------------------------------------
// Work marks

TWorkMark::TWorkMark(const QString& markFolder, const QStringList& files, const QStringList& temporaries) {
  // Without a mark the work still goes on: the object stays empty, FileName answers an empty text,
  // and Append and the destructor do nothing.
  if (markFolder.isEmpty() || !MakeSharedFolder(markFolder)) return;
  static std::atomic<int> counter{0};
  const QString host = QSysInfo::machineHostName();
  QString safeHost = host;
  // Only the file's name uses the cleaned host ("office-pc" gives "Making-office_pc-4211-1.mark").
  // The text inside keeps the host as it is, because RemoveLeftovers compares it with the
  // machine's own name.
  safeHost.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.]")), QStringLiteral("_"));
  const qint64 pid = QCoreApplication::applicationPid();
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    file_ = QDir(markFolder).filePath(kMarkPrefix + safeHost + u'-' + QString::number(pid) + u'-' +
                                      QString::number(++counter) + kMarkSuffix);
    // Locked before anything is in it, so no other program takes it for a leftover.
    fd_ = ::open(QFile::encodeName(file_).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kSharedFileMode);
    // Only a name already taken, such as the mark of an earlier process with the same number, is
    // worth another try with the next counter; any other error would come back each time.
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    file_.clear();
    return;
  }
  ::flock(fd_, LOCK_EX | LOCK_NB);
  MakeSharedFile(fd_);
  QString text = QStringLiteral("host=%1\npid=%2\n").arg(host).arg(pid);
  // Paths are written in full, because the program that cleans up may run in another working
  // folder.
  for (const QString& f : files) text += QStringLiteral("file=") + QFileInfo(f).absoluteFilePath() + u'\n';
  for (const QString& f : temporaries) text += QStringLiteral("temp=") + QFileInfo(f).absoluteFilePath() + u'\n';
  Append(text);
}

void TWorkMark::Append(const QString& text) {
  if (fd_ < 0) return;
  // Written straight to the descriptor, with no buffer in the program, so a line is kept even if
  // the program is killed right after.
  const QByteArray content = text.toUtf8();
  if (::write(fd_, content.constData(), size_t(content.size())) != content.size()) {
    // a mark cut short still names its host and process
  }
}

void TWorkMark::AddFile(const QString& file) {
  // Best called before the file is made: a program killed between the two steps would leave a file
  // that no mark names.
  Append(QStringLiteral("file=") + QFileInfo(file).absoluteFilePath() + u'\n');
}

void TWorkMark::AddServerDatabase(const QString& connectionString) {
  Append(QStringLiteral("db=") + connectionString + u'\n');
}

void TWorkMark::AddFolder(const QString& folder) {
  Append(QStringLiteral("dir=") + QFileInfo(folder).absoluteFilePath() + u'\n');
}

TWorkMark::~TWorkMark() {
  // Removed while still locked: closing first would let RemoveLeftovers in another program take
  // the mark for that of stopped work.
  if (!file_.isEmpty()) QFile::remove(file_);
  if (fd_ >= 0) ::close(fd_);
}

QStringList RemoveLeftovers(const QString& markFolder, const QString& user, const QString& password) {
  QStringList removed;
  if (markFolder.isEmpty()) return removed;
  const QDir dir(markFolder);
  const QString host = QSysInfo::machineHostName();
  const QDateTime quietSince = QDateTime::currentDateTime().addSecs(-kQuietSecs);
  for (const QString& name : dir.entryList({kMarkPrefix + u'*' + kMarkSuffix}, QDir::Files)) {
    const QString markFile = dir.filePath(name);
    QFile mark(markFile);
    if (!mark.open(QIODevice::ReadOnly)) continue;
    // The lock is held until `mark` goes out of scope, so two programs opening the school together
    // do not clean up after the same mark.
    if (::flock(mark.handle(), LOCK_EX | LOCK_NB) != 0) continue;  // the work runs
    QString markHost;
    qint64 pid = 0;
    QStringList files, temporaries, databases, folders;
    for (const QByteArray& raw : mark.readAll().split('\n')) {
      const QString line = QString::fromUtf8(raw);
      // Split at the first equals sign only, so a path or connection string that contains one
      // stays whole.
      const qsizetype eq = line.indexOf(u'=');
      if (eq <= 0) continue;
      const QString key = line.left(eq), value = line.mid(eq + 1);
      if (value.isEmpty()) continue;
      if (key == u"host") markHost = value;
      else if (key == u"pid") pid = value.toLongLong();
      else if (key == u"file") files << value;
      else if (key == u"temp") temporaries << value;
      else if (key == u"db") databases << value;
      else if (key == u"dir") folders << value;
    }
    QStringList present;
    for (const QString& f : files)
      if (QFileInfo::exists(f)) present << f;
    for (const QString& t : temporaries) present << WorkingCopies(t);
    // A process number means something only on its own machine. On this host it is enough that the
    // process is gone; for another host the age of the files decides, and for server databases,
    // which cannot be looked at as files, the age of the mark itself.
    if (markHost == host) {
      if (ProcessAlive(pid)) continue;
    } else if (std::any_of(present.begin(), present.end(),
                           [&](const QString& f) { return QFileInfo(f).lastModified() > quietSince; }) ||
               (!databases.isEmpty() && QFileInfo(markFile).lastModified() > quietSince)) {
      continue;  // another workstation's work may still be writing (its databases are the server's)
    }
    for (const QString& f : present)
      if (QFile::remove(f)) removed << f;
    for (const QString& f : folders) QDir().rmdir(f);  // only when empty
    // One database that cannot be dropped keeps the mark, so the next run tries again. Files
    // already removed are then simply no longer present.
    bool dropped = true;
    for (const QString& db : databases) {
      // Probed first, so that a database never made, or dropped on an earlier run, does not count
      // as a failure and hold the mark for ever.
      const FbStatus st = FbClient::ProbeAttach(db, user, password);
      if (st.codes.contains(FbCodes::IoError)) continue;  // not there (any more)
      try {
        FbClient::DropDatabase(db, user, password);
        removed << DbTarget::Parse(db).path;
      } catch (const std::exception&) {
        dropped = false;
      }
    }
    if (dropped) QFile::remove(markFile);
  }
  return removed;
}

QString LeftoversRemovedMessage(const QStringList& removed) {
  if (removed.isEmpty()) return {};
  QStringList shown;
  for (const QString& f : removed) shown << QDir::toNativeSeparators(f);
  return QStringLiteral("Work that did not finish (the program was ended while it made a backup or a copy of the "
                        "school) left these files behind; they were removed:\n") +
         shown.join(u'\n');
}
