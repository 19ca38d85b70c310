#include "DbBackup.h"

#include <zip.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/SharedFiles.h"
#include "framework/SysFuc.h"
#include "framework/SysMems.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "framework/kvStdFuc.h"
#include "platform/db/StatementPulse.h"
#include "platform/db/KeptQuery.h"
#include "platform/db/FbClient.h"
#include "platform/settings/SettingsStore.h"
#include "shell/UserLock.h"

namespace {

// The backup program reports every table and every 10,000 rows: one that has said nothing for
// this long has hung (waiting for an answer nobody gives, a server that went away).
int gbakSilenceMs = kBackupSilenceSeconds * 1000;
// How often a running backup program is looked at (its output, a cancel).
constexpr int kGbakSliceMs = 200;
constexpr int kPageSize = 8192;

const QString kCancelledText = QStringLiteral("The work was cancelled.");

// The database server said nothing for the silence limit: the work stops, and nothing more is
// asked of that server (it would not answer either), so what is left to undo is left for the
// next open of the school.
class EServerStalled : public EQuorvelError {
 public:
  using EQuorvelError::EQuorvelError;
};

// Stops the work between its steps when the user asked to.
void StopIfCancelled(const TBackupCancel& cancelled) {
  if (cancelled && cancelled()) throw EQuorvelError(kCancelledText);
}

const QString kOtherUsers = QStringLiteral(
    "More than one users is connected to the database !\nPlease logout those users and try again.");

}  // namespace

namespace {

// "idle for 12 min" of a connection.
QString IdleText(long long seconds) {
  if (seconds < 60) return QStringLiteral("idle for less than a minute");
  if (seconds < 2 * 3600) return QStringLiteral("idle for %1 min").arg(seconds / 60);
  return QStringLiteral("idle for %1 h %2 min").arg(seconds / 3600).arg((seconds % 3600) / 60);
}

}  // namespace

QString ProgramName(const QString& remoteProcess) {
  QString name = remoteProcess.mid(std::max(remoteProcess.lastIndexOf(u'/'), remoteProcess.lastIndexOf(u'\\')) + 1);
  // The program's file replaced while it ran (the package upgraded) is told with this mark.
  static const QString replaced = QStringLiteral(" (deleted)");
  if (name.endsWith(replaced)) name.chop(replaced.size());
  return name;
}

TOtherConnections OtherConnections(DbConnection& db, const TSessionInfo& session) {
  TOtherConnections out;
  const QString lockFolder = SysMem ? SysMem->LockFolder : QString();
  const QString own = QFileInfo(UserLockFileName(lockFolder, session.UserCode)).fileName();
  out.LoggedIn = ConnectedUserCodes(lockFolder, own);
  if (!db.Target().IsRemote()) return out;
  // The program keeps its login on every connection it has open (DbConnection::SetProgramLogin).
  const QString program = ProgramName(QCoreApplication::applicationFilePath());
  for (const FbAttachment& a : FbClient::Attachments(db)) {
    if (a.current) continue;
    // This login's own are the connections of this process only: one left by an earlier run of
    // the same login (ended, or lost on the network) is nobody's now.
    const bool thisProcess = a.remotePid == qint64(::getpid()) &&
                             (a.remoteHost.isEmpty() || a.remoteHost.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0);
    const bool ownersLoggedIn =
        !a.login.isEmpty() && (out.LoggedIn.contains(a.login, Qt::CaseInsensitive) ||
                               (thisProcess && a.login.compare(session.UserCode, Qt::CaseInsensitive) == 0));
    if (ownersLoggedIn) {
      out.OfLoggedIn << a;
      continue;
    }
    out.Others << a;
    if (!program.isEmpty() && ProgramName(a.remoteProcess) == program) out.Forsaken << a.id;
  }
  return out;
}

QString OthersLoggedInMessage(DbConnection& db, const TSessionInfo& session) {
  return OthersMessage(OtherConnections(db, session));
}

QString OthersMessage(const TOtherConnections& found) {
  if (found.Nobody()) return {};
  QStringList who;
  if (!found.LoggedIn.isEmpty())
    who << QStringLiteral("Logged in now (%1): %2.").arg(found.LoggedIn.size()).arg(found.LoggedIn.join(QStringLiteral(", ")));
  if (!found.Others.isEmpty()) {
    QStringList from;
    for (const FbAttachment& a : found.Others) {
      const QString where = a.remoteAddress.section(u'/', 0, 0);
      if (!where.isEmpty() && !from.contains(where)) from << where;
    }
    QStringList lines;
    for (const FbAttachment& a : found.Others) {
      const QString name = ProgramName(a.remoteProcess);
      QString line = QStringLiteral("- ") + (name.isEmpty() ? QStringLiteral("a program the server does not name") : name);
      if (!a.login.isEmpty()) line += QStringLiteral(" (last login %1, not logged in now)").arg(a.login);
      else if (found.Forsaken.contains(a.id)) line += QStringLiteral(" (no login)");
      QStringList parts;
      if (!a.osUser.isEmpty()) parts << QStringLiteral("system user %1").arg(a.osUser);
      if (!a.remoteHost.isEmpty() || !a.remoteAddress.isEmpty())
        parts << QStringLiteral("on %1").arg(a.remoteHost.isEmpty() ? a.remoteAddress.section(u'/', 0, 0)
                                                                    : a.remoteHost + QStringLiteral(" (") +
                                                                          a.remoteAddress.section(u'/', 0, 0) + u')');
      parts << QStringLiteral("server account %1").arg(a.user) << IdleText(a.idleSeconds);
      lines << line + QStringLiteral(", ") + parts.join(QStringLiteral(", "));
    }
    who << QStringLiteral("%1 other connection(s) to the database on the server%2 that no logged-in user holds:\n%3")
               .arg(found.Others.size())
               .arg(from.isEmpty() ? QString() : QStringLiteral(", from ") + from.join(QStringLiteral(", ")))
               .arg(lines.join(u'\n'));
    if (!found.Forsaken.isEmpty())
      who << QStringLiteral("%1 of them are connections of this program with nobody logged in (a program at its login "
                            "window, or one that ended or lost the network while it was connected): a supervisor may "
                            "end them.")
                 .arg(found.Forsaken.size());
  }
  if (!found.OfLoggedIn.isEmpty() && found.LoggedIn.isEmpty() && found.Others.isEmpty())
    who << QStringLiteral("%1 other connection(s) to the database on the server of this login.").arg(found.OfLoggedIn.size());
  // With nobody else logged in, what is there is said as it is.
  const QString head = found.LoggedIn.isEmpty()
                           ? QStringLiteral("No other user is logged in, but the database has other connections on the "
                                            "server !\nPlease close them and try again.")
                           : kOtherUsers;
  return head + QStringLiteral("\n\n") + who.join(u'\n');
}

int EndForsakenConnections(DbConnection& db, const TSessionInfo& session) {
  if (!session.Privileged()) throw ERightsError(QStringLiteral("Access Denied !"));
  // Looked at again: only what is still this program's with nobody logged in is ended.
  const TOtherConnections now = OtherConnections(db, session);
  return FbClient::EndAttachments(db, now.Forsaken);
}

