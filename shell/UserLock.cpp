#include "UserLock.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "framework/SharedFiles.h"

TUserLockFile::~TUserLockFile() { Release(); }

bool TUserLockFile::Acquire(const QString& fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  error_.clear();
  // A holder that releases deletes its file; a lock taken on a file deleted meanwhile is retried
  // on the new one, so two programs never both hold "the" file.
  for (int attempt = 0; attempt < 5; ++attempt) {
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, kSharedFileMode);
    const int why = errno;
    // A file another system user left behind (made by an older program, without the group's
    // write right) is locked through reading: the lock needs no more.
    if (fd < 0 && why == EACCES) fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error_ = QString::fromLocal8Bit(std::strerror(why));
      return false;
    }
    MakeSharedFile(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return false;
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      Release();
      fd_ = fd;
      fileName_ = fileName;
      return true;
    }
    ::close(fd);
  }
  return false;
}

void TUserLockFile::Release() {
  if (fd_ < 0) return;
  // Delete while still holding the lock, then let it go.
  ::unlink(QFile::encodeName(fileName_).constData());
  ::close(fd_);
  fd_ = -1;
  fileName_.clear();
}

void TUserLockFile::Swap(TUserLockFile& other) noexcept {
  std::swap(fd_, other.fd_);
  std::swap(fileName_, other.fileName_);
}

QString UserLockFileName(const QString& lockFolder, const QString& userCode) {
  return QDir(lockFolder).filePath(userCode + QStringLiteral(".$$$"));
}

QString TakeUserLock(TUserLockFile& lock, const QString& lockFolder, const QString& userCode) {
  const QString name = UserLockFileName(lockFolder, userCode);
  if (name == lock.FileName()) return {};
  TUserLockFile fresh;
  if (!fresh.Acquire(name))
    return fresh.Error().isEmpty() ? QStringLiteral("User ") + userCode + QStringLiteral(" Already Login !")
                                   : LockFileWriteError(name, fresh.Error());
  lock.Swap(fresh);  // the old file goes with `fresh`, after the new one is held
  return {};
}
