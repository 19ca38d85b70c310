#include "kvOpenDb.h"

#include "SqlFuc.h"
#include "kvCalendar.h"

#include <utility>
#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <memory>
#include <span>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/widgets/MsgDlg.h"
#include "Credentials.h"
#include "DBStructureRecovery.h"
#include "Directory.h"
#include "General.h"
#include "PasswordHash.h"
#include "QryAccess.h"
#include "SharedFiles.h"
#include "ProgressDlg.h"
#include "SysFuc.h"
#include "SysMems.h"
#include "kvSchema.h"
#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
#include "platform/settings/SettingsStore.h"

namespace {

const QString kLockAll = QStringLiteral("LockAll.$$$");
const QString kStampPrefix = QStringLiteral("Quorvel structure ");
const QString kSchemaPrefix = QStringLiteral("Quorvel schema ");

bool CanShowWindows() {
  return DbUi().ShowProgress && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// A progress window when the program has windows; nothing otherwise.
class Progress {
 public:
  Progress(const QString& caption, const QString& label1, bool show) {
    if (!show || !CanShowWindows()) return;
    dlg_ = std::make_unique<TProgressDlg>();
    dlg_->Live = true;  // drawn as it comes up and at every table
    dlg_->SetCaption(caption);
    dlg_->SetLabel1(label1);
    dlg_->Show();
  }
  ~Progress() {
    if (dlg_) dlg_->Close();
  }
  void Label(const QString& text) {
    if (dlg_) dlg_->SetLabel2(text);
  }
  void Percent(int p) {
    if (dlg_) dlg_->SetProgress(p);
  }

 private:
  std::unique_ptr<TProgressDlg> dlg_;
};

// The program's answers to the structure engine's questions and messages: message boxes (a
// question is answered No without windows).
TDbUi MessageBoxUi() {
  TDbUi ui;
  // Adding a school that is there already is what New School was asked for: Enter answers Yes.
  ui.Confirm = [](const QString&, const QString& text) {
    return AskYesNo(text, IsJoinSchoolQuestion(text) ? QMessageBox::Yes : QMessageBox::No);
  };
  ui.Information = [](const QString& text) { ShowInfo(text); };
  ui.Error = [](const QString& text) { ShowError(text); };
  ui.ShowProgress = true;
  return ui;
}
[[maybe_unused]] const bool kMessageBoxesInstalled = [] {
  SetDefaultDbUi(MessageBoxUi);
  return true;
}();

TReportTemplateImporter& Importer() {
  static TReportTemplateImporter importer;
  return importer;
}

TReportTemplateUpdater& Updater() {
  static TReportTemplateUpdater updater;
  return updater;
}

QString ErrorMessage(const std::exception& e) {
  if (auto* q = dynamic_cast<const EQuorvelError*>(&e)) return q->Message();
  return QString::fromLocal8Bit(e.what());
}

// The stored database account: user SYSDBA and the password of ini [Default] SYSDBA, or two
// empty texts.
void StoredAccount(QString& user, QString& password) {
  qv::settings::IniFile ini;
  const QString stored = ini.ReadString(QStringLiteral("Default"), QStringLiteral("SYSDBA"));
  if (stored.isEmpty()) {
    user.clear();
    password.clear();
    return;
  }
  user = QStringLiteral("SYSDBA");
  password = UnscramblePassword(stored);
}

// The codes a new school needs before its first pupil and his parents, with the meanings the
// windows and reports give them: the guardian types the student record derives the guardian from
// ("B" both parents and "F" the father give the father, "M" the mother), and the relations of a
// parent to his children.
void SeedNewSchoolCodes(DbConnection& connection) {
  using TCode = std::pair<const char*, const char*>;
  // A guardian is both parents, or one of the relations a parent may have to the child.
  const TCode relations[] = {{"F", "Bapa"},           {"M", "Ibu"},          {"D", "Datuk/Nenek"},
                             {"A", "Keluarga Angkat"}, {"Y", "Asrama Anak Yatim"}, {"O", "Lain-lain"}};
  const TCode bothParents[] = {{"B", "Ibu Bapa"}};
  const auto seed = [&connection](const QString& table, std::span<const TCode> codes) {
    for (const auto& [code, description] : codes)
      connection.ExecuteNonQuery(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (Code, Description) VALUES (?, ?)"),
                                 {QString::fromLatin1(code), QString::fromLatin1(description)});
  };
  seed(QStringLiteral("GuardSta"), bothParents);
  seed(QStringLiteral("GuardSta"), relations);
  seed(QStringLiteral("Relation"), relations);
}

// A new school holds the name it was given at New School as its profile's name: the School
// Profile window shows it at the first start, and every file and report that names the school
// (E-Nilam, the report headings) reads it from there before the profile is ever saved.
void SeedNewSchoolProfile(DbConnection& connection) {
  const QString name = SysMem ? SysMem->CompanyName.trimmed().left(70) : QString();
  if (name.isEmpty() || connection.Scalar(QStringLiteral("SELECT COUNT(*) FROM Company")).toInt() > 0) return;
  connection.ExecuteNonQuery(QStringLiteral("INSERT INTO Company (Name) VALUES (?)"), {name});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Paths

TDataPathParts SplitDataPath(const QString& dataPath) {
  TDataPathParts parts;
  parts.Server = ExtractServerName(dataPath);
  parts.Folder = dataPath.trimmed();
  if (!parts.Server.isEmpty() && parts.Folder.startsWith(parts.Server + u':'))
    parts.Folder = parts.Folder.mid(parts.Server.size() + 1);
  return parts;
}

QString LockFolderFor(const QString& dataFolder, const QString& databasePath) {
  QString base = dataFolder;
  base.replace(u'\\', u'/');
  const int slash = base.lastIndexOf(u'/');
  const QString parent = slash < 0 ? QString() : base.left(slash + 1);
  const bool windows = databasePath.contains(u'\\') ||
                       (databasePath.size() > 1 && databasePath[1] == u':' && databasePath[0].isLetter());
  QString path = QDir::cleanPath(QString(databasePath).trimmed().replace(u'\\', u'/'));
  if (windows) path = path.toLower();
  const QString hash =
      QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
  return parent + QStringLiteral("UserLock/") + QFileInfo(path).completeBaseName() + u'-' + hash;
}

QString MakeLockFolder(const QString& dataFolder, const QString& databasePath, QString* error) {
  const QString folder = LockFolderFor(dataFolder, databasePath);
  return MakeOwnSharedFolder(QFileInfo(folder).path(), error) && MakeOwnSharedFolder(folder, error) ? folder : QString();
}

QString DatabaseConnectionString(const QString& server, const QString& databasePath) {
  QString path = databasePath;
  path.replace(u'\\', u'/');
  return server.isEmpty() ? path : server + u':' + path;
}

QString ReadIBVersion() {
  qv::settings::IniFile ini;
  return ini.ReadString(QStringLiteral("Default"), QStringLiteral("IBVersion"));
}

QString FirstSupervisorPassword() {
  qv::settings::IniFile ini;
  return ini.ReadString(QStringLiteral("Default"), QStringLiteral("ManagerPassword"), QStringLiteral("QUILTED"));
}

// ---------------------------------------------------------------------------------------------
// Server objects

void DeclareStrBlobUDF(DbConnection& connection) {
  QSqlQuery q = connection.Execute(QStringLiteral(
      "SELECT RDB$MODULE_NAME FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'F_STRBLOB'"));
  if (q.next()) {
    if (q.value(0).isNull()) return;  // our own function
    q.finish();
    connection.ExecuteNonQuery(QStringLiteral("DROP EXTERNAL FUNCTION F_STRBLOB"));
  }
  connection.ExecuteNonQuery(QStringLiteral(
      "CREATE FUNCTION F_STRBLOB (S BLOB SUB_TYPE 1) RETURNS BLOB SUB_TYPE 1 AS BEGIN RETURN S; END"));
}

void CreateReportExplorerTriggers(DbConnection& connection) {
  QStringList have;
  {
    QSqlQuery q = connection.Execute(QStringLiteral(
        "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN ('FOLDER_ID_GEN', 'ITEM_ID_GEN') "
        "UNION ALL SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN ('SET_FOLDER_ID', 'SET_ITEM_ID')"));
    while (q.next()) have << q.value(0).toString().trimmed();
  }
  if (!have.contains(QStringLiteral("FOLDER_ID_GEN"))) {
    connection.ExecuteNonQuery(QStringLiteral("CREATE GENERATOR folder_id_gen"));
    connection.ExecuteNonQuery(QStringLiteral("SET GENERATOR folder_id_gen TO 1"));
  }
  if (!have.contains(QStringLiteral("SET_FOLDER_ID")))
    connection.ExecuteNonQuery(QStringLiteral(
        "CREATE TRIGGER set_folder_id FOR rb_folder BEFORE INSERT AS BEGIN "
        "new.folder_id = gen_id(folder_id_gen, 1); END"));
  if (!have.contains(QStringLiteral("ITEM_ID_GEN"))) {
    connection.ExecuteNonQuery(QStringLiteral("CREATE GENERATOR item_id_gen"));
    connection.ExecuteNonQuery(QStringLiteral("SET GENERATOR item_id_gen TO 1"));
  }
  if (!have.contains(QStringLiteral("SET_ITEM_ID")))
    connection.ExecuteNonQuery(QStringLiteral(
        "CREATE TRIGGER set_item_id FOR rb_item BEFORE INSERT AS BEGIN "
        "new.item_id = gen_id(item_id_gen, 1); END"));
}

TReportTemplateImporter SetReportTemplateImporter(TReportTemplateImporter importer) {
  return std::exchange(Importer(), std::move(importer));
}

TReportTemplateUpdater SetReportTemplateUpdater(TReportTemplateUpdater updater) {
  return std::exchange(Updater(), std::move(updater));
}

QString ReportTemplateFile(const QString& dataFolder) {
  const QString name = QStringLiteral("RbReport.dat");
  if (!dataFolder.isEmpty() && QFileInfo::exists(QDir(dataFolder).filePath(name))) return QDir(dataFolder).filePath(name);
  const QString conf = QDir(qv::settings::ConfigDir()).filePath(name);
  return QFileInfo::exists(conf) ? conf : QString();
}

void ImportReportTemplates(DbConnection& connection, const QString& dataFolder, const std::function<bool()>& authorize) {
  // A school whose store is empty gets the factory layouts: those of "RbReport.dat" when there is
  // one, and always the ones built into the program (the importer is given "" without a file).
  const QString file = ReportTemplateFile(dataFolder);
  if (!connection.Scalar(QStringLiteral("SELECT FIRST 1 1 FROM RB_Item")).isNull()) {
    if (Updater()) Updater()(connection, authorize);
    return;
  }
  if (Importer()) Importer()(connection, file);
}

// ---------------------------------------------------------------------------------------------
// Versions

int CompareVersions(const QString& a, const QString& b) {
  const QStringList pa = a.split(u'.'), pb = b.split(u'.');
  for (int i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const int x = i < pa.size() ? pa[i].toInt() : 0;
    const int y = i < pb.size() ? pb[i].toInt() : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

namespace {
const QString kUpgradingMark = QStringLiteral(" upgrading");
const QString kFromMark = QStringLiteral(" from ");
// The schema stamp's beginning, repeated in the database's stamp: a program of the same version
// that keeps no schema stamp rewrites the database's stamp without it whenever it restructures a
// table (to its own, older, definitions), and the schema stamp of table Company then no longer
// counts.
const QString kSchemaMark = QStringLiteral(" schema ");
constexpr int kSchemaMarkLength = 16;
}  // namespace

// "Quorvel structure 2.2.0 schema <start of the schema stamp>" when done; "Quorvel structure 2.2.0
// upgrading from 2.1.0" while an upgrade to 2.2.0 runs. The target version comes first, so that a
// program that reads only the leading version number also sees the newer structure.
TStructureStamp ReadStructureStamp(DbConnection& connection) {
  // Both stamps in one round trip: the open of an up-to-date school reads nothing else.
  QSqlQuery q = connection.Execute(QStringLiteral(
      "SELECT CAST(d.RDB$DESCRIPTION AS VARCHAR(200)), (SELECT CAST(r.RDB$DESCRIPTION AS VARCHAR(200)) FROM "
      "RDB$RELATIONS r WHERE r.RDB$RELATION_NAME = 'COMPANY'), ") + QueryRoleStateColumn() +
                                   QStringLiteral(" FROM RDB$DATABASE d"));
  QString d, schema;
  TStructureStamp stamp;
  if (q.next()) {
    d = q.value(0).toString();
    schema = q.value(1).toString();
    stamp.QueryRole = q.value(2).toString();
  }
  if (schema.startsWith(kSchemaPrefix)) stamp.Schema = schema.mid(kSchemaPrefix.size()).trimmed();
  if (!d.startsWith(kStampPrefix)) {
    stamp.Schema.clear();
    return stamp;
  }
  QString rest = d.mid(kStampPrefix.size()).trimmed();
  const int up = rest.indexOf(kUpgradingMark);
  if (up >= 0) {
    stamp.Upgrading = true;
    const QString tail = rest.mid(up + kUpgradingMark.size());
    if (tail.startsWith(kFromMark)) stamp.From = tail.mid(kFromMark.size()).trimmed();
    rest = rest.left(up);
  }
  QString mark;
  if (const int at = rest.indexOf(kSchemaMark); at >= 0) {
    mark = rest.mid(at + kSchemaMark.size()).trimmed();
    rest = rest.left(at);
  }
  if (stamp.Upgrading || mark.isEmpty() || !stamp.Schema.startsWith(mark)) stamp.Schema.clear();
  stamp.Version = rest.trimmed();
  return stamp;
}

QString DatabaseStructureVersion(DbConnection& connection) { return ReadStructureStamp(connection).Version; }

QString SchemaStamp(const TDBTableList& tableList) {
  QStringList tables;
  tables.reserve(tableList.Count());
  for (int i = 0; i < tableList.Count(); ++i) {
    const TDBStructure& def = tableList.Items(i);
    QString text = def.CreateTableSQL().toUpper();
    for (const TIndexDef& ix : def.IndexDefs)
      text += u'\n' + (ix.IsPrimary() ? def.AddPrimaryKeySQL(ix) : def.CreateIndexSQL(ix)).toUpper();
    tables << text;
  }
  tables.sort();
  return QString::fromLatin1(QCryptographicHash::hash(tables.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString DatabaseSchemaStamp(DbConnection& connection) { return ReadStructureStamp(connection).Schema; }

namespace {
QString StampText(const QString& version) {
  QString v = version;
  v.remove(u'\'');
  return v;
}
}  // namespace

void StampDatabaseSchema(DbConnection& connection, const QString& stamp) {
  QString text = stamp;
  text.remove(u'\'');
  connection.ExecuteNonQuery(QStringLiteral("COMMENT ON TABLE Company IS '") + kSchemaPrefix + text + u'\'');
  const TStructureStamp current = ReadStructureStamp(connection);
  if (!current.Version.isEmpty() && !current.Upgrading)
    connection.ExecuteNonQuery(QStringLiteral("COMMENT ON DATABASE IS '") + kStampPrefix + StampText(current.Version) +
                               kSchemaMark + text.left(kSchemaMarkLength) + u'\'');
}


void StampDatabaseStructure(DbConnection& connection, const QString& version) {
  connection.ExecuteNonQuery(QStringLiteral("COMMENT ON DATABASE IS '") + kStampPrefix + StampText(version) + u'\'');
}

void StampDatabaseUpgrading(DbConnection& connection, const QString& toVersion, const QString& fromVersion) {
  QString text = kStampPrefix + StampText(toVersion) + kUpgradingMark;
  if (!fromVersion.isEmpty()) text += kFromMark + StampText(fromVersion);
  connection.ExecuteNonQuery(QStringLiteral("COMMENT ON DATABASE IS '") + text + u'\'');
}

void CheckStructureNotNewer(DbConnection& connection, const QString& programVersion) {
  CheckStampNotNewer(ReadStructureStamp(connection), programVersion);
}

void CheckStampNotNewer(const TStructureStamp& stamp, const QString& programVersion) {
  if (stamp.Version.isEmpty() || CompareVersions(stamp.Version, programVersion) <= 0) return;
  if (stamp.Upgrading)
    throw EStructureNewer(QStringLiteral("The school database is being upgraded by a newer version of the program (%1), "
                                         "or that upgrade did not finish.\nThis version (%2) cannot use it. Please open "
                                         "it with version %1 or later.")
                              .arg(stamp.Version, programVersion));
  throw EStructureNewer(QStringLiteral("The school database was upgraded by a newer version of the program (%1).\n"
                                       "This version (%2) cannot use it. Please install version %1 or later.")
                            .arg(stamp.Version, programVersion));
}


// ---------------------------------------------------------------------------------------------
// Other users and the upgrade lock

int CountUserLockFiles(const QString& lockFolder) { return CountConnectedUsers(lockFolder); }

bool OtherUsersConnected(DbConnection& connection, const QString& lockFolder, const QString& ownLockFile) {
  if (FbClient::AttachmentCount(connection) > 1) {
    DbInformation(QStringLiteral(
        "More than one users is connected to the database !\nPlease logout those users and try again.\n\n"
        "If this message still persist, restart the database server."));
    return true;
  }
  // Only lock files that a running program holds count: a crashed program's leftover does not.
  if (const QStringList others = ConnectedUserCodes(lockFolder, ownLockFile); !others.isEmpty()) {
    DbInformation(OtherUsersLoggedInMessage(others, lockFolder));
    return true;
  }
  return false;
}

QString UpgradeNeedsSupervisorMessage(const QString& school) {
  return QStringLiteral("School %1 was kept by an earlier version of the program: its structure must be brought up "
                        "to date with this version (%2) before it can be used, and only a supervisor may do that.\n"
                        "Please ask a supervisor to log in.")
      .arg(school, ProgramFileVersion());
}

QString OtherUsersLoggedInMessage(const QStringList& userCodes, const QString& lockFolder) {
  return QStringLiteral("More than one users is connected to the database !\nPlease logout those users and try again.\n\n"
                        "Logged in now: %1 (the lock files in %2 that a running program holds).\n"
                        "If this message still persist, end the program of those users, on this computer or on "
                        "another workstation of the school.")
      .arg(userCodes.join(QStringLiteral(", ")), lockFolder);
}

TUpgradeLock::~TUpgradeLock() { Release(); }

bool TUpgradeLock::Acquire(const QString& fileName, std::chrono::milliseconds wait) {
  Release();
  error_.clear();
  const QByteArray path = QFile::encodeName(fileName);
  QDeadlineTimer deadline(wait);
  for (;;) {
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, kSharedFileMode);
    const int why = errno;
    // A file another system user's program left behind is locked through reading.
    if (fd < 0 && why == EACCES) fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // No waiting makes a file that cannot be written.
    if (fd < 0 && why != ENOENT) {
      error_ = QString::fromLocal8Bit(strerror(why));
      return false;
    }
    if (fd < 0 && !QFileInfo(QFileInfo(fileName).path()).isDir()) {
      error_ = QString::fromLocal8Bit(strerror(ENOENT));
      return false;
    }
    if (fd >= 0) {
      MakeSharedFile(fd);
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // The holder before us removes the file when it lets go; a lock on a removed file
        // guards nothing, so make sure ours is still the file of that name.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
          fd_ = fd;
          fileName_ = fileName;
          return true;
        }
      }
      ::close(fd);
    }
    if (deadline.hasExpired()) return false;
    QThread::msleep(std::min<qint64>(50, std::max<qint64>(1, deadline.remainingTime())));
  }
}

void TUpgradeLock::Release() {
  if (fd_ < 0) return;
  ::unlink(QFile::encodeName(fileName_).constData());  // while still held
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

// ---------------------------------------------------------------------------------------------
// The full backup before an upgrade

QString UpgradeBackupFile(const QString& databasePath, const QString& toVersion, const QString& folder) {
  // The path is the server's: it may use either separator.
  const int cut = std::max(databasePath.lastIndexOf(u'/'), databasePath.lastIndexOf(u'\\'));
  const QString dir = folder.isEmpty() ? databasePath.left(cut + 1) : folder + u'/';
  QString base = databasePath.mid(cut + 1);
  const int dot = base.lastIndexOf(u'.');
  if (dot > 0) base = base.left(dot);
  QString version = toVersion;
  version.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z.]")));
  return dir + base + QStringLiteral(".before-upgrade-to-") + version + u'.' +
         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".fbk");
}

void BackupDatabase(DbConnection& connection, const QString& backupFile) {
  const DbTarget& target = connection.Target();
  QString host = target.host;
  if (!host.isEmpty() && target.port > 0) host += u'/' + QString::number(target.port);
  QStringList lines;
  try {
    const TSharedFileMode groupOnly;
    lines = FbClient::Backup(host, connection.UserName(), connection.Database().password(), target.path, backupFile);
  } catch (const EDatabaseError& e) {
    throw EQuorvelError(FbClient::BackupMessageInWords(e.Message()));
  }
  // A failed backup reports itself in the service's output; a finished one ends with its size.
  for (const QString& l : lines)
    if (l.contains(QStringLiteral("ERROR"), Qt::CaseInsensitive))
      throw EQuorvelError(FbClient::BackupMessageInWords(lines.join(u'\n')));
  const bool finished = std::any_of(lines.begin(), lines.end(), [](const QString& l) {
    return l.contains(QStringLiteral("closing file, committing, and finishing"));
  });
  if (!finished) throw EQuorvelError(QStringLiteral("The backup did not finish.\n") + lines.mid(std::max<qsizetype>(0, lines.size() - 5)).join(u'\n'));
  if (!target.IsRemote() && QFileInfo(backupFile).size() <= 0)
    throw EQuorvelError(QStringLiteral("The backup file %1 was not written.").arg(backupFile));
}

// ---------------------------------------------------------------------------------------------
// The structure upgrade

void UpdateDatabaseStructure(DbConnection& connection, TDBTableList& tableList, bool isNew,
                             const TUpgradeOptions& options) {
  AddSystemTables(tableList);
  const TStructureStamp stamp = ReadStructureStamp(connection);
  CheckStampNotNewer(stamp, ProgramFileVersion());
  Progress progress(QStringLiteral("Create Tables"), QStringLiteral("Database ") + connection.DatabaseName(), isNew);

  TDBTableList existing;
  existing.LoadFromDatabase(connection);

  auto needsRestructure = [&] {
    for (int i = 0; i < tableList.Count(); ++i)
      if (const TDBStructure* old = existing.Find(tableList.Items(i).TableName))
        if (StructureDiffers(tableList.Items(i), *old)) return true;
    return false;
  };
  bool pending = false;
  for (const QString& n : existing.Names())
    if (n.startsWith(QStringLiteral("BK_"), Qt::CaseInsensitive) && BackupState(connection, n.mid(3)) == TBackupState::Pending)
      pending = true;

  // Tables and indexes to make (an interrupted run can leave a table without its indexes).
  bool missing = false;
  std::vector<bool> indexesMissing(std::size_t(tableList.Count()), false);
  for (int i = 0; i < tableList.Count(); ++i) {
    const TDBStructure* old = existing.Find(tableList.Items(i).TableName);
    indexesMissing[std::size_t(i)] = old && !MissingIndexes(tableList.Items(i), *old).empty();
    missing = missing || !old || indexesMissing[std::size_t(i)];
  }

  TRestructureReport report;
  const bool restructure = !isNew && (pending || needsRestructure());
  QString backupFile;  // the full backup made before the first table was touched
  if (restructure) {
    // Nothing has been touched yet: the login of who may upgrade, the one question, then make sure
    // we are alone.
    QString ownLockFile = options.OwnLockFile;
    if (options.Authorize && !options.Authorize(ownLockFile))
      throw EUpgradeRefused(QStringLiteral("The upgrade of the data structure was not authorised."));
    if (ownLockFile.isEmpty()) ownLockFile = options.OwnLockFile;
    if (!DbConfirm(QStringLiteral("Warning !"),
                   QStringLiteral("The system is trying to upgrade your data structure to newer version, it may cause "
                                  "data lost if something happen during the upgrade process (eg. Power failure).\n\n"
                                  "PLEASE BACKUP YOUR DATA BEFORE CONTINUE ! Proceed ?")))
      throw EUpgradeRefused(QStringLiteral("The upgrade of the data structure was cancelled."));
    if (OtherUsersConnected(connection, options.LockFolder, ownLockFile))
      throw EUpgradeRefused(QStringLiteral("Other users are connected to the database."));
    // The whole database, as it is before the first table is touched.
    backupFile = UpgradeBackupFile(connection.Target().path, ProgramFileVersion(), options.BackupFolder);
    try {
      BackupDatabase(connection, backupFile);
    } catch (const EQuorvelError& e) {
      throw EQuorvelError(QStringLiteral("The school database could not be backed up to %1 before the upgrade of its "
                                         "structure, so nothing was changed.\n\n%2")
                              .arg(backupFile, e.Message()));
    }
    if (options.StepHook) options.StepHook(QString(), QStringLiteral("dbbackup"));
  }
  // From here on the database is marked as being upgraded to this version: a program older than
  // it refuses to open the database until the upgrade has finished.
  const bool marked = !isNew && (restructure || missing);
  if (marked) StampDatabaseUpgrading(connection, ProgramFileVersion(), stamp.Upgrading ? stamp.From : stamp.Version);
  // The query tool's views stand on the tables a restructure drops: they go first, and are made
  // again when the structure is done.
  if (restructure) DropQueryViews(connection);
  if (restructure && pending) {
    RecoverPendingRestructures(connection, tableList, &report);
    existing.LoadFromDatabase(connection);
    for (int i = 0; i < tableList.Count(); ++i) {
      const TDBStructure* old = existing.Find(tableList.Items(i).TableName);
      indexesMissing[std::size_t(i)] = old && !MissingIndexes(tableList.Items(i), *old).empty();
    }
  }

  QStringList created, restructured, reindexed;  // what was brought up to date
  TRestructureOptions ropt;
  ropt.RowByRow = options.RowByRow.value_or(HasSwitchC());
  ropt.Report = &report;
  // A new database is made in one transaction (much faster than a commit per statement); an
  // existing one statement by statement, since a restructure needs each step committed.
  std::optional<TransactionGuard> batch;
  if (isNew) batch.emplace(connection);
  for (int i = 0; i < tableList.Count(); ++i) {
    const TDBStructure& def = tableList.Items(i);
    if (isNew) progress.Label(QStringLiteral("Creating Table - ") + def.TableName);
    const TDBStructure* old = existing.Find(def.TableName);
    if (!old) {
      CreateTableFromStructure(def, connection);
      created << def.TableName;
    } else if (StructureDiffers(def, *old)) {
      restructured << def.TableName;
      Progress p(QStringLiteral("Restructure Tables"), QStringLiteral("Database ") + connection.DatabaseName(), true);
      p.Label(QStringLiteral("Restructuring Table ") + def.TableName);
      if (options.StepHook) {
        const QString table = def.TableName;
        ropt.StepHook = [&options, table](const QString& step) { options.StepHook(table, step); };
      } else {
        ropt.StepHook = {};
      }
      ropt.Progress = [&p](int percent) { p.Percent(percent); };
      RestructureTable(def, connection, *old, ropt);
    } else if (indexesMissing[std::size_t(i)]) {
      reindexed << def.TableName;
      for (const QString& line : CreateMissingIndexes(def, connection, *old)) report.Lines << line;
    }
    if (isNew) progress.Percent(int((i + 1) * 100 / tableList.Count()));
  }
  if (batch) batch->Commit();
  const bool restamped = marked || stamp.Upgrading || stamp.Version != ProgramFileVersion();
  if (restamped) StampDatabaseStructure(connection, ProgramFileVersion());
  // Only a structure that now matches every definition takes the schema stamp: an index that
  // could not be made is tried again at the next open.
  const QString schema = SchemaStamp(tableList);
  if (report.Lines.isEmpty() && (restamped || stamp.Schema != schema) && tableList.Find(QStringLiteral("Company")))
    StampDatabaseSchema(connection, schema);
  if (restructure) {
    try {
      GrantQueryRole(connection);
    } catch (const EDatabaseError&) {
      // An account that may not grant: the query tool refuses ordinary users' statements.
    }
  }
  // One message: what was brought up to date (a new school needs no account), then what could
  // not be carried over.
  QString text;
  const auto list = [&text, isNew](const QString& what, const QStringList& tables) {
    if (!isNew && !tables.isEmpty()) text += u'\n' + what + tables.join(QStringLiteral(", "));
  };
  list(QStringLiteral("Tables added: "), created);
  list(QStringLiteral("Tables restructured (their rows kept): "), restructured);
  list(QStringLiteral("Indexes made again: "), reindexed);
  const bool summary = !text.isEmpty();
  if (summary)
    text = QStringLiteral("The structure of the school database was brought up to date with this program (%1).\n")
               .arg(ProgramFileVersion()) +
           text;
  // What the upgrade leaves beside the school: the backup it made, and the rows each restructured
  // table held before, kept in its bk_ table until Compact Database removes them.
  if (!backupFile.isEmpty())
    text += QStringLiteral("\n\nThe school as it was before the upgrade is backed up in %1%2.")
                .arg(backupFile, connection.Target().IsRemote() ? QStringLiteral(" on the database server") : QString());
  if (!restructured.isEmpty()) {
    QStringList kept;
    for (const QString& t : restructured) kept << BackupTableName(t).toUpper();
    text += QStringLiteral("\nThe rows of the restructured tables as they were before are kept in the table(s) %1; "
                           "Tools > Rebuild Index with Compact Database removes them when they are no longer needed.")
                .arg(kept.join(QStringLiteral(", ")));
  }
  if (report.Count > 0)
    text += QStringLiteral("\n\n%1 values could not be carried over into the new structure. They are kept in the bk_ "
                           "tables, and table RestructureLog lists each one:\n")
                .arg(report.Count) +
            report.Lines.join(u'\n');
  else if (!report.Lines.isEmpty())
    text += QStringLiteral("\n\n") + report.Lines.join(u'\n');
  if (!summary && !text.isEmpty()) text = QStringLiteral("Restructure Of Table Completed.\n\n") + text.trimmed();
  if (!text.isEmpty()) DbInformation(text);
}

// ---------------------------------------------------------------------------------------------
// Opening

namespace {
// isc_already_opened: the file is held by another engine instance (another program attached to
// it through its own embedded engine).
constexpr long long kAlreadyOpened = 335545107;
// isc_obj_in_use: "object ... is in use" (a database the server still holds, dropped or made over).
constexpr long long kObjectInUse = 335544453;
}  // namespace

bool IsDatabaseInUseError(const EDatabaseError& e) { return e.HasCode(kAlreadyOpened); }

QString DatabaseFileHolder(const QString& databasePath) {
  // The engine that has the file open holds a lock on the whole file, which the system lists
  // (its process, the file's device and inode) for every user to read.
  struct stat st {};
  if (::stat(QFile::encodeName(databasePath).constData(), &st) != 0) return {};
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  const QString file = QStringLiteral("%1:%2:%3")
                           .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                           .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                           .arg(st.st_ino);
  qint64 pid = 0;
  for (const QString& line : QString::fromLatin1(locks.readAll()).split(u'\n')) {
    const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
    // "1: FLOCK  ADVISORY  WRITE 8132 fe:00:10953230 0 EOF" ("->" marks a waiting lock)
    if (f.size() >= 6 && f.at(1) != QLatin1String("->") && f.at(5).compare(file, Qt::CaseInsensitive) == 0 &&
        f.at(4).toLongLong() != QCoreApplication::applicationPid()) {
      pid = f.at(4).toLongLong();
      break;
    }
  }
  if (pid <= 0) return {};
  QString program, user;
  if (QFile comm(QStringLiteral("/proc/%1/comm").arg(pid)); comm.open(QIODevice::ReadOnly))
    program = QString::fromLocal8Bit(comm.readAll()).trimmed();
  if (QFile status(QStringLiteral("/proc/%1/status").arg(pid)); status.open(QIODevice::ReadOnly | QIODevice::Text)) {
    for (const QString& line : QString::fromLatin1(status.readAll()).split(u'\n')) {
      if (!line.startsWith(QStringLiteral("Uid:"))) continue;
      const uid_t uid = uid_t(line.mid(4).trimmed().section(u'\t', 0, 0).toUInt());
      const passwd* pw = ::getpwuid(uid);
      user = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
    }
  }
  QString text = (program.isEmpty() ? QStringLiteral("a program") : program) + QStringLiteral(" (process %1)").arg(pid);
  if (!user.isEmpty()) text += QStringLiteral(" of the system user ") + user;
  return text + QStringLiteral(" on this computer");
}

QString DatabaseInUseMessage(const QString& school, const QString& holder) {
  return QStringLiteral("School ") + school + QStringLiteral(" is in use by another program") +
         (holder.isEmpty() ? QString() : QStringLiteral(": ") + holder) +
         QStringLiteral(".\nA school kept on this computer (without a database server) is open in one program at a "
                        "time: close it there first. A school that several people use at the same time belongs on the "
                        "school's database server (see the server guide).");
}

namespace {
// Why the upgrade lock was not taken: it cannot be written, or another program held it too long.
QString UpgradeLockMessage(const TUpgradeLock& lock, const QString& lockFile) {
  if (!lock.Error().isEmpty()) return LockFileWriteError(lockFile, lock.Error());
  return QStringLiteral("Failed to create lock file ") + lockFile +
         QStringLiteral(" ! Please wait and try again later, if the problem persist, restart your database server.");
}
}  // namespace

namespace {
QString SystemUserName() {
  if (const passwd* pw = ::getpwuid(::geteuid())) return QString::fromLocal8Bit(pw->pw_name);
  return QString::number(::geteuid());
}

// Why a database that was to be looked into could not be opened, for the user.
QString CannotLookText(const DbTarget& target, const EDatabaseError* e) {
  const QString lead = QStringLiteral("Database ") + target.path;
  const QString after = QStringLiteral(", so the program could not look at what it holds and has left it as it is.");
  if (e && IsDatabaseInUseError(*e)) {
    const QString holder = target.IsRemote() ? QString() : DatabaseFileHolder(target.path);
    return lead + QStringLiteral(" is in use by another program") + (holder.isEmpty() ? QString() : QStringLiteral(": ") + holder) +
           after + QStringLiteral("\nClose the school there (or wait until that program has ended), then try again.");
  }
  if (!target.IsRemote()) {
    const QByteArray path = QFile::encodeName(target.path);
    if (::access(path.constData(), F_OK) != 0 && errno == ENOENT)
      return lead + QStringLiteral(" Not Found !");
    if (::access(path.constData(), R_OK | W_OK) != 0)
      return lead + QStringLiteral(" may not be read and written by the system user ") + SystemUserName() + after +
             QStringLiteral("\nAsk your technician to give the file to the school's group (chgrp quorvel %1 && chmod "
                            "0660 %1), then try again.")
                 .arg(target.path);
  }
  if (e && e->HasCode(FbCodes::LoginFailed))
    return lead + QStringLiteral(": the database server refused the account") + after;
  const QString said = e ? e->Message() : QString();
  if (e && e->HasCode(FbCodes::IoError) && (said + e->Details()).contains(QStringLiteral("Permission denied")))
    return lead + QStringLiteral(" may not be read and written by the database server") + after +
           QStringLiteral("\nThe file must belong to the server's account (firebird).");
  return lead + QStringLiteral(" could not be opened") + after + (said.isEmpty() ? QString() : u'\n' + said);
}
}  // namespace

TExistingSchool ProbeSchoolDatabase(const QString& connectionString, const QString& user, const QString& password) {
  TExistingSchool held;
  const DbTarget target = DbTarget::Parse(connectionString);
  try {
    DbConnection probe;
    probe.SetDatabaseName(connectionString);
    probe.SetUserName(user.isEmpty() ? QStringLiteral("SYSDBA") : user);
    probe.SetPassword(password);
    try {
      probe.Connect();
    } catch (const EDatabaseError& e) {
      // A file that is no database at all (another kind of file, an empty one) holds no school.
      constexpr long long kBadDbFormat = 335544323;  // isc_bad_db_format
      const bool noDatabase = e.HasCode(kBadDbFormat) || (!target.IsRemote() && QFileInfo(target.path).isFile() &&
                                                          QFileInfo(target.path).size() < 1024 &&
                                                          ::access(QFile::encodeName(target.path).constData(), R_OK) == 0);
      if (!noDatabase) held.Why = CannotLookText(target, &e);
      return held;
    }
    held.Opened = true;
    held.IsSchool = probe.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                                                "('COMPANY', 'USERS')"))
                        .toInt() == 2;
    if (held.IsSchool) {
      held.Complete = probe.Scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toInt() > 0;
      held.Name = probe.Scalar(QStringLiteral("SELECT FIRST 1 Name FROM Company")).toString().trimmed();
    }
    probe.Disconnect();
  } catch (const std::exception&) {
    // what was read so far
  }
  return held;
}

QString JoinSchoolQuestion(const QString& databasePath, const QString& heldSchool) {
  return QStringLiteral("Database ") + databasePath + QStringLiteral(" Already Exists ! It holds the school ") +
         (heldSchool.isEmpty() ? QStringLiteral("whose profile has no name yet") : heldSchool) +
         QStringLiteral(".\nAdd this school to the list of this workstation and open it?");
}

bool IsJoinSchoolQuestion(const QString& text) {
  return text.startsWith(QStringLiteral("Database ")) && text.contains(QStringLiteral(" Already Exists ! It holds the school ")) &&
         text.endsWith(QStringLiteral("\nAdd this school to the list of this workstation and open it?"));
}

QString NotASchoolMessage(const QString& databasePath) {
  return QStringLiteral("Database ") + databasePath +
         QStringLiteral(" Already Exists ! It holds no school of this program and is left as it is.\n"
                        "A new school needs a new database file: choose another database name.");
}

QString SchoolBeingMadeMessage(const QString& databasePath) {
  return QStringLiteral("The school in database ") + databasePath +
         QStringLiteral(" is not made whole yet: another program is making it now, or the database server still holds "
                        "it for a program whose making of it was cut short a moment ago. Nothing was changed.\n"
                        "Wait a minute and try again.");
}

QString InterruptedCreationQuestion(const QString& databasePath) {
  return QStringLiteral("The making of database ") + databasePath +
         QStringLiteral(" was interrupted (the program was ended or the power went) and the school was never "
                        "made whole. The file holds no data.\nMake the school again?");
}

// ---------------------------------------------------------------------------------------------
// The creation mark

QString CreationMarkFile(const QString& lockFolder) { return QDir(lockFolder).filePath(QStringLiteral("Creating.mark")); }

TCreationMark::~TCreationMark() {
  if (fd_ >= 0) ::close(fd_);
}

bool TCreationMark::Begin(const QString& lockFolder, const QString& target) {
  Finish();
  file_ = CreationMarkFile(lockFolder);
  fd_ = ::open(QFile::encodeName(file_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  if (fd_ < 0) return false;
  // The group's, as every other file of the lock folder, whatever the user's umask.
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0660) ::fchmod(fd_, 0660);
  ::flock(fd_, LOCK_EX | LOCK_NB);
  const QByteArray content = target.toUtf8() + '\n';
  // On the disk before the database file is: a power cut after the creation began leaves it.
  if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, content.constData(), size_t(content.size()), 0) != content.size() ||
      ::fsync(fd_) != 0)
    return false;
  return true;
}

void TCreationMark::Finish() {
  if (fd_ < 0) return;
  QFile::remove(file_);
  ::close(fd_);
  fd_ = -1;
}

bool IsInterruptedCreation(const QString& lockFolder, const QString& target) {
  const QString file = CreationMarkFile(lockFolder);
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool interrupted = false;
  if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {  // no program is making it now
    QFile f;
    if (f.open(fd, QIODevice::ReadOnly)) {
      const QString named = QString::fromUtf8(f.readLine()).trimmed();
      interrupted = named.isEmpty() || named == target;
    }
  }
  ::close(fd);
  return interrupted;
}

// ---------------------------------------------------------------------------------------------

bool OpenCompanyDatabase(DbConnection& connection, const QString& dataPath, const QString& databasePath,
                         TDBTableList& tableList, const TOpenDbOptions& options) {
  const TDataPathParts parts = SplitDataPath(dataPath);
  const QString server = parts.Server;
  const QString folder = parts.Folder;

  if (!QFileInfo(folder).isDir()) {
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 && errno == EACCES)
      DbError(FolderAccessError(folder, QString::fromLocal8Bit(strerror(EACCES))));
    else
      DbError(QStringLiteral("Directory ") + folder + QStringLiteral(" Not Found !"));
    return false;
  }
  // The lock folder, shared by the school's group (a folder that cannot be made is reported when
  // its lock files are taken).
  const QString lockFolder = LockFolderFor(folder, databasePath);
  MakeLockFolder(folder, databasePath);
  if (SysMem) SysMem->LockFolder = lockFolder;

