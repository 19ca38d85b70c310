#pragma once
// Opening, creating and upgrading a school database.
//
// A school is a data folder and a database file. The data folder as the school list holds it may
// name the database server in front: "host:/folder" or "host/port:/folder" (the folder as this
// workstation sees it, e.g. a mounted share); without a server the database is opened through the
// embedded engine. The database path is the file as the server sees it.
//
// The lock folder of a school is the data folder's parent + "/UserLock/" + the database file name
// without extension + "-" + eight hex digits of a hash of the database's whole path (two schools
// whose files have the same name never share one). "LockAll.$$$" there is the upgrade lock, held
// (flock) while one program creates or upgrades the database; "<user code>.$$$" are the logins.
// The folders are shared by the school's group (SharedFiles.h).
//
// The program stamps the database with the version whose structure it holds (the database's
// description, "Quorvel structure <version>"), and with the schema stamp of the table definitions
// it was last brought up to (the description of table Company, "Quorvel schema <stamp>"). An open
// compares both with the program's: when they match, no table is read or compared; when either
// differs (a new version, or a table definition changed under the same version number), every
// table is compared and brought up to date, and the open says what changed. A database stamped by
// a newer program is never restructured: the open says so and opens nothing.
#include <QString>
#include <chrono>
#include <functional>

#include "DBStructureEngine.h"

class DbConnection;

// The structure of the database belongs to a newer program.
class EStructureNewer : public EQuorvelError {
 public:
  using EQuorvelError::EQuorvelError;
};
// The user declined the upgrade, or other users are connected (the message has been shown).
// Nothing was changed.
class EUpgradeRefused : public EQuorvelError {
 public:
  using EQuorvelError::EQuorvelError;
};

struct TOpenDbOptions {
  // The user asked for a new school: create the database when its file does not exist. A
  // database that exists already is never created over: one that holds a school of this program
  // is opened as that school once the user agrees (JoinSchoolQuestion); one this program began to
  // make and did not finish (the creation mark, see TCreationMark) is made again once the user
  // agrees (InterruptedCreationQuestion); any other is refused (NotASchoolMessage) and left as it
  // is. Without it a missing file is reported and nothing is created.
  bool CreateNew = false;
  // Set to true when the new school was not made because its existing database was refused or
  // the user declined it (nothing was touched).
  bool* Refused = nullptr;
  // How long to wait for another program's upgrade lock.
  std::chrono::milliseconds LockWait{30000};
  // The database login dialog (user name and password); false when cancelled. Without it a
  // login that needs asking fails.
  std::function<bool(QString& user, QString& password)> AskLogin;
  // A lock file in the school's lock folder that is the opener's own besides "LockAll.$$$" (the
  // login of the supervisor who restores a backup over the open school): not another user.
  QString OwnLockFile;
  // Who may rewrite the structure of a school of an earlier version: asked before its warning
  // (TUpgradeOptions::Authorize). Without it nobody is asked.
  std::function<bool(QString& ownLockFile)> UpgradeLogin;
  // Who may bring the school's factory report layouts up to this program's: asked (the program's
  // login) only when they are to be rewritten, before anything is. Answers whether the user who
  // logged in may (a supervisor); the layouts then wait for a supervisor's open. Throws
  // EUpgradeRefused when the login was cancelled. Without it they are brought up to date at once.
  std::function<bool()> LayoutLogin;
};

// Opens (creating or upgrading when needed) the school database on the connection. DataPath as
// the school list holds it; DatabasePath the file on the server. True when the connection is open
// at the end; false after the message has been shown, with the connection closed.
bool OpenCompanyDatabase(DbConnection& connection, const QString& dataPath, const QString& databasePath,
                         TDBTableList& tableList, const TOpenDbOptions& options = {});

// What an existing database holds, read with the given account (the embedded engine for a path).
struct TExistingSchool {
  bool Opened = false;    // the file could be attached
  bool IsSchool = false;  // it has this program's school tables (Company and Users)
  bool Complete = false;  // and a user who can log in: a school made whole
  QString Name;           // the school's name from its profile ("" when it has none yet)
  // When the file could not be attached: why, for the user (in use by whom, no right, not found,
  // or the engine's own words), never that it holds no school. Empty for a file that is no
  // database at all (another kind of file, an empty one), which holds no school.
  QString Why;
};
TExistingSchool ProbeSchoolDatabase(const QString& connectionString, const QString& user, const QString& password);
// The question before an existing school's database is added as a new school of this workstation.
QString JoinSchoolQuestion(const QString& databasePath, const QString& heldSchool);
// Whether a question is that one (its box answers Yes to Enter).
bool IsJoinSchoolQuestion(const QString& text);
// Why a file that holds no school of this program is not taken for a new school.
QString NotASchoolMessage(const QString& databasePath);
// Why a new school is not made on a database that another program is making right now, or that
// the server still holds for a program whose making of it was cut short a moment ago.
QString SchoolBeingMadeMessage(const QString& databasePath);
// The question before the database of an interrupted creation is made again.
QString InterruptedCreationQuestion(const QString& databasePath);

