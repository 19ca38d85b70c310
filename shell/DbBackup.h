#pragma once
// Backing the open school database up into a zip archive, restoring such an archive over it, and
// copying it into a new database file. No window: the backup and restore windows and the year
// end call these and show what they throw (EQuorvelError, with the user's message).
//
// A backup is made by Firebird's own backup: for the embedded engine through its service manager,
// for a server by the backup program gbak on this workstation, so the backup file lands here
// whatever machine holds the database. gbak gets the account in its environment, never on its
// command line. The backup file is zipped as the archive's only item and then deleted.
//
// A restore never touches the live database before the backup has been restored somewhere else:
// embedded, into a new file beside the database that then takes the database's place; on a
// server, into a scratch database first, and only then over the live database, after a safety
// backup that is put back when the restore fails.
#include <QDateTime>
#include <QString>
#include <functional>

#include "framework/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"

class TdmMain;

// What a backup or a restore reports while it works (percent, text).
using TBackupProgress = std::function<void(int percent, const QString& text)>;
// Asked while a restore works: true stops it, in any of its steps; the school database stays (or
// is put back) as it was.
using TBackupCancel = std::function<bool()>;

struct TBackupNames {
  QString DatabasePath;  // the database backed up: "path", or "host/port:path" on a server
  QString BackupFile;    // the backup (.FBK) made before it is zipped
  QString Archive;       // the archive (.ZIP) that remains
};

// The folder of the backups: the data folder's parent + "/Backup/".
QString BackupFolder(const QString& dataFolder);
// The names of a backup taken at `when`: the stem is the database file name up to its first "."
// followed by the time as "yyMMddhhmm"; the files are the backup folder + stem + ".FBK" / ".ZIP".
TBackupNames BackupNames(const QString& dataFolder, const DbTarget& database, const QDateTime& when);
// The backup file and archive for an archive name typed or chosen: a name with an extension
// (the usual ".ZIP") keeps all but its last three characters, followed by "FBK" and "ZIP"; a name
// without one gets ".FBK" and ".ZIP". DatabasePath is left empty.
TBackupNames NamesOfArchive(const QString& archive);

// The backup program of a server database ("gbak" on the program search path; "" when none).
QString GbakProgram();
// How long the backup program of a server database may report nothing before the work is
// stopped as stalled (a server that went away), in seconds.
inline constexpr int kBackupSilenceSeconds = 60;
// The same in milliseconds for this process (0 = the default), for a test of the stall that need
// not wait a minute.
void SetBackupSilenceLimit(int ms);

// Backs names.DatabasePath up (with the account of `account`) into names.BackupFile, zips it as
// names.Archive and deletes the backup file. Refuses ("File Already Exist!") when the backup file
// or the archive exists already; a failure leaves neither file behind. The login needs the right
// of the backup window ("Access Denied !"). Both files are the school group's (0660, never
// readable by others); a backup cut short is marked, so the next open of the school removes what
// it left (RemoveLeftovers).
void BackupToArchive(DbConnection& account, const TSessionInfo& session, const TBackupNames& names,
                     const TBackupProgress& progress = {});

// The backup file an archive holds: the archive must hold exactly one item, a ".FBK" with a plain
// name (no folder). Extracted into `folder` under a new name (0660), which is answered and,
// as soon as the file is made, handed to `made`; the caller deletes it.
QString ExtractBackup(const QString& archive, const QString& folder, const TBackupProgress& progress = {},
                      const std::function<void(const QString&)>& made = {});

// Who besides this login works on the open school, said before a restore: "" when nobody; else
// "More than one users is connected ..." with the users logged in by name and their count, and on
// a server the other connections to the database that no login names (with the addresses).
QString OthersLoggedInMessage(DbConnection& db, const TSessionInfo& session);