  // The account: none for the embedded engine; the stored one or the login dialog for a server.
  QString user = QStringLiteral("SYSDBA"), password;
  bool keepAccount = false;  // the typed server account is kept once the server accepts it
  if (!server.isEmpty()) {
    QString storedUser, storedPassword;
    StoredAccount(storedUser, storedPassword);
    const int loginMode = SysMem ? SysMem->LoginMode : 0;
    if (loginMode == 1 || storedPassword.isEmpty()) {
      QString u = storedUser.isEmpty() ? QStringLiteral("SYSDBA") : storedUser, p;
      if (!options.AskLogin || !options.AskLogin(u, p)) return false;
      if (storedPassword.isEmpty() && u.compare(QStringLiteral("SYSDBA"), Qt::CaseInsensitive) != 0) {
        DbError(QStringLiteral("Must use default system administrator account to login first ! Please ask your "
                               "database administrator for password."));
        return false;
      }
      user = u;
      password = p;
      keepAccount = storedPassword.isEmpty() && !password.isEmpty();
    } else {
      user = storedUser;
      password = storedPassword;
    }
  }

  const QString target = DatabaseConnectionString(server, databasePath);
  if (connection.Connected()) connection.Disconnect();
  connection.SetDatabaseName(target);
  connection.SetUserName(user);
  connection.SetPassword(password);