namespace {

// The account of a connection, read while it is open (the restore disconnects it).
struct TAccount {
  QString User;
  QString Password;
  static TAccount Of(DbConnection& c) { return {c.UserName(), c.Database().password()}; }
};

// The folder part of a database path as its machine writes it (either separator), with the
// separator; the file name after it.
QString PathFolder(const QString& path) {
  return path.left(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}
QString PathFileName(const QString& path) { return path.mid(PathFolder(path).size()); }

// The service manager of a database's machine: "" for the embedded engine, else "host[/port]".
QString ServiceHost(const DbTarget& t) {
  if (!t.IsRemote()) return {};
  return t.port > 0 ? t.host + u'/' + QString::number(t.port) : t.host;
}


// "name.ext" -> "name" + tag + "ext" with a number added until no file of that name exists.
QString FreeLocalName(const QString& folder, const QString& stem, const QString& suffix) {
  const QDir dir(folder);
  QString name = dir.filePath(stem + suffix);
  for (int n = 2; QFileInfo::exists(name); ++n) name = dir.filePath(stem + QString::number(n) + suffix);
  return name;
}

// Where the work marks of the open school go: its lock folder, or beside the file made when no
// school is open.
QString WorkMarkFolder(const QString& file) {
  return SysMem && !SysMem->LockFolder.isEmpty() ? SysMem->LockFolder : QFileInfo(file).absolutePath();
}

// Megabytes for the user, rounded up.
QString Megabytes(qint64 bytes) { return QString::number((std::max<qint64>(bytes, 0) + (1 << 20) - 1) >> 20); }

// Whether an error of the engine, its backup program or a file says that a disk is full.
bool SaysDiskFull(const QString& message) {
  return message.contains(QStringLiteral("No space left on device"), Qt::CaseInsensitive) ||
         message.contains(QStringLiteral("free disk space exhausted"), Qt::CaseInsensitive) ||
         message == FbClient::BackupMessageInWords(QStringLiteral("No space left on device"));
}

// The room a restored database takes on its disk. A backup holds the rows without the indexes,
// the pages' free room and the structure's own pages: the database it makes is two to three times
// its size, and about the size of the school's database when the backup is of this school. The
// larger of the two, so that a clerk who frees what is asked does not fail again.
qint64 RestoreRoomNeeded(qint64 backupSize, qint64 liveSize) { return std::max(liveSize, 3 * backupSize); }

// What a restore says when the disk that is to hold `what` in `folder` has no room for it: the
// room it needs (0: unknown) and the room free (-1: not said).
QString DiskFullText(const QString& what, const QString& folder, qint64 needed, qint64 free = -1) {
  QString text = QStringLiteral("The disk of %1 is full").arg(what);
  if (needed > 0)
    text += QStringLiteral(": the restore needs about %1 MB on it in %2").arg(Megabytes(needed), QDir::toNativeSeparators(folder));
  else
    text += QStringLiteral(" (%1)").arg(QDir::toNativeSeparators(folder));
  if (free >= 0) text += QStringLiteral(", and %1 MB are free").arg(Megabytes(free));
  return text + QStringLiteral(". Free some space on that disk, or move the school to a larger one, and try again.");
}

// Free bytes of the disk of a local folder; -1 when unknown.
qint64 FreeBytes(const QString& folder) {
  const QStorageInfo disk(folder);
  return disk.isValid() && disk.isReady() ? disk.bytesAvailable() : -1;
}

QString Stamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

// Standard input at an end of file while the object lives (and given back after).
class TNoInput {
 public:
  TNoInput() {
    const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (none < 0) return;
    saved_ = ::dup(STDIN_FILENO);
    if (saved_ >= 0 && ::dup2(none, STDIN_FILENO) < 0) {
      ::close(saved_);
      saved_ = -1;
    }
    ::close(none);
  }
  ~TNoInput() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
    std::clearerr(stdin);
  }
  TNoInput(const TNoInput&) = delete;
  TNoInput& operator=(const TNoInput&) = delete;

 private:
  int saved_ = -1;
};

// A line of the backup program's output without its "gbak:" tag.
QString RestoreLogText(const QString& line) {
  QString l = line.trimmed();
  if (l.startsWith(QStringLiteral("gbak:"), Qt::CaseInsensitive)) l = l.mid(5).trimmed();
  return l;
}

// What a restore reports while the backup program works: the tables it made (they all come
// before their data), so the share of tables whose rows are in gives the percentage.
class TRestoreWatch {
 public:
  explicit TRestoreWatch(const TBackupProgress& progress) : progress_(progress) {}
  void Line(const QString& line) {
    lines_ << line;
    const QString l = RestoreLogText(line);
    if (l.startsWith(QStringLiteral("restoring table "))) ++tables_;
    if (l.startsWith(QStringLiteral("restoring data for table "))) ++filled_;
    if (progress_) progress_(tables_ > 0 ? std::min(99, filled_ * 100 / tables_) : 0, l);
  }
  const QStringList& Lines() const { return lines_; }

 private:
  const TBackupProgress& progress_;
  QStringList lines_;
  int tables_ = 0, filled_ = 0;
};

// Runs gbak with the account in its environment and its messages written to a file of its own.
// Its input is closed (a backup that ends early makes gbak ask for "the next volume": it fails at
// once instead of waiting for an answer). The wait is bounded by its progress: gbak that has
// written nothing for gbakSilenceMs is stopped, as it is when `cancelled` says so. gbak ends with
// this process. Answers its output lines; throws with its error lines when it fails.
QStringList RunGbak(const TAccount& account, QStringList args, TRestoreWatch* watch = nullptr,
                    const TBackupCancel& cancelled = {}) {
  const QString gbak = GbakProgram();
  if (gbak.isEmpty())
    throw EQuorvelError(QStringLiteral("The Firebird backup program gbak was not found on this workstation."));
  // gbak writes its messages, its errors included, into a file that must not exist yet.
  QTemporaryDir logDir;
  if (!logDir.isValid()) throw EQuorvelError(QStringLiteral("No temporary folder for the backup program."));
  const QString log = logDir.filePath(QStringLiteral("gbak.log"));
  args = QStringList{QStringLiteral("-y"), log} + args;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ISC_USER"), account.User);
  env.insert(QStringLiteral("ISC_PASSWORD"), account.Password);
  QProcess p;
  p.setProcessEnvironment(env);
  p.setStandardInputFile(QProcess::nullDevice());
  p.setProcessChannelMode(QProcess::MergedChannels);
  EndWithThisProgram(p);
  p.start(gbak, args);
  if (!p.waitForStarted())
    throw EQuorvelError(QStringLiteral("The backup program %1 could not be started: %2").arg(gbak, p.errorString()));

  QStringList lines;
  QFile out(log);
  QByteArray pending;
  auto readLog = [&] {
    if (!out.isOpen() && !out.open(QIODevice::ReadOnly)) return false;
    const QByteArray more = out.readAll();
    if (more.isEmpty()) return false;
    pending += more;
    for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1)) {
      lines << QString::fromLocal8Bit(pending.left(nl)).trimmed();
      if (watch) watch->Line(lines.last());
    }
    return true;
  };
  auto stop = [&](auto error) {
    p.kill();
    p.waitForFinished(-1);
    throw error;
  };
  QElapsedTimer quiet;
  quiet.start();
  QByteArray console;  // what gbak writes outside its log (its questions, an error)
  // The progress window and Cancel let events through: the end of gbak may be handled there,
  // after which waitForFinished answers false at once.
  while (p.state() != QProcess::NotRunning && !p.waitForFinished(kGbakSliceMs)) {
    console += p.readAll();
    if (readLog()) quiet.restart();
    if (cancelled && cancelled()) stop(EQuorvelError(kCancelledText));
    // Inside long work that shows its progress (the year end's archive copy): its window is drawn
    // and its Cancel heard while gbak works.
    try {
      StatementPulse::Beat();
    } catch (...) {
      p.kill();
      p.waitForFinished(-1);
      throw;
    }
    if (quiet.hasExpired(gbakSilenceMs))
      stop(EServerStalled(QStringLiteral("The database server has sent nothing for %1 seconds, so the work was stopped: "
                                         "the server computer may be off, its Firebird service stopped or the network "
                                         "down. Check them and try again.")
                              .arg(gbakSilenceMs / 1000)));
  }
  readLog();
  if (!pending.trimmed().isEmpty()) {
    lines << QString::fromLocal8Bit(pending).trimmed();
    if (watch) watch->Line(lines.last());
  }
  const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  console += p.readAll();
  QStringList errors;
  for (const QString& l : lines + QString::fromLocal8Bit(console).split(u'\n'))
    if (FbClient::IsErrorLine(l)) errors << l.trimmed();
  if (ok && errors.isEmpty()) return lines;
  if (errors.isEmpty()) errors = lines.mid(std::max<qsizetype>(0, lines.size() - 3));
  if (errors.isEmpty())
    errors << QStringLiteral("The backup program %1 failed (exit status %2).").arg(gbak).arg(p.exitCode());
  throw EQuorvelError(FbClient::BackupMessageInWords(errors.join(u'\n')));
}