// Who besides this login works on the open school: the users logged in (their lock files), and on
// a server the other connections to the database, each with whose it is (the program's last
// login on it, the system user, the computer and its address, the program, how long idle).
// Forsaken: the connections of this program (the same program file) that belong to no logged-in
// user (a program at its login window, or one that ended or lost the network while connected).
struct TOtherConnections {
  QStringList LoggedIn;
  QList<FbAttachment> OfLoggedIn;  // the connections of the users logged in, this login's included
  QList<FbAttachment> Others;      // the connections that no logged-in user holds
  QList<long long> Forsaken;       // of them, this program's
  bool Nobody() const { return LoggedIn.isEmpty() && Others.isEmpty(); }
};
TOtherConnections OtherConnections(DbConnection& db, const TSessionInfo& session);
// The file name of a connection's program as the server tells it (a path of either kind; a
// program whose file was replaced while it ran is the same program).
QString ProgramName(const QString& remoteProcess);
// The message of OthersLoggedInMessage for what was found ("" when nobody).
QString OthersMessage(const TOtherConnections& found);
// Ends the connections of this program that belong to no logged-in user, as they are now (a
// supervisor's or the service user's right: ERightsError otherwise); answers how many the server
// ended. Never another program's connection.
int EndForsakenConnections(DbConnection& db, const TSessionInfo& session);

// Restores the archive over the school database open on main.db and opens it again (as the school
// is opened, so an older structure is brought up to date). Only for a supervisor or the service
// user, and only while nobody else is logged in. The backup is restored into a new database first
// and judged by that database itself (the backup program's end reached, every table with the
// rows the backup held, read back, and a validation of its pages) and by what it holds (a school
// of this program: the school's tables, this program's structure stamp, a user): only a database
// proven whole and a school takes the live one's place, embedded in one rename, the previous one
// kept until the restored one is open as a school. A disk without room for the restored
// database is said to be full, before the engine runs when the backup alone does not fit. When anything fails the previous database stays (or is put back) and is open
// again; the error says what happened. The restore's files are the school group's (0660) and
// removed however it ends; a journal in the school's lock folder lets RecoverInterruptedRestore
// finish off a restore this program did not live to end, or one the server stopped answering
// (after the silence limit, the restore asks that server nothing more and leaves its journal).
void RestoreFromArchive(TdmMain& main, const QString& archive, const TBackupProgress& progress = {},
                        const TBackupCancel& cancelled = {});

// For the tests that end a restore at each of its steps: called with each stage the restore's
// journal records ("Stage=replacing" ...) and each move of a file between them ("kept aside",
// "replaced", "previous removed", "put back"). Empty: nothing is called.
using TRestoreStepHook = std::function<void(const QString& step)>;
TRestoreStepHook& RestoreStepHook();
void RestoreStep(const QString& step);

// The journal of the restores of the school whose lock folder that is.
QString RestoreJournalFile(const QString& lockFolder);
// Called when a school is opened, before its database is: when a restore of it was interrupted,
// puts the school back as it was before the restore (or leaves it as restored, when the restored
// database had already taken its place whole), removes the restore's files and answers what
// happened, for the user; "" when no restore was interrupted. The account is the database's.
QString RecoverInterruptedRestore(const QString& lockFolder, const QString& user = QStringLiteral("SYSDBA"),
                                  const QString& password = {});

// Copies the database open on `db` into a new database file: wantedPath (a path on the database's
// machine) when no such database exists, else the first free name of wantedPath's stem followed
// by "_2", "_3" ... and its extension (school2026.fdb, school2026_2.fdb). Never overwrites.
// Answers the path made. The copy is made under "<path>.copying" and renamed once proven whole
// (a server's copy too, when this computer sees the server's file; else the proven backup is
// restored again under the copy's own name). The backup it is made from (in a temporary folder)
// and the copy are marked while they are made, so the next open of the school removes what a
// copy cut short left (RemoveLeftovers); a copy on this computer is the school group's (0660).
QString CopyOpenDatabase(DbConnection& db, const QString& wantedPath);

// A backup's or a restore's error as the office reads it: the lines of the database engine and
// its backup program that it knows ("free disk space exhausted", "expected backup description
// record") said in words, with what to do; its other lines as they are.
QString BackupMessageInWords(const QString& message);
// Runs the work of a backup or a restore window; an error it throws is thrown again in words.
void InWords(const std::function<void()>& work);