  // Is the database there? Only a missing file counts as new, and only when a new school was asked for.
  bool isNew = false;
  if (server.isEmpty()) {
    isNew = !QFileInfo::exists(databasePath);
  } else {
    try {
      connection.Connect();
    } catch (const EDatabaseError& e) {
      // Any other error is met again, and reported, when the open connects below.
      if (e.GdsCode() == FbCodes::IoError) isNew = true;
    }
  }
  if (isNew && !options.CreateNew) {
    DbError(QStringLiteral("Database ") + databasePath + QStringLiteral(" Not Found !"));
    return false;
  }
  // A new school on a database that exists: never created over. On a server only one that this
  // account opened is looked into (a refused login is reported by the open below), unless this
  // program's own creation of it was interrupted.
  bool remake = false;
  const bool interrupted = options.CreateNew && IsInterruptedCreation(lockFolder, target);
  auto refuse = [&] {
    if (options.Refused) *options.Refused = true;
    return false;
  };
  // No to making an interrupted school again: what its making left goes (the file, which holds
  // no data, its mark and the lock file of the making), under the lock of the making so that no
  // other program is at it meanwhile. A file the server cannot read is written over first.
  auto discardInterrupted = [&](bool fileOpens) {
    connection.Disconnect();
    TUpgradeLock making;
    if (making.Acquire(QDir(lockFolder).filePath(kLockAll), options.LockWait) &&
        IsInterruptedCreation(lockFolder, target)) {
      try {
        if (server.isEmpty()) {
          QFile::remove(databasePath);
        } else {
          if (!fileOpens) FbClient::CreateDatabase(target, user, password, 4096, true);
          FbClient::DropDatabase(target, user, password);
        }
        QFile::remove(CreationMarkFile(lockFolder));
      } catch (const std::exception&) {
        // the mark stays: a New School on the file asks again
      }
    }
    return refuse();
  };
  if (isNew && interrupted && !server.isEmpty()) {
    // A server does not tell a file it cannot read (one left empty) from a missing one: what
    // the interrupted making left is made again over.
    if (!DbConfirm(QStringLiteral("New School"), InterruptedCreationQuestion(databasePath))) return discardInterrupted(false);
    remake = true;
  }
  if (!isNew && options.CreateNew) {
    if (server.isEmpty() || connection.Connected() || interrupted) {
      connection.Disconnect();
      const TExistingSchool held = ProbeSchoolDatabase(target, user, password);
      if (!held.Why.isEmpty() && !interrupted) {
        // What it holds is not known: it is neither taken nor refused as no school.
        DbError(held.Why);
        return false;
      }
      if (interrupted && !held.Complete) {
        if (!DbConfirm(QStringLiteral("New School"), InterruptedCreationQuestion(databasePath)))
          return discardInterrupted(held.Opened);
        remake = true;
        isNew = true;
      } else if (held.IsSchool && !held.Complete) {
        // Another program is making it (its mark is held), or a making without a mark: never
        // joined half made.
        DbError(SchoolBeingMadeMessage(databasePath));
        return false;
      } else if (held.IsSchool) {
        if (interrupted) QFile::remove(CreationMarkFile(lockFolder));  // that school was made whole
        if (!DbConfirm(QStringLiteral("New School"), JoinSchoolQuestion(databasePath, held.Name))) return refuse();
      } else if (server.isEmpty() || held.Opened) {
        DbError(NotASchoolMessage(databasePath));
        return refuse();
      }
    }
  }

