#pragma once
// The folders and files the program makes for a school beside its data folder (the lock folders,
// Backup/, the archive copies, the database itself) are shared by every system user who works on
// the school, on this workstation or through a network share. They belong to the school's group:
// the technician gives the data folder's parent to that group with the setgid bit (chgrp, chmod
// 2770), and every folder the program makes below it is made 2770 (the group inherited, the
// setgid bit passed on) and every file 0660, whatever the user's umask. Nothing is readable by
// others.
//
// A file the program makes that is whole only at its end (a backup before it is zipped, an
// archive being written, a database copy under its working name) is announced by a work mark in
// the school's lock folder: "Making-<host>-<pid>-<n>.mark", naming the files, held locked (flock)
// while the work runs and removed when it ends, however it ends. A program killed meanwhile leaves
// its files and its mark, no longer locked; RemoveLeftovers finds them at the next open of the
// school and removes them.
#include <QString>
#include <QStringList>
#include <sys/types.h>

// The mode of what the program makes for a school.
constexpr mode_t kSharedFolderMode = 02770;
constexpr mode_t kSharedFileMode = 0660;

// Makes the folder (and the folders above it that are missing) shared with the school's group:
// each one made gets mode 2770 and the group of the folder above it. A folder that exists is left
// as it is. False, with the reason in `error`, when the folder is not there at the end.
bool MakeSharedFolder(const QString& path, QString* error = nullptr);
// MakeSharedFolder for a folder only the program makes and uses (a lock folder): one that exists
// and belongs to this user (made by an older program, 0755) is also given the group's rights it
// lacks (group read, write, search, setgid); one of another user is left as it is.
bool MakeOwnSharedFolder(const QString& path, QString* error = nullptr);
// Gives a file this user owns the mode 0660 (nothing for a file of another user, or none).
void MakeSharedFile(const QString& file);
void MakeSharedFile(int fd);

// Files created while the object lives are at most 0660 (the umask 007); the previous umask is
// given back after. For the files another library creates (the database engine, the zip library).
class TSharedFileMode {
 public:
  TSharedFileMode();
  ~TSharedFileMode();
  TSharedFileMode(const TSharedFileMode&) = delete;
  TSharedFileMode& operator=(const TSharedFileMode&) = delete;

 private:
  mode_t saved_;
};

// A school's folder this system user may not enter: names it, the system's reason, and what the
// technician does about it.
QString FolderAccessError(const QString& folder, const QString& reason);
// Why a folder the user asked for was not made ("Unable To Create Directory <folder> !"), with the
// reason MakeSharedFolder gave and what to do.
QString CreateFolderError(const QString& folder, const QString& why);
// Why a lock file cannot be written (or its lock folder not made): names the file and its folder, the system's reason, and
// what the technician does about it.
QString LockFileWriteError(const QString& lockFile, const QString& reason);

// The work mark of the files a piece of work makes (see above). `files` are removed by
// RemoveLeftovers when the work is left unfinished; `temporaries` are files whose finished form
// is kept, so only their working copies go ("<file>.XXXXXX", the name the zip library writes
// under). Nothing is marked when the mark folder cannot be written.
class TWorkMark {
 public:
  TWorkMark(const QString& markFolder, const QStringList& files, const QStringList& temporaries = {});
  ~TWorkMark();  // the mark goes (the files are the work's to remove)
  TWorkMark(const TWorkMark&) = delete;
  TWorkMark& operator=(const TWorkMark&) = delete;
  QString FileName() const { return file_; }
  // A file the work makes (as `files` above).
  void AddFile(const QString& file);
  // A database the work makes on a server ("host[/port]:path"): dropped through the server.
  void AddServerDatabase(const QString& connectionString);
  // A folder the work made for its files: removed after them, when nothing else is in it.
  void AddFolder(const QString& folder);

 private:
  void Append(const QString& line);
  int fd_ = -1;
  QString file_;
};

// The files that unfinished work of programs no longer running left behind (their marks in the
// mark folder unlocked, and made by a process of this workstation that is gone or, for another
// workstation, untouched for ten minutes): removed with their marks, and answered, for the user.
// The databases such work made on a server are dropped with the account given; a mark whose
// database the server does not drop (the server not answering) stays for the next open. Work
// still running is left alone.
QStringList RemoveLeftovers(const QString& markFolder, const QString& user = QStringLiteral("SYSDBA"),
                            const QString& password = {});
// What the program says of them ("" when none).
QString LeftoversRemovedMessage(const QStringList& removed);