// The mark of a school's database being made: "Creating.mark" in the school's lock folder, naming
// the database, held locked (flock) while the creation runs and removed once the school is whole.
// A mark left unlocked tells the next open that the creation was interrupted (the program killed,
// the power gone) and the file is this program's own, without data.
class TCreationMark {
 public:
  TCreationMark() = default;
  ~TCreationMark();  // closes without removing: a creation that did not end leaves its mark
  TCreationMark(const TCreationMark&) = delete;
  TCreationMark& operator=(const TCreationMark&) = delete;
  bool Begin(const QString& lockFolder, const QString& target);
  // The school is whole, or what was made has been removed again.
  void Finish();

 private:
  int fd_ = -1;
  QString file_;
};
QString CreationMarkFile(const QString& lockFolder);
// An unlocked creation mark in the lock folder naming target (or cut short before it named one).
bool IsInterruptedCreation(const QString& lockFolder, const QString& target);

// The embedded engine refused the file because another program holds it open
// (isc_already_opened).
bool IsDatabaseInUseError(const EDatabaseError& e);
// What the open says then: "School <name> is in use by another program", who holds it when that
// is known (DatabaseFileHolder), and that a school for several people belongs on a server.
QString DatabaseInUseMessage(const QString& school, const QString& holder = {});
// The program of this computer that has the database file open, for the user ("quorvel (process
// 4711) of the system user clerk1 on this computer"); "" when none can be found.
QString DatabaseFileHolder(const QString& databasePath);

// The server part and the folder part of a data path ("srv/3051:/mnt/d" -> "srv/3051", "/mnt/d").
struct TDataPathParts {
  QString Server;
  QString Folder;
};
TDataPathParts SplitDataPath(const QString& dataPath);
// The lock folder of a school (not created). The hash is of the database path as the server sees
// it, so every workstation of the school finds the same folder whatever it calls the server; a
// path of a Windows server (one with a drive letter or a backslash) counts in lower case, its name too.
QString LockFolderFor(const QString& dataFolder, const QString& databasePath);
// Makes the school's lock folder (shared with the school's group) and answers it; "" when it
// cannot be made, with the reason in `error`.
QString MakeLockFolder(const QString& dataFolder, const QString& databasePath, QString* error = nullptr);
// The connection string: the database path for the embedded engine, "server:path" otherwise.
QString DatabaseConnectionString(const QString& server, const QString& databasePath);

// ini [Default] IBVersion ("" when absent).
QString ReadIBVersion();
// The server function f_StrBlob (long memo literals): a PSQL function returning its argument as
// a text blob. An external declaration of the same name is replaced.
void DeclareStrBlobUDF(DbConnection& connection);
// The generators and BEFORE INSERT triggers that key RB_Folder and RB_Item.
void CreateReportExplorerTriggers(DbConnection& connection);

// The first supervisor's initial password: ini [Default] ManagerPassword, default "QUILTED".
QString FirstSupervisorPassword();

// Seeds an empty report layout store (RB_Item without rows) with the factory layouts: the
// importer is given "RbReport.dat" (in the data folder, else the configuration folder) when the
// file exists, else "". The file's format belongs to the report layout store, which installs the
// importer; without one nothing happens.
using TReportTemplateImporter = std::function<void(DbConnection& connection, const QString& fileName)>;
// Answers the importer it replaces.
TReportTemplateImporter SetReportTemplateImporter(TReportTemplateImporter importer);
QString ReportTemplateFile(const QString& dataFolder);
// A store that holds layouts already is given to the updater instead, which brings the factory
// layouts the school did not edit to this program's (installed by the report layout store too).
// It asks `authorize` (when given) before it rewrites anything, and leaves the layouts as they are
// when that answers false.
using TReportTemplateUpdater = std::function<void(DbConnection& connection, const std::function<bool()>& authorize)>;
TReportTemplateUpdater SetReportTemplateUpdater(TReportTemplateUpdater updater);
void ImportReportTemplates(DbConnection& connection, const QString& dataFolder = {},
                           const std::function<bool()>& authorize = {});

struct TUpgradeOptions {
  // The lock folder searched for other users' lock files, and the one file there that is ours
  // ("LockAll.$$$" while opening, the user's own lock file from the menu).
  QString LockFolder;
  QString OwnLockFile = QStringLiteral("LockAll.$$$");
  // Row-by-row copy (the "-C" switch); unset: the switch decides.
  std::optional<bool> RowByRow;
  // Where the full backup made before the first table is touched goes: "" for beside the
  // database (a folder on the database's machine).
  QString BackupFolder;
  // Asked before the warning of a restructure (a table is rewritten): the program's login of a
  // supervisor, who alone may upgrade. False refuses the upgrade (EUpgradeRefused; the login says
  // why). It may name the lock file the login holds in ownLockFile, which is then the user's own.
  std::function<bool(QString& ownLockFile)> Authorize;
  // Test hook, passed to every restructure; also called with table "" and step "dbbackup" after the
  // full backup.
  std::function<void(const QString& table, const QString& step)> StepHook;
};