// Backs the database up into a local file; the file is there and not empty, or this throws.
void BackupTo(const TAccount& account, const DbTarget& database, const QString& backupFile,
              const TBackupCancel& cancelled = {}) {
  if (database.IsRemote()) {
    RunGbak(account, {QStringLiteral("-b"), database.ToString(), backupFile}, nullptr, cancelled);
  } else {
    QStringList lines;
    try {
      lines = FbClient::Backup({}, account.User, account.Password, database.path, backupFile);
    } catch (const EDatabaseError& e) {
      throw EQuorvelError(FbClient::BackupMessageInWords(e.Message()));
    }
    // A failed backup reports itself in the service's output; a finished one says so at its end.
    const bool failed = std::any_of(lines.begin(), lines.end(),
                                    [](const QString& l) { return l.contains(QStringLiteral("ERROR"), Qt::CaseInsensitive); });
    const bool finished = std::any_of(lines.begin(), lines.end(), [](const QString& l) {
      return l.contains(QStringLiteral("closing file, committing, and finishing"));
    });
    if (failed || !finished)
      throw EQuorvelError(FbClient::BackupMessageInWords(lines.mid(std::max<qsizetype>(0, lines.size() - 5)).join(u'\n')));
  }
  if (QFileInfo(backupFile).size() <= 0)
    throw EQuorvelError(QStringLiteral("The backup file %1 was not written.").arg(backupFile));
}

// What the backup program says it restored: the tables it made, the rows it put into each table
// that had any, and whether it reached its end.
struct TRestoredContent {
  QStringList Tables;
  QMap<QString, qint64> Rows;
  bool Finished = false;
};

TRestoredContent ReadRestoreOutput(const QStringList& lines) {
  static const QRegularExpression kRows(QStringLiteral("^(\\d+) records restored$"));
  TRestoredContent c;
  QString current;
  for (const QString& line : lines) {
    const QString l = RestoreLogText(line);
    if (l.startsWith(QStringLiteral("restoring table "))) {
      c.Tables << l.mid(16).trimmed();
    } else if (l.startsWith(QStringLiteral("restoring data for table "))) {
      current = l.mid(25).trimmed();
      c.Rows[current] = 0;
    } else if (const QRegularExpressionMatch m = kRows.match(l); m.hasMatch() && !current.isEmpty()) {
      c.Rows[current] = m.captured(1).toLongLong();
    } else if (l.startsWith(QStringLiteral("finishing, closing, and going home"))) {
      c.Finished = true;
    }
  }
  return c;
}

QString IncompleteText(const TRestoredContent& content) {
  return QStringLiteral("The backup file is incomplete: it ends before the backup program's end (%1 tables made, %2 of "
                        "them with their rows).")
      .arg(content.Tables.size())
      .arg(content.Rows.size());
}

// Restores a local backup file into a database: a new one (refused when it exists), or over an
// existing one (replace). Answers the backup program's verbose output.
QStringList RestoreTo(const TAccount& account, const QString& backupFile, const DbTarget& database, bool replace,
                      const TBackupProgress& progress = {}, const TBackupCancel& cancelled = {}) {
  TRestoreWatch watch(progress);
  if (database.IsRemote()) {
    try {
      RunGbak(account,
              {replace ? QStringLiteral("-rep") : QStringLiteral("-c"), QStringLiteral("-v"), QStringLiteral("-page_size"),
               QString::number(kPageSize), backupFile, database.ToString()},
              &watch, cancelled);
    } catch (const EServerStalled&) {
      throw;
    } catch (const EQuorvelError& e) {
      if (SaysDiskFull(e.Message()) || SaysDiskFull(watch.Lines().join(u'\n')))
        throw EQuorvelError(DiskFullText(QStringLiteral("the database server"), PathFolder(database.path), 0));
      // A backup file that ends early makes gbak stop before its end, often with no error line.
      const TRestoredContent content = ReadRestoreOutput(watch.Lines());
      if (!content.Finished && !content.Tables.isEmpty())
        throw EQuorvelError(IncompleteText(content) + QStringLiteral("\n\n") + e.Message());
      throw;
    }
    return watch.Lines();
  }
  try {
    // The embedded engine's restore runs in this process and asks for "the next volume" of a
    // backup that ends early on this process's standard input: it reads an end of file instead.
    const TNoInput noInput;
    FbClient::Restore({}, account.User, account.Password, backupFile, database.path, replace, kPageSize,
                      [&watch](const QString& l) { watch.Line(l); });
  } catch (const EDatabaseError& e) {
    if (SaysDiskFull(e.Message())) {
      // It needs more than it could write before the disk filled.
      const qint64 written = QFileInfo(database.path).size();
      throw EQuorvelError(DiskFullText(QStringLiteral("the school database"), QFileInfo(database.path).absolutePath(),
                                       std::max(RestoreRoomNeeded(QFileInfo(backupFile).size(), 0), written + written / 2)));
    }
    QStringList errors;
    for (const QString& l : e.Message().split(u'\n'))
      if (FbClient::IsErrorLine(l)) errors << l;
    throw EQuorvelError(FbClient::BackupMessageInWords(errors.isEmpty() ? e.Message() : errors.join(u'\n')));
  }
  if (!QFileInfo(database.path).isFile())
    throw EQuorvelError(QStringLiteral("The database %1 was not written.").arg(database.path));
  return watch.Lines();
}

