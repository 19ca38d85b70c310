#pragma once
// What QtSql's QIBASE driver lacks, straight through the Firebird client library: creating a
// database, the status code of a failed attach, the services API (server version, backup and
// restore) and the list of users attached to a database.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/core/Errors.h"

class DbConnection;

// The outcome of a client-library call: the first status code of the status vector (0 on
// success) and the text Firebird gives for the whole vector.
struct FbStatus {
  long long gdsCode = 0;
  QList<long long> codes;  // every status code of the vector, gdsCode first
  QString message;
  bool failed() const { return gdsCode != 0; }
};

// The status codes (FbCodes) are declared with the error types.

struct FbAttachment {
  long long id = 0;
  QString user;
  QString remoteAddress;   // empty for the embedded engine
  QString remoteProcess;
  bool current = false;    // this connection itself
  QString remoteHost;      // the client computer's name, as its client library tells it
  QString osUser;          // the system user of the client's process
  long long remotePid = 0;
  QString login;           // the program's login on it (DbConnection::SetProgramLogin), if any
  long long idleSeconds = 0;  // since its last transaction or statement began (or it was made)
};

namespace FbClient {

// Creates a new database (dialect 3, default character set UTF8) at the connection string
// (a path, "host:path" or "host/port:path"). Throws EDatabaseError with the server's message.
// overwrite: an existing file there is replaced (never used on a file that may hold data).
void CreateDatabase(const QString& connectionString, const QString& user, const QString& password,
                    int pageSize = 8192, bool overwrite = false);

// Attaches and detaches at once: the status of the attempt (used to read the status code of a
// failed connection, which QIBASE does not report).
FbStatus ProbeAttach(const QString& connectionString, const QString& user, const QString& password);

// Sets whether the database waits for the disk at each write (forced writes), kept in its
// header. Throws EDatabaseError.
void SetForcedWrites(const QString& connectionString, const QString& user, const QString& password, bool on);

// Drops (deletes) a database. Throws EDatabaseError.
void DropDatabase(const QString& connectionString, const QString& user, const QString& password);

// Services API. Host is empty for the local (embedded) service manager, else "host" or
// "host/port". All throw EDatabaseError on failure.
QString ServerVersion(const QString& host, const QString& user, const QString& password);
// Backs a database (a path on the service's machine) up into a backup file on the same machine;
// answers the service's output lines.
QStringList Backup(const QString& host, const QString& user, const QString& password,
                   const QString& databasePath, const QString& backupFile);
// Restores a backup file into a database file (replace = overwrite an existing database) and
// answers the service's verbose output; onLine sees each line as it comes. Throws
// EDatabaseError when a line reports an error (IsErrorLine).
QStringList Restore(const QString& host, const QString& user, const QString& password,
                    const QString& backupFile, const QString& databasePath, bool replace,
                    int pageSize = 8192, const std::function<void(const QString&)>& onLine = {});
// Whether a line of the backup program's output reports an error ("gbak: ERROR:...", or
// "ERROR: Backup incomplete" for a backup file that ends early).
bool IsErrorLine(const QString& line);
// A backup's or a restore's error as the office reads it: the lines of the engine and its backup
// program that it knows ("free disk space exhausted", "expected backup description record",
// "Invalid metadata detected") said in words, with what to do, each once; its other lines as they are.
QString BackupMessageInWords(const QString& message);
// Validates a database (its pages, records and indexes, as "gfix -v" does, online) and answers
// the service's output: "... N errors found" lines name what is damaged.
QStringList Validate(const QString& host, const QString& user, const QString& password, const QString& databasePath);

// The attachments to the connection's database (monitoring tables), the connection included.
QList<FbAttachment> Attachments(DbConnection& connection);
// The number of attachments, this one included.
int AttachmentCount(DbConnection& connection);
// Ends attachments to the connection's database (the server's rights decide: SYSDBA or their
// user); answers how many the server ended.
int EndAttachments(DbConnection& connection, const QList<long long>& ids);
// The distinct user names attached, in order of attachment.
QStringList AttachedUsers(DbConnection& connection);

// The engine catches SIGTERM and SIGINT itself: it shuts its attachments down and the program
// goes on running without its database (a workstation shutting down waits for it until it is
// killed). onSignal is called when such a signal comes, before the engine shuts down: on the
// engine's own thread, so it only asks the program's thread to end. False when the client
// library refused.
bool OnTerminationSignal(std::function<void()> onSignal);

}  // namespace FbClient
