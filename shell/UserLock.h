#pragma once
// The lock file of a logged-in user: "<user code>.$$$" in the school's lock folder, held with an
// exclusive advisory lock (flock) on an open file from login to logout. A second program that
// asks for the same file while the lock is held is refused; a file left behind by a program that
// ended without logging out holds no lock and is simply taken over. Counting the users counts the
// files whose lock is held (CountConnectedUsers). The file is made 0660 in the school's shared
// lock folder, so every system user of the school's group can take over a file another one left.
#include <QString>

class TUserLockFile {
 public:
  TUserLockFile() = default;
  ~TUserLockFile();  // releases (closes and deletes) a held file
  TUserLockFile(const TUserLockFile&) = delete;
  TUserLockFile& operator=(const TUserLockFile&) = delete;

  // Creates or opens the file and takes its lock without waiting; false while another program
  // holds it, or when the file cannot be written (Error() says why), and nothing changes then.
  bool Acquire(const QString& fileName);
  // Why the last Acquire could not write the file (the system's reason); "" when it succeeded or
  // another program held the file.
  QString Error() const { return error_; }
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
  QString error_;
};

// The lock file name of a user in a lock folder.
QString UserLockFileName(const QString& lockFolder, const QString& userCode);

// Takes the lock file of the user in the lock folder into `lock` (the file held before is let go
// once the new one is held). Answers "" when it is held, else the message for the user: "User
// <code> Already Login !" while another program holds it, or why the file cannot be written,
// naming its folder.
QString TakeUserLock(TUserLockFile& lock, const QString& lockFolder, const QString& userCode);