  const bool versionChanged = IsCompanyVersionChanged();
  TUpgradeLock lock;
  if (isNew) {
    const QString lockFile = QDir(lockFolder).filePath(kLockAll);
    if (!lock.Acquire(lockFile, options.LockWait)) {
      DbInformation(UpgradeLockMessage(lock, lockFile));
      return false;
    }
  }

  bool created = false, making = false;
  TCreationMark mark;
  try {
    if (isNew) {
      // Two programs may both have found the file missing; the lock lets one create it.
      if (!remake && server.isEmpty() && QFileInfo::exists(databasePath))
        isNew = false;
      else {
        mark.Begin(lockFolder, target);
        // The file is the school group's, and no one else's.
        const TSharedFileMode groupOnly;
        making = true;
        FbClient::CreateDatabase(target, user, password, 4096, remake);
        making = false;
        created = true;
        if (server.isEmpty()) MakeSharedFile(databasePath);
      }
    }
    if (!connection.Connected()) connection.Connect();
    // The workstation keeps the administrator password of its first successful open (scrambled,
    // in its owner-only ini file), so later opens ask only for the program's own login.
    if (keepAccount) SaveDefaultDBPassword(user, password);
    if (SysMem) {
      SysMem->Server = server;
      SysMem->DataPath = folder;
      SysMem->IBVersion = ReadIBVersion();
    }
    // The structure is checked when the database's stamps differ from this program's: another
    // version, another schema (a table definition changed under the same version), or an upgrade
    // that did not finish. An up-to-date school reads its two stamps and nothing more.
    AddSystemTables(tableList);
    const QString schema = SchemaStamp(tableList);
    const auto needsCheck = [&](const TStructureStamp& stamp) {
      CheckStampNotNewer(stamp, ProgramFileVersion());
      return isNew || stamp.Upgrading || stamp.Version != ProgramFileVersion() || stamp.Schema != schema;
    };
    TStructureStamp read = ReadStructureStamp(connection);
    bool check = needsCheck(read);
    if (check && !lock.Held()) {
      const QString lockFile = QDir(lockFolder).filePath(kLockAll);
      if (!lock.Acquire(lockFile, options.LockWait)) throw EQuorvelError(UpgradeLockMessage(lock, lockFile));
      // Another workstation may have brought it up to date while we waited.
      read = ReadStructureStamp(connection);
      check = needsCheck(read);
    }
    DeclareStrBlobUDF(connection);
    if (check) {
      TUpgradeOptions uopt;
      uopt.LockFolder = lockFolder;
      uopt.OwnLockFile = options.OwnLockFile.isEmpty() ? kLockAll : options.OwnLockFile;
      uopt.Authorize = options.UpgradeLogin;
      UpdateDatabaseStructure(connection, tableList, isNew, uopt);
    }
    if (check || versionChanged) SaveCompanyVersion();
    if (isNew) {
      SeedNewSchoolCodes(connection);
      SeedNewSchoolProfile(connection);
    }
    CreateReportExplorerTriggers(connection);
    // The query role's grants are made when the structure was checked (it may have gained tables)
    // and when the role, or a grant of it, is missing: an up-to-date school only reads their state,
    // with its stamps.
    const QString roleStructure = ProgramFileVersion() + u' ' + schema;
    if (check || !QueryRoleUpToDate(roleStructure, read.QueryRole)) {
      try {
        GrantQueryRole(connection, roleStructure);
      } catch (const EDatabaseError&) {
        // An account that may not grant: the query tool refuses ordinary users' statements.
      }
    }
    if (CountUserLockFiles(lockFolder) == 0) connection.ExecuteNonQuery(QStringLiteral("DELETE FROM DocNoLck"));
    ImportReportTemplates(connection, folder, options.LayoutLogin);
    if (SysMem) SysMem->CompanyInfo = {};
    LoadCompanyInfo(connection);
    // The first supervisor comes last: a school with a user who can log in is a school made
    // whole, also to the next open after a making that was cut short.
    if (isNew)
      connection.ExecuteNonQuery(
          QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES (?, ?, ?, ?, ?)"),
          {QStringLiteral("MANAGER"), QStringLiteral("MANAGER"), PasswordHash::Hash(FirstSupervisorPassword()), 1,
           QString()});
    mark.Finish();
    return connection.Connected();
  } catch (const EUpgradeRefused&) {
    // The user said no, or was told why not: nothing more to say.
  } catch (const EDatabaseError& e) {
    if (e.HasCode(FbCodes::LoginFailed))
      DbInformation(QStringLiteral("Access denied !\nYour user name and password are not defined.\n"
                                   "Ask your database administrator to set up a login account."));
    else if (making && remake && e.HasCode(kObjectInUse))
      // The server still holds the file for the program whose making of it was cut short.
      DbError(SchoolBeingMadeMessage(databasePath));
    else if (IsDatabaseInUseError(e))
      DbError(DatabaseInUseMessage(SysMem && !SysMem->CompanyName.isEmpty() ? SysMem->CompanyName : databasePath,
                                   server.isEmpty() ? DatabaseFileHolder(databasePath) : QString()));
    else
      DbError(e.Message());
  } catch (const std::exception& e) {
    DbError(ErrorMessage(e));
  }
  connection.Disconnect();
  if (created) {
    // A new school that could not be made whole leaves no half-made database behind.
    try {
      FbClient::DropDatabase(target, user, password);
      mark.Finish();
    } catch (const std::exception&) {
      // the mark stays: the next open offers to make the school again
    }
  }
  return false;
}
