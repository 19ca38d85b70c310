#pragma once
// The lock file of a logged-in user: "<user code>.$$$" in the school's lock folder, held with an
// exclusive advisory lock (flock) on an open file from login to logout. A second program that
// asks for the same file while the lock is held is refused; a file left behind by a program that
// ended without logging out holds no lock and is simply taken over. Counting the users counts the
// files whose lock is held (CountConnectedUsers).
#include <QString>

class TUserLockFile {
 public:
  TUserLockFile() = default;
  ~TUserLockFile();  // releases (closes and deletes) a held file
  TUserLockFile(const TUserLockFile&) = delete;
  TUserLockFile& operator=(const TUserLockFile&) = delete;

  // Creates or opens the file and takes its lock without waiting; false while another program
  // holds it (nothing changes then).
  bool Acquire(const QString& fileName);
  // Closes and deletes the held file.
  void Release();
  bool Held() const { return fd_ >= 0; }
  QString FileName() const { return fileName_; }
  // Hands the held file over to another object (the login keeps the old file until the new one
  // is taken).
  void Swap(TUserLockFile& other) noexcept;

 private:
  int fd_ = -1;
  QString fileName_;
};

// The lock file name of a user in a lock folder.
QString UserLockFileName(const QString& lockFolder, const QString& userCode);