// A table name as an SQL identifier.
QString QuotedName(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// Runs a check of a restored database on a connection of its own, in one read transaction (a
// statement run on its own commits a transaction of its own, a write to the new database each).
// A database error of the connection or the check is thrown as "The restored database cannot be
// read: ..."; what the check throws itself passes unchanged.
void ReadRestored(const TAccount& account, const DbTarget& database, const std::function<void(DbConnection&)>& check) {
  DbConnection c;
  c.SetDatabaseName(database.ToString());
  c.SetUserName(account.User);
  c.SetPassword(account.Password);
  try {
    c.Connect();
    const ReadTransaction reading(c);
    check(c);
  } catch (const EDatabaseError& e) {
    throw EQuorvelError(QStringLiteral("The restored database cannot be read: ") + e.Message());
  }
}

// Judges a restored database by itself before it may take the school's place: the backup program
// reached its end, every table it made is there with the rows it restored (read back), and the
// database passes a validation of its pages, records and indexes. Throws saying what is wrong.
void ProveRestored(const TAccount& account, const DbTarget& database, const QStringList& output,
                   const TBackupProgress& progress, const TBackupCancel& cancelled = {}) {
  const TRestoredContent content = ReadRestoreOutput(output);
  if (!content.Finished || content.Tables.isEmpty()) throw EQuorvelError(IncompleteText(content));
  if (progress) progress(0, QStringLiteral("Checking the restored database"));
  QStringList report;
  ReadRestored(account, database, [&](DbConnection& c) {
    // The backup program names the views it makes (the query tool's) as tables too: a view is
    // there when it was made, its rows are those of its tables.
    QStringList present, views;
    QSqlQuery q = c.Execute(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), RDB$VIEW_BLR IS NOT NULL FROM RDB$RELATIONS "
                                           "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    while (q.next()) (q.value(1).toBool() ? views : present) << q.value(0).toString();
    q.finish();
    // The rows of every table there, counted by a few statements of many counts each rather than
    // by a statement a table, whose own work (each made, run and let go) took longer than the
    // counting. A statement's tables are bounded by what one statement may name.
    constexpr qsizetype kTablesAStatement = 100;
    QStringList counted;
    for (const QString& table : content.Tables)
      if (!views.contains(table) && present.contains(table) && !counted.contains(table)) counted << table;
    QHash<QString, qint64> found;
    for (qsizetype from = 0; from < counted.size(); from += kTablesAStatement) {
      StopIfCancelled(cancelled);
      const QStringList batch = counted.mid(from, kTablesAStatement);
      QStringList counts;
      for (const QString& table : batch) counts << QStringLiteral("(SELECT COUNT(*) FROM ") + QuotedName(table) + u')';
      QSqlQuery n = c.Execute(QStringLiteral("SELECT ") + counts.join(u',') + QStringLiteral(" FROM RDB$DATABASE"));
      if (!n.next()) throw EQuorvelError(QStringLiteral("The restored database cannot be read: its rows were not counted."));
      for (qsizetype i = 0; i < batch.size(); ++i) found.insert(batch[i], n.value(int(i)).toLongLong());
    }
    // Judged table by table in the backup's order: the first table wrong is the one named.
    int done = 0;
    for (const QString& table : content.Tables) {
      if (views.contains(table)) continue;
      if (!present.contains(table))
        throw EQuorvelError(QStringLiteral("The table %1 of the backup is missing from the restored database.").arg(table));
      const qint64 expected = content.Rows.value(table, 0);
      const qint64 rows = found.value(table);
      if (rows != expected)
        throw EQuorvelError(QStringLiteral("The table %1 holds %2 rows in the restored database, but the backup "
                                           "restored %3.")
                                .arg(table)
                                .arg(rows)
                                .arg(expected));
      if (progress) progress(int(++done * 100 / content.Tables.size()), QStringLiteral("Checking ") + table);
    }
    // The validation runs while this connection still holds the database open: the engine keeps
    // (one that shares its cache) the pages just read for it instead of reading the file again.
    StopIfCancelled(cancelled);
    if (progress) progress(100, QStringLiteral("Validating the restored database"));
    try {
      report = FbClient::Validate(ServiceHost(database),
                                  account.User, account.Password, database.path);
    } catch (const EDatabaseError& e) {
      throw EQuorvelError(QStringLiteral("The restored database could not be validated: ") + e.Message());
    }
  });
  static const QRegularExpression kErrors(QStringLiteral("\\b([1-9]\\d*) errors? found"), QRegularExpression::CaseInsensitiveOption);
  QStringList damaged;
  for (const QString& l : report)
    if (kErrors.match(l).hasMatch() || FbClient::IsErrorLine(l)) damaged << l.trimmed();
  if (!damaged.isEmpty())
    throw EQuorvelError(QStringLiteral("The restored database is damaged:\n") + damaged.join(u'\n'));
}

// The tables every school of this program has, whatever its version.
const QStringList kSchoolTables = {QStringLiteral("COMPANY"), QStringLiteral("USERS"), QStringLiteral("CLASS"),
                                   QStringLiteral("STUDENT"), QStringLiteral("TEACHER")};

const QString kNoSchoolText = QStringLiteral("The archive holds no school of this program");

// Judges a restored database by what it holds before it may take the school's place: a school of
// this program has the school's own tables, this program's structure stamp (of this version or an
// earlier one) and a user who can log in. Throws saying what the database lacks.
void ProveSchool(const TAccount& account, const DbTarget& database) {
  ReadRestored(account, database, [](DbConnection& c) {
    QStringList tables;
    QSqlQuery q = c.Execute(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                           "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                           "ORDER BY RDB$RELATION_NAME"));
    while (q.next()) tables << q.value(0).toString();
    QStringList missing;
    for (const QString& t : kSchoolTables)
      if (!tables.contains(t)) missing << t;
    if (!missing.isEmpty()) {
      QStringList shown = tables.mid(0, 10);
      if (tables.size() > shown.size()) shown << QStringLiteral("...");
      throw EQuorvelError(kNoSchoolText +
                          QStringLiteral(": the database in it has no table %1 (its tables: %2). Choose a backup made "
                                         "by this program's Backup Data.")
                              .arg(missing.join(QStringLiteral(", ")),
                                   tables.isEmpty() ? QStringLiteral("none") : shown.join(QStringLiteral(", "))));
    }
    const TStructureStamp stamp = ReadStructureStamp(c);
    if (stamp.Version.isEmpty())
      throw EQuorvelError(kNoSchoolText + QStringLiteral(": the database in it does not carry this program's "
                                                         "structure stamp. Choose a backup made by this program's "
                                                         "Backup Data."));
    CheckStampNotNewer(stamp, ProgramFileVersion());
    if (c.Scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toLongLong() == 0)
      throw EQuorvelError(QStringLiteral("The school in the archive has no user, so nobody could log in to it. "
                                         "Choose another backup."));
  });
}

// Whether the database open on the connection is a school someone can log in to.
bool OpenAsSchool(DbConnection& db) {
  try {
    return db.Connected() && !ReadStructureStamp(db).Version.isEmpty() &&
           db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toLongLong() > 0;
  } catch (const std::exception&) {
    return false;
  }
}

// Whether a database of that name exists (a file that is no database counts too).
bool DatabaseExists(const TAccount& account, const DbTarget& database) {
  if (!database.IsRemote()) return QFileInfo::exists(database.path);
  const FbStatus st = FbClient::ProbeAttach(database.ToString(), account.User, account.Password);
  return !st.codes.contains(FbCodes::IoError);
}

void DropQuietly(const TAccount& account, const DbTarget& database) {
  try {
    FbClient::DropDatabase(database.ToString(), account.User, account.Password);
  } catch (const EQuorvelError&) {
  }
}

// Opens the school again as the school dialog opens it, with the account it was open with.
bool Reopen(TdmMain& main, const DbTarget& target, const TAccount& account) {
  if (SysMem && !SysMem->CompanyName.isEmpty()) {
    // A backup of an older structure is brought up to date, as after a new program version.
    qv::settings::IniFile ini;
    ini.DeleteKey(QStringLiteral("Company Version"), SysMem->CompanyName);
  }
  QString server = target.host;
  if (!server.isEmpty() && target.port > 0) server += u'/' + QString::number(target.port);
  const QString folder = main.Session.DataPath;
  TDBTableList list;
  main.DefineTables(list);
  TOpenDbOptions options;
  options.AskLogin = [account](QString& user, QString& password) {
    user = account.User;
    password = account.Password;
    return true;
  };
  // The supervisor who restores stays logged in: his lock file is his own, not another user's.
  if (SysMem && !main.Session.UserCode.isEmpty())
    options.OwnLockFile = QFileInfo(UserLockFileName(SysMem->LockFolder, main.Session.UserCode)).fileName();
  try {
    return OpenCompanyDatabase(*main.db, server.isEmpty() ? folder : server + u':' + folder, target.path, list, options);
  } catch (const EQuorvelError&) {
    main.db->Disconnect();
    return false;
  }
}

[[noreturn]] void Unchanged(const QString& why) {
  throw EQuorvelError(QStringLiteral("The backup could not be restored, so the school database was left as it was.\n\n") +
                      why);
}

}  // namespace

TRestoreStepHook& RestoreStepHook() {
  static TRestoreStepHook hook;
  return hook;
}

void RestoreStep(const QString& step) {
  if (RestoreStepHook()) RestoreStepHook()(step);
}

namespace {

// The restore's journal: what a restore has made so far, written before each step, so that the
// next open of the school can finish off a restore this program did not live to finish (killed,
// the power gone) and say what happened. Removed when the restore ends either way.
class TRestoreJournal {
 public:
  TRestoreJournal(const QString& file, const DbTarget& target, const QString& archive) : file_(file) {
    QFile::remove(file_);
    Set(QStringLiteral("Database"), target.ToString());
    Set(QStringLiteral("Archive"), archive);
    Set(QStringLiteral("Started"), QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
  }
  ~TRestoreJournal() {
    if (!left_) QFile::remove(file_);
  }
  // The restore stops here because the server stopped answering: what it made is left for the
  // next open of the school to undo (RecoverInterruptedRestore), which says why it stopped.
  void LeaveForNextOpen() {
    Set(QStringLiteral("Stopped"), QStringLiteral("server"));
    left_ = true;
  }
  TRestoreJournal(const TRestoreJournal&) = delete;
  TRestoreJournal& operator=(const TRestoreJournal&) = delete;
  void Set(const QString& key, const QString& value) {
    {
      QSettings ini(file_, QSettings::IniFormat);
      ini.setValue(key, value);
      ini.sync();
    }
    MakeSharedFile(file_);
    if (key == u"Stage") RestoreStep(QStringLiteral("Stage=") + value);
  }

 private:
  QString file_;
  bool left_ = false;
};

// The file names of a restore beside the live database (embedded).
struct TLocalNames {
  QString Restored, Previous;
  explicit TLocalNames(const DbTarget& target) {
    const QFileInfo live(target.path);
    const QString stem = live.completeBaseName(), suffix = u'.' + live.suffix(), stamp = Stamp();
    Restored = FreeLocalName(live.absolutePath(), stem + QStringLiteral(".restoring-") + stamp, suffix);
    Previous = FreeLocalName(live.absolutePath(), stem + QStringLiteral(".before-restore-") + stamp, suffix);
  }
};

void RestoreEmbedded(TdmMain& main, const DbTarget& target, const QString& backupFile, const TAccount& account,
                     TRestoreJournal& journal, const TBackupProgress& progress, const TBackupCancel& cancelled) {
  DbConnection& db = *main.db;
  const TLocalNames names(target);
  DbTarget restored;
  restored.path = names.Restored;
  journal.Set(QStringLiteral("Scratch"), restored.path);
  journal.Set(QStringLiteral("Stage"), QStringLiteral("restoring"));
  try {
    // The restored database takes its room beside the school's: a disk without it is said to be
    // full before the engine runs out of room in the middle.
    const QString folder = QFileInfo(target.path).absolutePath();
    const qint64 needed = RestoreRoomNeeded(QFileInfo(backupFile).size(), QFileInfo(target.path).size()),
                 free = FreeBytes(folder);
    if (free >= 0 && free < needed)
      throw EQuorvelError(DiskFullText(QStringLiteral("the school database"), folder, needed, free));
    const QStringList output = RestoreTo(account, backupFile, restored, false, progress);
    journal.Set(QStringLiteral("Stage"), QStringLiteral("checking"));
    StopIfCancelled(cancelled);
    ProveRestored(account, restored, output, progress, cancelled);
    ProveSchool(account, restored);
    StopIfCancelled(cancelled);
  } catch (const EQuorvelError& e) {
    QFile::remove(restored.path);
    Unchanged(e.Message());
  }
  // The restored file takes the live one's place in one step (a rename over it); the previous
  // database stays, as a second name of the same file, until the school is open again.
  if (progress) progress(100, QStringLiteral("Replacing the school database"));
  main.CloseDataSets();
  db.Disconnect();
  journal.Set(QStringLiteral("Previous"), names.Previous);
  journal.Set(QStringLiteral("Stage"), QStringLiteral("replacing"));
  if (::link(QFile::encodeName(target.path).constData(), QFile::encodeName(names.Previous).constData()) != 0) {
    QFile::remove(restored.path);
    Reopen(main, target, account);
    Unchanged(QStringLiteral("The file %1 could not be kept aside: %2").arg(target.path, QString::fromLocal8Bit(strerror(errno))));
  }
  RestoreStep(QStringLiteral("kept aside"));
  if (::rename(QFile::encodeName(restored.path).constData(), QFile::encodeName(target.path).constData()) != 0) {
    QFile::remove(names.Previous);
    QFile::remove(restored.path);
    Reopen(main, target, account);
    Unchanged(QStringLiteral("The file %1 could not be renamed.").arg(restored.path));
  }
  RestoreStep(QStringLiteral("replaced"));
  journal.Set(QStringLiteral("Stage"), QStringLiteral("reopening"));
  if (progress) progress(100, QStringLiteral("Opening the restored database"));
  // The previous database goes only once the restored one is open as a school, and the journal
  // says so first: a previous database gone from beside a journal that says "reopening" was put
  // back, one gone beside "restored" was removed.
  if (Reopen(main, target, account) && OpenAsSchool(db)) {
    journal.Set(QStringLiteral("Stage"), QStringLiteral("restored"));
    QFile::remove(names.Previous);
    RestoreStep(QStringLiteral("previous removed"));
    return;
  }
  // The restored database does not open (a newer program's, say): the previous one comes back.
  db.Disconnect();
  journal.Set(QStringLiteral("Stage"), QStringLiteral("putting back"));
  ::rename(QFile::encodeName(names.Previous).constData(), QFile::encodeName(target.path).constData());
  RestoreStep(QStringLiteral("put back"));
  if (!Reopen(main, target, account))
    throw EQuorvelError(QStringLiteral("The restored database could not be opened. The previous database was put back "
                                       "as %1, but it could not be opened either.")
                            .arg(target.path));
  Unchanged(QStringLiteral("The restored database could not be opened."));
}

void RestoreOnServer(TdmMain& main, const DbTarget& target, const QString& backupFile, const TAccount& account,
                     const QString& localFolder, TRestoreJournal& journal, const TBackupProgress& progress,
                     const TBackupCancel& cancelled) {
  DbConnection& db = *main.db;
  QString stem = PathFileName(target.path);
  stem = stem.left(stem.lastIndexOf(u'.') > 0 ? stem.lastIndexOf(u'.') : stem.size());
  const QString stamp = Stamp();
  // First into a scratch database beside the live one: a backup that does not restore, or whose
  // restored database does not prove whole, stops here.
  DbTarget scratch = target;
  scratch.path = PathFolder(target.path) + stem + QStringLiteral(".restoring-") + stamp + QStringLiteral(".fdb");
  journal.Set(QStringLiteral("Scratch"), scratch.ToString());
  journal.Set(QStringLiteral("Stage"), QStringLiteral("restoring"));
  try {
    const QStringList output = RestoreTo(account, backupFile, scratch, false, progress, cancelled);
    journal.Set(QStringLiteral("Stage"), QStringLiteral("checking"));
    ProveRestored(account, scratch, output, progress, cancelled);
    ProveSchool(account, scratch);
    StopIfCancelled(cancelled);
  } catch (const EServerStalled& e) {
    journal.LeaveForNextOpen();  // the scratch database is dropped then
    Unchanged(e.Message());
  } catch (const EQuorvelError& e) {
    if (!e.Message().contains(QStringLiteral("already exists"), Qt::CaseInsensitive)) DropQuietly(account, scratch);
    Unchanged(e.Message());
  }
  DropQuietly(account, scratch);

  main.CloseDataSets();
  db.Disconnect();
  const QString safety = FreeLocalName(localFolder, stem + QStringLiteral(".before-restore-") + stamp, QStringLiteral(".FBK"));
  journal.Set(QStringLiteral("Safety"), safety);
  journal.Set(QStringLiteral("Stage"), QStringLiteral("safety backup"));
  if (progress) progress(0, QStringLiteral("Backing up the school database before the restore"));
  try {
    BackupTo(account, target, safety, cancelled);
    StopIfCancelled(cancelled);
  } catch (const EServerStalled& e) {
    QFile::remove(safety);
    journal.LeaveForNextOpen();  // the school is opened again then
    Unchanged(e.Message());
  } catch (const EQuorvelError& e) {
    QFile::remove(safety);
    Reopen(main, target, account);
    Unchanged(e.Message() == kCancelledText
                  ? e.Message()
                  : QStringLiteral("The school database could not be backed up before the restore.\n\n") + e.Message());
  }
  auto putBack = [&](const QString& why) {
    journal.Set(QStringLiteral("Stage"), QStringLiteral("putting back"));
    try {
      ProveRestored(account, target, RestoreTo(account, safety, target, true, progress), progress);
    } catch (const EQuorvelError& e) {
      throw EQuorvelError(QStringLiteral("%1\n\nThe previous database could not be put back either (%2). Its backup is "
                                         "kept in %3.")
                              .arg(why, e.Message(), safety));
    }
    QFile::remove(safety);
    if (!Reopen(main, target, account))
      throw EQuorvelError(why + QStringLiteral("\n\nThe previous database was put back, but it could not be opened."));
    Unchanged(why);
  };
  journal.Set(QStringLiteral("Stage"), QStringLiteral("replacing"));
  try {
    // A cancel here puts the previous database back from its safety backup (which nothing cancels).
    ProveRestored(account, target, RestoreTo(account, backupFile, target, true, progress, cancelled), progress,
                  cancelled);
  } catch (const EServerStalled& e) {
    // The school's database is partly overwritten: the next open of the school puts it back from
    // its safety backup, once the server answers again.
    journal.LeaveForNextOpen();
    throw EQuorvelError(QStringLiteral("%1\n\nThe school database will be put back as it was before the restore when "
                                       "the school is opened next; its backup is kept in %2 until then.")
                            .arg(e.Message(), safety));
  } catch (const EQuorvelError& e) {
    putBack(e.Message());
  }
  journal.Set(QStringLiteral("Stage"), QStringLiteral("reopening"));
  if (Reopen(main, target, account) && OpenAsSchool(db)) {
    journal.Set(QStringLiteral("Stage"), QStringLiteral("restored"));
    QFile::remove(safety);
    RestoreStep(QStringLiteral("previous removed"));
    return;
  }
  db.Disconnect();
  putBack(QStringLiteral("The restored database could not be opened."));
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

QString ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

// Zips one file, stored without its folder, as the only item of a new archive. A failure leaves
// no archive.
void ZipSingleFile(const QString& file, const QString& archive, const TBackupProgress& progress) {
  int err = 0;
  ZipPtr zip(zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_EXCL, &err));
  if (!zip) throw EQuorvelError(QStringLiteral("The archive %1 could not be made: %2").arg(archive, ZipErrorText(err)));
  zip_source_t* source = zip_source_file(zip.get(), QFile::encodeName(file).constData(), 0, -1);
  if (!source || zip_file_add(zip.get(), QFileInfo(file).fileName().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
    if (source) zip_source_free(source);
    throw EQuorvelError(QStringLiteral("The archive %1 could not be made: %2")
                            .arg(archive, QString::fromLocal8Bit(zip_strerror(zip.get()))));
  }
  struct State {
    const TBackupProgress* progress;
    QString text;
  } state{&progress, QStringLiteral("Compressing ") + QFileInfo(file).fileName()};
  if (progress)
    zip_register_progress_callback_with_state(
        zip.get(), 0.01,
        [](zip_t*, double done, void* data) {
          auto* s = static_cast<State*>(data);
          (*s->progress)(int(done * 100), s->text);
        },
        nullptr, &state);
  if (zip_close(zip.get()) != 0) {
    const QString why = QString::fromLocal8Bit(zip_strerror(zip.get()));
    QFile::remove(archive);
    throw EQuorvelError(QStringLiteral("The archive %1 could not be made: %2").arg(archive, why));
  }
  (void)zip.release();  // closed
  MakeSharedFile(archive);
}

}  // namespace

QString BackupFolder(const QString& dataFolder) {
  const QString parent = QFileInfo(QDir::cleanPath(dataFolder)).path();
  return QDir(parent).filePath(QStringLiteral("Backup")) + u'/';
}

TBackupNames BackupNames(const QString& dataFolder, const DbTarget& database, const QDateTime& when) {
  QString stem = PathFileName(database.path);
  stem = stem.left(std::max<qsizetype>(stem.indexOf(u'.'), 0));  // a name without a dot gives no stem of its own
  stem += when.toString(QStringLiteral("yyMMddHHmm"));
  const QString folder = BackupFolder(dataFolder);
  return {database.ToString(), folder + stem + QStringLiteral(".FBK"), folder + stem + QStringLiteral(".ZIP")};
}

TBackupNames NamesOfArchive(const QString& archive) {
  if (QFileInfo(archive).fileName().contains(u'.')) {
    const QString base = archive.left(std::max<qsizetype>(0, archive.size() - 3));
    return {{}, base + QStringLiteral("FBK"), base + QStringLiteral("ZIP")};
  }
  return {{}, archive + QStringLiteral(".FBK"), archive + QStringLiteral(".ZIP")};
}

QString GbakProgram() { return QStandardPaths::findExecutable(QStringLiteral("gbak")); }

void SetBackupSilenceLimit(int ms) { gbakSilenceMs = ms > 0 ? ms : kBackupSilenceSeconds * 1000; }

void BackupToArchive(DbConnection& account, const TSessionInfo& session, const TBackupNames& names,
                     const TBackupProgress& progress) {
  RequireProcessRight(account, session, QStringLiteral("frmBackup"));
  for (const QString& f : {names.BackupFile, names.Archive})
    if (QFileInfo::exists(f)) throw EQuorvelError(QStringLiteral("File Already Exist!\n") + f);
  for (const QString& f : {names.BackupFile, names.Archive})
    if (QString why; !MakeSharedFolder(QFileInfo(f).absolutePath(), &why))
      throw EQuorvelError(QStringLiteral("The folder %1 could not be made: %2").arg(QFileInfo(f).absolutePath(), why));
  const TSharedFileMode groupOnly;
  // A backup cut short (the program ended while it worked) leaves its backup file and the zip's
  // working copy: the mark lets the next open of the school remove them.
  const TWorkMark mark(WorkMarkFolder(names.Archive), {names.BackupFile}, {names.Archive});
  const auto removeBackupFile = qScopeGuard([&] { QFile::remove(names.BackupFile); });
  if (progress) progress(0, QStringLiteral("Backing up ") + names.DatabasePath);
  BackupTo(TAccount::Of(account), DbTarget::Parse(names.DatabasePath), names.BackupFile);
  MakeSharedFile(names.BackupFile);
  ZipSingleFile(names.BackupFile, names.Archive, progress);
}

QString ExtractBackup(const QString& archive, const QString& folder, const TBackupProgress& progress,
                      const std::function<void(const QString&)>& made) {
  if (!QFileInfo(archive).isFile()) throw EQuorvelError(QStringLiteral("File Does Not Exist!\n") + archive);
  int err = 0;
  ZipPtr zip(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
  if (!zip) throw EQuorvelError(QStringLiteral("The archive %1 cannot be read: %2").arg(archive, ZipErrorText(err)));
  const zip_int64_t items = zip_get_num_entries(zip.get(), 0);
  const QString name = items == 1 ? QString::fromUtf8(zip_get_name(zip.get(), 0, ZIP_FL_ENC_GUESS)) : QString();
  static const QString kForbidden = QStringLiteral("/\\:");
  const bool plain = !name.isEmpty() && std::none_of(name.begin(), name.end(), [](QChar c) { return kForbidden.contains(c); }) &&
                     name.endsWith(QStringLiteral(".FBK"), Qt::CaseInsensitive) && !name.startsWith(u'.');
  if (!plain)
    throw EQuorvelError(QStringLiteral("The archive %1 is no backup of this program: it must hold one backup file (.FBK) "
                                       "and nothing else.")
                            .arg(archive));
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip.get(), 0, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    throw EQuorvelError(QStringLiteral("The archive %1 cannot be read: %2").arg(archive, QString::fromLocal8Bit(zip_strerror(zip.get()))));

  if (const qint64 free = FreeBytes(folder); free >= 0 && free < qint64(st.size))
    throw EQuorvelError(DiskFullText(QStringLiteral("the archive"), folder, qint64(st.size), free));
  QTemporaryFile out(QDir(folder).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".XXXXXX.FBK")));
  out.setAutoRemove(false);
  if (!out.open()) throw EQuorvelError(QStringLiteral("No file can be written in %1: %2").arg(folder, out.errorString()));
  const QString extracted = out.fileName();
  if (made) made(extracted);
  auto fail = [&](const QString& why) {
    out.close();
    QFile::remove(extracted);
    if (SaysDiskFull(why)) throw EQuorvelError(DiskFullText(QStringLiteral("the archive"), folder, qint64(st.size)));
    throw EQuorvelError(QStringLiteral("The archive %1 cannot be read: %2").arg(archive, why));
  };
  zip_file_t* item = zip_fopen_index(zip.get(), 0, 0);
  if (!item) fail(QString::fromLocal8Bit(zip_strerror(zip.get())));
  const auto closeItem = qScopeGuard([item] { zip_fclose(item); });
  std::vector<char> buf(1 << 16);
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(item, buf.data(), buf.size());
    if (n < 0) fail(QString::fromLocal8Bit(zip_file_strerror(item)));
    if (n == 0) break;
    if (out.write(buf.data(), n) != n) fail(out.errorString());
    total += zip_uint64_t(n);
    if (progress && st.size > 0) progress(int(total * 100 / st.size), QStringLiteral("DeCompressing ") + name);
  }
  if (total != st.size || !out.flush()) fail(QStringLiteral("the backup file in it is incomplete."));
  out.close();
  return extracted;
}

QString RestoreJournalFile(const QString& lockFolder) { return QDir(lockFolder).filePath(QStringLiteral("Restore.journal")); }

void RestoreFromArchive(TdmMain& main, const QString& archive, const TBackupProgress& progress,
                        const TBackupCancel& cancelled) {
  if (!main.Session.Privileged()) throw ERightsError(QStringLiteral("Access Denied !"));
  DbConnection& db = *main.db;
  if (!db.Connected()) throw EQuorvelError(QStringLiteral("No school database is open."));
  if (const QString others = OthersLoggedInMessage(db, main.Session); !others.isEmpty()) throw EQuorvelError(others);
  if (!QFileInfo(archive).isFile()) throw EQuorvelError(QStringLiteral("File Does Not Exist!\n") + archive);
  const DbTarget target = db.Target();
  const TAccount account = TAccount::Of(db);
  const TSharedFileMode groupOnly;
  const QString lockFolder = SysMem && !SysMem->LockFolder.isEmpty() ? SysMem->LockFolder : QFileInfo(archive).absolutePath();
  TRestoreJournal journal(RestoreJournalFile(lockFolder), target, archive);
  journal.Set(QStringLiteral("Stage"), QStringLiteral("extracting"));
  const QString backupFile = ExtractBackup(archive, QFileInfo(archive).absolutePath(), progress,
                                           [&journal](const QString& f) { journal.Set(QStringLiteral("Extracted"), f); });
  const auto removeBackupFile = qScopeGuard([&] { QFile::remove(backupFile); });
  if (cancelled && cancelled()) throw EQuorvelError(QStringLiteral("The restore was cancelled; the school database was left as it was."));
  if (progress) progress(0, QStringLiteral("Restoring ") + target.ToString());
  if (target.IsRemote())
    RestoreOnServer(main, target, backupFile, account, QFileInfo(archive).absolutePath(), journal, progress, cancelled);
  else
    RestoreEmbedded(main, target, backupFile, account, journal, progress, cancelled);
}

QString RecoverInterruptedRestore(const QString& lockFolder, const QString& user, const QString& password) {
  const QString file = RestoreJournalFile(lockFolder);
  if (!QFileInfo::exists(file)) return {};
  QSettings ini(file, QSettings::IniFormat);
  const auto value = [&ini](const char* key) { return ini.value(QLatin1String(key)).toString(); };
  const DbTarget target = DbTarget::Parse(value("Database"));
  const TAccount account{user, password};
  const QString stage = value("Stage"), extracted = value("Extracted"), scratch = value("Scratch"),
                previous = value("Previous"), safety = value("Safety");
  QString outcome;
  const QString asBefore = QStringLiteral("The school database is as it was before the restore.");
  const QString asRestored = QStringLiteral("The restored database had been checked and had taken the school database's "
                                            "place: the school is as restored.");
  if (!target.IsRemote()) {
    if (!scratch.isEmpty()) QFile::remove(scratch);
    struct stat a {}, b {};
    const bool havePrevious = !previous.isEmpty() && ::stat(QFile::encodeName(previous).constData(), &b) == 0;
    const bool haveLive = ::stat(QFile::encodeName(target.path).constData(), &a) == 0;
    if (stage == u"restored") {
      // The restored database had opened as the school; only the previous one's removal was left.
      if (havePrevious) QFile::remove(previous);
      outcome = asRestored;
    } else if (havePrevious && !haveLive) {
      ::rename(QFile::encodeName(previous).constData(), QFile::encodeName(target.path).constData());
      outcome = asBefore;
    } else if (havePrevious && a.st_ino != b.st_ino) {
      if (stage == u"putting back") {
        // The restored database did not open as the school: the previous one takes its place back.
        ::rename(QFile::encodeName(previous).constData(), QFile::encodeName(target.path).constData());
        outcome = asBefore;
      } else {
        QFile::remove(previous);
        outcome = asRestored;
      }
    } else {
      // The previous database never left (or was put back whole): the restored one never took
      // its place.
      if (havePrevious) QFile::remove(previous);
      outcome = asBefore;
    }
  } else {
    if (!scratch.isEmpty()) DropQuietly(account, DbTarget::Parse(scratch));
    if (stage == u"restored") {
      if (!safety.isEmpty()) QFile::remove(safety);
      outcome = asRestored;
    } else if ((stage == u"replacing" || stage == u"reopening" || stage == u"putting back") && QFileInfo::exists(safety)) {
      try {
        ProveRestored(account, target, RestoreTo(account, safety, target, true), {});
        QFile::remove(safety);
        outcome = QStringLiteral("The school database was put back as it was before the restore.");
      } catch (const EQuorvelError& e) {
        outcome = QStringLiteral("The school database could not be put back as it was before the restore (%1). "
                                 "Its backup is kept in %2.")
                      .arg(e.Message(), safety);
      }
    } else {
      if (!safety.isEmpty()) QFile::remove(safety);
      outcome = asBefore;
    }
  }
  if (!extracted.isEmpty() && QFileInfo(extracted).isFile()) QFile::remove(extracted);
  const QString started = value("Started"), archive = value("Archive");
  const bool stalled = value("Stopped") == u"server";
  QFile::remove(file);
  return QStringLiteral("The restore of %1 begun %2 did not finish (%3). %4")
      .arg(archive, started,
           stalled ? QStringLiteral("the database server stopped answering")
                   : QStringLiteral("the program was ended while it worked"),
           outcome);
}

QString CopyOpenDatabase(DbConnection& db, const QString& wantedPath) {
  const TAccount account = TAccount::Of(db);
  const TSharedFileMode groupOnly;  // the copy is the school group's, as the database is
  QTemporaryDir work;
  if (!work.isValid()) throw EQuorvelError(QStringLiteral("No temporary folder for the copy of the database."));
  const QString backupFile = work.filePath(QStringLiteral("copy.FBK"));
  // The backup holds the whole school, password hashes included: work cut short (the program
  // ended while it worked) leaves it to the next open of the school to remove, with what the
  // copy made so far.
  TWorkMark mark(WorkMarkFolder(wantedPath), {backupFile});
  mark.AddFolder(work.path());
  BackupTo(account, db.Target(), backupFile);
  const QString folder = PathFolder(wantedPath), name = PathFileName(wantedPath);
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString stem = dot > 0 ? name.left(dot) : name, suffix = dot > 0 ? name.mid(dot) : QString();
  DbTarget copy = db.Target();
  for (int n = 1; n < 1000; ++n) {
    copy.path = n == 1 ? wantedPath : folder + stem + u'_' + QString::number(n) + suffix;
    if (DatabaseExists(account, copy)) continue;
    // Made under a name of its own and renamed once whole: a copy cut short never looks like a
    // finished one. A server's copy is renamed here when this workstation sees the server's
    // file (the server on this computer): the file of that name was not here before the
    // server made it.
    DbTarget making = copy;
    making.path = copy.path + QStringLiteral(".copying");
    bool renamed = false;
    const auto removeMaking = [&] {
      if (renamed) return;
      if (making.IsRemote()) DropQuietly(account, making);
      else QFile::remove(making.path);
    };
    removeMaking();
    const bool seenHere = !making.IsRemote() || !QFileInfo::exists(making.path);
    if (making.IsRemote()) mark.AddServerDatabase(making.ToString());
    else mark.AddFile(making.path);
    const auto removeLeft = qScopeGuard(removeMaking);
    ProveRestored(account, making, RestoreTo(account, backupFile, making, false), {});
    if (seenHere && QFileInfo(making.path).isFile()) {
      MakeSharedFile(making.path);
      renamed = ::rename(QFile::encodeName(making.path).constData(), QFile::encodeName(copy.path).constData()) == 0;
      if (!renamed && !making.IsRemote())
        throw EQuorvelError(QStringLiteral("The copy %1 could not be renamed.").arg(making.path));
      if (renamed) return copy.path;
    }
    // A server's file this workstation cannot rename: the proven backup is restored again under
    // the copy's own name, which stays marked until it is proven whole too.
    mark.AddServerDatabase(copy.ToString());
    auto dropCopy = qScopeGuard([&] { DropQuietly(account, copy); });
    ProveRestored(account, copy, RestoreTo(account, backupFile, copy, false), {});
    dropCopy.dismiss();
    return copy.path;
  }
  throw EQuorvelError(QStringLiteral("No free name for a copy of the database as %1.").arg(wantedPath));
}

QString BackupMessageInWords(const QString& message) { return FbClient::BackupMessageInWords(message); }

void InWords(const std::function<void()>& work) {
  try {
    work();
  } catch (const EQuorvelError& e) {
    const QString said = BackupMessageInWords(e.Message());
    if (said == e.Message()) throw;
    throw EQuorvelError(said);
  }
}
