#include "DbBackup.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <memory>

#include "framework/SysFuc.h"
#include "framework/SysMems.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "platform/db/FbClient.h"
#include "platform/settings/SettingsStore.h"
#include "shell/UserLock.h"

namespace {

// A backup or restore of a school database takes minutes at most; one that runs for an hour has
// hung.
constexpr int kGbakWaitMs = 60 * 60 * 1000;
constexpr int kPageSize = 8192;

const QString kOtherUsers = QStringLiteral(
    "More than one users is connected to the database !\nPlease logout those users and try again.");

// Someone but this login works on the school: a lock file other than the user's own held by a
// running program, or on a server another attachment to the database.
bool OthersLoggedIn(DbConnection& db, const TSessionInfo& session) {
  const QString lockFolder = SysMem ? SysMem->LockFolder : QString();
  const QString own = QFileInfo(UserLockFileName(lockFolder, session.UserCode)).fileName();
  if (CountConnectedUsers(lockFolder, own) > 0) return true;
  return db.Target().IsRemote() && FbClient::AttachmentCount(db) > 1;
}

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

// "name.ext" -> "name" + tag + "ext" with a number added until no file of that name exists.
QString FreeLocalName(const QString& folder, const QString& stem, const QString& suffix) {
  const QDir dir(folder);
  QString name = dir.filePath(stem + suffix);
  for (int n = 2; QFileInfo::exists(name); ++n) name = dir.filePath(stem + QString::number(n) + suffix);
  return name;
}

QString Stamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

void RunGbak(const TAccount& account, QStringList args) {
  const QString gbak = GbakProgram();
  if (gbak.isEmpty())
    throw EQuorvelError(QStringLiteral("The Firebird backup program gbak was not found on this workstation."));
  // gbak writes its messages, its errors included, into a file that must not exist yet.
  QTemporaryDir logDir;
  if (!logDir.isValid()) throw EQuorvelError(QStringLiteral("No temporary folder for the backup program."));
  const QString log = logDir.filePath(QStringLiteral("gbak.log"));
  args = QStringList{QStringLiteral("-y"), log} + args;
  QProcessEnvironment env;
  env.insert(QStringLiteral("ISC_USER"), account.User);
  env.insert(QStringLiteral("ISC_PASSWORD"), account.Password);
  const TRunResult r = RunProgram(gbak, args, true, kGbakWaitMs, {}, env);
  if (r.Ok()) return;
  QString text;
  QFile f(log);
  if (f.open(QIODevice::ReadOnly)) text = QString::fromLocal8Bit(f.readAll()).trimmed();
  throw EQuorvelError(text.isEmpty() ? r.Error : text);
}

// Backs the database up into a local file; the file is there and not empty, or this throws.
void BackupTo(const TAccount& account, const DbTarget& database, const QString& backupFile) {
  if (database.IsRemote()) {
    RunGbak(account, {QStringLiteral("-b"), database.ToString(), backupFile});
  } else {
    QStringList lines;
    try {
      lines = FbClient::Backup({}, account.User, account.Password, database.path, backupFile);
    } catch (const EDatabaseError& e) {
      throw EQuorvelError(e.Message());
    }
    // A failed backup reports itself in the service's output; a finished one says so at its end.
    const bool failed = std::any_of(lines.begin(), lines.end(),
                                    [](const QString& l) { return l.contains(QStringLiteral("ERROR"), Qt::CaseInsensitive); });
    const bool finished = std::any_of(lines.begin(), lines.end(), [](const QString& l) {
      return l.contains(QStringLiteral("closing file, committing, and finishing"));
    });
    if (failed || !finished) throw EQuorvelError(lines.mid(std::max<qsizetype>(0, lines.size() - 5)).join(u'\n'));
  }
  if (QFileInfo(backupFile).size() <= 0)
    throw EQuorvelError(QStringLiteral("The backup file %1 was not written.").arg(backupFile));
}

// Restores a local backup file into a database: a new one (refused when it exists), or over an
// existing one (replace).
void RestoreTo(const TAccount& account, const QString& backupFile, const DbTarget& database, bool replace) {
  if (database.IsRemote()) {
    RunGbak(account, {replace ? QStringLiteral("-rep") : QStringLiteral("-c"), QStringLiteral("-page_size"),
                      QString::number(kPageSize), backupFile, database.ToString()});
    return;
  }
  try {
    FbClient::Restore({}, account.User, account.Password, backupFile, database.path, replace, kPageSize);
  } catch (const EDatabaseError& e) {
    throw EQuorvelError(e.Message());
  }
  if (!QFileInfo(database.path).isFile())
    throw EQuorvelError(QStringLiteral("The database %1 was not written.").arg(database.path));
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

void RestoreEmbedded(TdmMain& main, const DbTarget& target, const QString& backupFile, const TAccount& account) {
  DbConnection& db = *main.db;
  const QFileInfo live(target.path);
  const QString stem = live.completeBaseName(), suffix = u'.' + live.suffix(), stamp = Stamp();
  DbTarget restored;
  restored.path = FreeLocalName(live.absolutePath(), stem + QStringLiteral(".restoring-") + stamp, suffix);
  try {
    RestoreTo(account, backupFile, restored, false);
    const FbStatus st = FbClient::ProbeAttach(restored.path, account.User, account.Password);
    if (st.failed()) throw EQuorvelError(st.message);
  } catch (const EQuorvelError& e) {
    QFile::remove(restored.path);
    Unchanged(e.Message());
  }
  // The restored file takes the live one's place; the live one stays until the school is open again.
  const QString previous = FreeLocalName(live.absolutePath(), stem + QStringLiteral(".before-restore-") + stamp, suffix);
  main.CloseDataSets();
  db.Disconnect();
  if (!QFile::rename(target.path, previous)) {
    QFile::remove(restored.path);
    Reopen(main, target, account);
    Unchanged(QStringLiteral("The file %1 could not be renamed.").arg(target.path));
  }
  if (!QFile::rename(restored.path, target.path)) {
    QFile::rename(previous, target.path);
    QFile::remove(restored.path);
    Reopen(main, target, account);
    Unchanged(QStringLiteral("The file %1 could not be renamed.").arg(restored.path));
  }
  if (Reopen(main, target, account)) {
    QFile::remove(previous);
    return;
  }
  // The restored database does not open (a newer program's, say): the previous one comes back.
  db.Disconnect();
  QFile::remove(target.path);
  QFile::rename(previous, target.path);
  if (!Reopen(main, target, account))
    throw EQuorvelError(QStringLiteral("The restored database could not be opened. The previous database was put back "
                                       "as %1, but it could not be opened either.")
                            .arg(target.path));
  Unchanged(QStringLiteral("The restored database could not be opened."));
}

void RestoreOnServer(TdmMain& main, const DbTarget& target, const QString& backupFile, const TAccount& account,
                     const QString& localFolder) {
  DbConnection& db = *main.db;
  QString stem = PathFileName(target.path);
  stem = stem.left(stem.lastIndexOf(u'.') > 0 ? stem.lastIndexOf(u'.') : stem.size());
  const QString stamp = Stamp();
  // First into a scratch database beside the live one: a backup that does not restore stops here.
  DbTarget scratch = target;
  scratch.path = PathFolder(target.path) + stem + QStringLiteral(".restoring-") + stamp + QStringLiteral(".fdb");
  try {
    RestoreTo(account, backupFile, scratch, false);
  } catch (const EQuorvelError& e) {
    if (!e.Message().contains(QStringLiteral("already exists"), Qt::CaseInsensitive)) DropQuietly(account, scratch);
    Unchanged(e.Message());
  }
  DropQuietly(account, scratch);

  main.CloseDataSets();
  db.Disconnect();
  const QString safety = FreeLocalName(localFolder, stem + QStringLiteral(".before-restore-") + stamp, QStringLiteral(".FBK"));
  try {
    BackupTo(account, target, safety);
  } catch (const EQuorvelError& e) {
    QFile::remove(safety);
    Reopen(main, target, account);
    Unchanged(QStringLiteral("The school database could not be backed up before the restore.\n\n") + e.Message());
  }
  auto putBack = [&](const QString& why) {
    try {
      RestoreTo(account, safety, target, true);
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
  try {
    RestoreTo(account, backupFile, target, true);
  } catch (const EQuorvelError& e) {
    putBack(e.Message());
  }
  if (Reopen(main, target, account)) {
    QFile::remove(safety);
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

void BackupToArchive(DbConnection& account, const TBackupNames& names, const TBackupProgress& progress) {
  for (const QString& f : {names.BackupFile, names.Archive})
    if (QFileInfo::exists(f)) throw EQuorvelError(QStringLiteral("File Already Exist!\n") + f);
  for (const QString& f : {names.BackupFile, names.Archive})
    if (!QDir().mkpath(QFileInfo(f).absolutePath()))
      throw EQuorvelError(QStringLiteral("The folder %1 could not be made.").arg(QFileInfo(f).absolutePath()));
  const auto removeBackupFile = qScopeGuard([&] { QFile::remove(names.BackupFile); });
  if (progress) progress(0, QStringLiteral("Backing up ") + names.DatabasePath);
  BackupTo(TAccount::Of(account), DbTarget::Parse(names.DatabasePath), names.BackupFile);
  ZipSingleFile(names.BackupFile, names.Archive, progress);
}

QString ExtractBackup(const QString& archive, const QString& folder, const TBackupProgress& progress) {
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

  QTemporaryFile out(QDir(folder).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".XXXXXX.FBK")));
  out.setAutoRemove(false);
  if (!out.open()) throw EQuorvelError(QStringLiteral("No file can be written in %1: %2").arg(folder, out.errorString()));
  const QString extracted = out.fileName();
  auto fail = [&](const QString& why) {
    out.close();
    QFile::remove(extracted);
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

void RestoreFromArchive(TdmMain& main, const QString& archive, const TBackupProgress& progress) {
  if (!main.Session.Privileged()) throw ERightsError(QStringLiteral("Access Denied !"));
  DbConnection& db = *main.db;
  if (!db.Connected()) throw EQuorvelError(QStringLiteral("No school database is open."));
  if (OthersLoggedIn(db, main.Session)) throw EQuorvelError(kOtherUsers);
  if (!QFileInfo(archive).isFile()) throw EQuorvelError(QStringLiteral("File Does Not Exist!\n") + archive);
  const DbTarget target = db.Target();
  const TAccount account = TAccount::Of(db);
  const QString backupFile = ExtractBackup(archive, QFileInfo(archive).absolutePath(), progress);
  const auto removeBackupFile = qScopeGuard([&] { QFile::remove(backupFile); });
  if (progress) progress(0, QStringLiteral("Restoring ") + target.ToString());
  if (target.IsRemote())
    RestoreOnServer(main, target, backupFile, account, QFileInfo(archive).absolutePath());
  else
    RestoreEmbedded(main, target, backupFile, account);
}

QString CopyOpenDatabase(DbConnection& db, const QString& wantedPath) {
  const TAccount account = TAccount::Of(db);
  QTemporaryDir work;
  if (!work.isValid()) throw EQuorvelError(QStringLiteral("No temporary folder for the copy of the database."));
  const QString backupFile = work.filePath(QStringLiteral("copy.FBK"));
  BackupTo(account, db.Target(), backupFile);
  const QString folder = PathFolder(wantedPath), name = PathFileName(wantedPath);
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString stem = dot > 0 ? name.left(dot) : name, suffix = dot > 0 ? name.mid(dot) : QString();
  DbTarget copy = db.Target();
  for (int n = 1; n < 1000; ++n) {
    copy.path = n == 1 ? wantedPath : folder + stem + u'_' + QString::number(n) + suffix;
    if (DatabaseExists(account, copy)) continue;
    RestoreTo(account, backupFile, copy, false);
    return copy.path;
  }
  throw EQuorvelError(QStringLiteral("No free name for a copy of the database as %1.").arg(wantedPath));
}