// The file of the full backup an upgrade makes: "<database>.before-upgrade-to-<version>.
// <yyyyMMdd-HHmmss>.fbk" in folder, or beside the database when folder is "".
QString UpgradeBackupFile(const QString& databasePath, const QString& toVersion, const QString& folder = {});
// Backs the connection's database up through the services API into backupFile (a path on the
// database's machine; the embedded engine's own service manager for a local database). Throws
// EQuorvelError when the backup fails.
void BackupDatabase(DbConnection& connection, const QString& backupFile);

// Brings the database's structure to the table list (system tables added): missing tables are
// created, changed ones restructured. Before the first table is touched the user is warned once
// and other users are looked for; a refusal (EUpgradeRefused) changes nothing. Then the whole
// database is backed up beside itself (a failed backup stops the upgrade, nothing changed) and
// marked as being upgraded; the new version is stamped at the end. Throws
// EStructureNewer for a database of a newer program. Values a restructure could not carry over
// are shown at the end, in one message with what was brought up to date (tables created,
// restructured, indexes made). Afterwards the database carries this program's structure stamp and
// the table list's schema stamp.
void UpdateDatabaseStructure(DbConnection& connection, TDBTableList& tableList, bool isNew,
                             const TUpgradeOptions& options = {});

// The schema stamp of a table list (system tables included when the list has them): a hash of
// every table's CREATE statement and of its keys and indexes, in name order. Any change of a
// definition changes it; the order the tables were defined in does not.
QString SchemaStamp(const TDBTableList& tableList);
// The schema stamp the database was last brought up to ("" for a database that has none, and for
// one whose structure stamp no longer repeats its start: a program of the same version that keeps
// no schema stamp restructured it since).
QString DatabaseSchemaStamp(DbConnection& connection);
// Writes the schema stamp (the comment of table Company) and repeats its start in the structure
// stamp of the database.
void StampDatabaseSchema(DbConnection& connection, const QString& stamp);

// The structure stamp of a database: the version whose structure it holds, or, while an upgrade
// runs (and after one that did not finish), the version it is being upgraded to. An upgrade marks
// the database before it changes anything and stamps the new version only at its end, so a
// program older than the target never opens a half-upgraded database.
struct TStructureStamp {
  QString Version;    // "" for an unstamped database
  bool Upgrading = false;
  QString From;       // while upgrading: the version it held before ("" when unknown)
  QString Schema;     // the schema stamp (DatabaseSchemaStamp)
  // The query role's state as the same read finds it (QueryRoleState): whether its grants need
  // making again.
  QString QueryRole;
};
TStructureStamp ReadStructureStamp(DbConnection& connection);
// The version whose structure the database holds, or the one it is being upgraded to.
QString DatabaseStructureVersion(DbConnection& connection);
void StampDatabaseStructure(DbConnection& connection, const QString& version);
void StampDatabaseUpgrading(DbConnection& connection, const QString& toVersion, const QString& fromVersion);
// Throws EStructureNewer when the database holds, or is being upgraded to, a structure newer than
// programVersion.
void CheckStructureNotNewer(DbConnection& connection, const QString& programVersion);
void CheckStampNotNewer(const TStructureStamp& stamp, const QString& programVersion);
// Compares dotted version texts numerically ("2.10.0" > "2.9.1"); <0, 0, >0.
int CompareVersions(const QString& a, const QString& b);

// Other users of the database: attachments other than this connection, and lock files held by a
// running program in the lock folder, other than OwnLockFile and "LockAll.$$$". Shows the matching message and answers
// true when there are any.
bool OtherUsersConnected(DbConnection& connection, const QString& lockFolder, const QString& ownLockFile);
// Said to a user who is no supervisor when the school must be brought up to date first.
QString UpgradeNeedsSupervisorMessage(const QString& school);
// What it says of the users whose lock files are held: who they are and where the files are.
QString OtherUsersLoggedInMessage(const QStringList& userCodes, const QString& lockFolder);
// The number of "*.$$$" files in the lock folder held by a running program, "LockAll.$$$" left out.
int CountUserLockFiles(const QString& lockFolder);

// The upgrade lock: an exclusive flock on "LockAll.$$$" in the lock folder. The file is removed
// when released; a lock taken on a file that another program removed meanwhile is retried.
class TUpgradeLock {
 public:
  TUpgradeLock() = default;
  ~TUpgradeLock();
  TUpgradeLock(const TUpgradeLock&) = delete;
  TUpgradeLock& operator=(const TUpgradeLock&) = delete;
  // Waits up to `wait` for the lock. A file that cannot be made or opened (no right to write in
  // the folder, no folder) fails at once, with the system's reason in Error().
  bool Acquire(const QString& fileName, std::chrono::milliseconds wait);
  QString Error() const { return error_; }
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  QString fileName_;
  QString error_;
};
