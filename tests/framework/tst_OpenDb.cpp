// Opening a school database: creating a new school, opening an existing one (which changes
// nothing), the upgrade lock, refusals, a database of a newer program, and the paths.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <QTemporaryDir>

#include <QComboBox>
#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "framework/Credentials.h"
#include "framework/FormFuc.h"
#include "framework/QryAccess.h"
#include "platform/db/FbShim.h"
#include "framework/RbFuncReg.h"
#include "framework/RbRepIO.h"
#include "framework/RbStore.h"
#include "framework/SysMems.h"
#include "framework/kvRBRep.h"
#include "framework/kvUserLs.h"
#include "platform/report/ReportLayout.h"
#include "tests/support/TestSupport.h"
#include "framework/PasswordHash.h"
#include "framework/SysFuc.h"
#include "framework/kvOpenDb.h"
#include "framework/kvSchema.h"
#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
#include "platform/settings/SettingsStore.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/KillChild.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"
#include "tst_SchemaSupport.h"

namespace {

// A school of the current mode: a data folder in a temporary folder and a database file in it
// that does not exist yet. Server mode reaches the file through the loopback server.
struct School {
  explicit School(const QString& mode) {
    // No stored server password (another test may have kept one): the login dialog is asked.
    qv::settings::IniFile().DeleteKey(QStringLiteral("Default"), QStringLiteral("SYSDBA"));
    server = mode == u"server";
    if (server && !qvtest::FbTestDb::ServerConfigured()) return;
    root = std::make_unique<QTemporaryDir>();
    QDir(root->path()).mkpath(QStringLiteral("Data/School1"));
    folder = root->path() + QStringLiteral("/Data/School1");
    databasePath = folder + QStringLiteral("/school1.fdb");
    if (server) {
      host = qEnvironmentVariable("QUORVEL_TEST_SERVER");
      dataPath = host + u':' + folder;
    } else {
      dataPath = folder;
    }
  }
  ~School() {
    if (server && root) {
      try {
        FbClient::DropDatabase(ConnectionString(), QStringLiteral("SYSDBA"), qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD"));
      } catch (...) {
      }
    }
  }
  bool Usable() const { return root != nullptr; }
  QString ConnectionString() const { return DatabaseConnectionString(server ? host : QString(), databasePath); }
  QString LockFolder() const { return LockFolderFor(folder, databasePath); }

  bool Open(DbConnection& c, bool createNew = false, std::chrono::milliseconds wait = std::chrono::milliseconds(2000)) {
    TDBTableList list;
    DefineProgramTables(list);
    if (Change) Change(list);
    TOpenDbOptions opt;
    opt.CreateNew = createNew;
    opt.LockWait = wait;
    // No stored server password: the database login dialog is asked.
    opt.AskLogin = [](QString& user, QString& password) {
      user = QStringLiteral("SYSDBA");
      password = qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD");
      return true;
    };
    return OpenCompanyDatabase(c, dataPath, databasePath, list, opt);
  }

  // The table definitions of another build of the program (same version).
  std::function<void(TDBTableList&)> Change;
  bool server = false;
  QString host, folder, dataPath, databasePath;
  std::unique_ptr<QTemporaryDir> root;
};

#define QV_SCHOOL(var)                                                        \
  QFETCH(QString, mode);                                                      \
  School var(mode);                                                           \
  if (!var.Usable()) QSKIP("No Firebird test server: set QUORVEL_TEST_SERVER"); \
  qvtest::TestSysMem sysmem;

// Everything about the structure a second open might change: tables, fields, indexes, triggers,
// generators, functions, and the structure stamp.
QStringList MetadataSnapshot(DbConnection& c) {
  QStringList out;
  TDBTableList l;
  l.LoadFromDatabase(c);
  for (int i = 0; i < l.Count(); ++i) {
    const TDBStructure& d = l.Items(i);
    QStringList f;
    for (const TFieldDef& fd : d.FieldDefs) f << QStringLiteral("%1:%2:%3:%4").arg(fd.Name).arg(int(fd.DataType)).arg(fd.Size).arg(fd.Required);
    for (const TIndexDef& ix : d.IndexDefs) f << ix.PhysicalName + u'=' + ix.Fields;
    out << d.TableName + u'(' + f.join(u',') + u')';
  }
  for (const char* sql : {"SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
                          "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
                          "SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
                          "SELECT RDB$RELATION_NAME || RDB$FORMAT FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"}) {
    QSqlQuery q = c.Execute(QString::fromLatin1(sql));
    while (q.next()) out << q.value(0).toString().trimmed();
  }
  out << DatabaseStructureVersion(c);
  return out;
}

// The rows of a query, each as its values joined by "|" (NULL as "").
QStringList Rows(DbConnection& c, const QString& sql) {
  QStringList out;
  QSqlQuery q = c.Execute(sql);
  while (q.next()) {
    QStringList v;
    for (int i = 0; i < q.record().count(); ++i) v << q.value(i).toString();
    out << v.join(u'|');
  }
  return out;
}

// The stored text of every layout of the store, by "folder: name".
QHash<QString, QByteArray> StoredLayoutTexts(DbConnection& c) {
  QHash<QString, QByteArray> out;
  QSqlQuery q = c.Execute(QStringLiteral("SELECT f.Name, i.Name, i.Template FROM RB_Item i JOIN RB_Folder f ON f.Folder_ID = "
                                         "i.Folder_ID WHERE i.Item_Type = 1"));
  while (q.next()) out.insert(q.value(0).toString() + QStringLiteral(": ") + q.value(1).toString(), q.value(2).toByteArray());
  return out;
}

// The child of the killed creation: makes the new school of the parent (data path, database
// path) and is killed (SIGKILL, as when the power goes) once the school's tables are made, while
// the factory report layouts go into it.
const char* const kCreationKillEnv = "QUORVEL_CREATION_KILL_CHILD";
// The same child frozen (SIGSTOP, a program that hangs) at that point instead: its connection,
// its hold on the file and its creation mark stay until it is killed.
const char* const kCreationFreezeEnv = "QUORVEL_CREATION_FREEZE_CHILD";
[[noreturn]] void RunCreationKillChild(const QStringList& args, int signal = SIGKILL) {
  int status = 3;
  try {
    qvtest::TestSysMem sysmem;
    static int stopWith = SIGKILL;
    stopWith = signal;
    SetReportTemplateImporter([](DbConnection&, const QString&) { std::raise(stopWith); });
    TDBTableList list;
    DefineProgramTables(list);
    TOpenDbOptions opt;
    opt.CreateNew = true;
    opt.AskLogin = [](QString& user, QString& password) {
      user = QStringLiteral("SYSDBA");
      password = qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD");
      return true;
    };
    DbConnection c;
    OpenCompanyDatabase(c, args[0], args[1], list, opt);
  } catch (...) {
    status = 4;
  }
  ::_exit(status);
}

}  // namespace

class tst_OpenDb : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kCreationKillEnv)) RunCreationKillChild(qvtest::KillChildArgs(kCreationKillEnv));
    if (qEnvironmentVariableIsSet(kCreationFreezeEnv))
      RunCreationKillChild(qvtest::KillChildArgs(kCreationFreezeEnv), SIGSTOP);
  }
  void halfMadeSchoolIsNeverAdded_data() { qvtest::AddDbModes(); }
  void halfMadeSchoolIsNeverAdded();
  void remakeWhileTheServerStillHoldsIt();
  void newSchoolOnASchoolAnotherProgramHolds();
  void killedCreationIsOfferedAgain_data();
  void killedCreationIsOfferedAgain();
  void paths_data();
  void paths();
  void newSchool_data() { qvtest::AddDbModes(); }
  void newSchool();
  void missingDatabaseIsNotCreatedUnasked_data() { qvtest::AddDbModes(); }
  void missingDatabaseIsNotCreatedUnasked();
  void serverAccountKeptAfterFirstOpen();
  void openingAnUpToDateSchoolChangesNothing_data() { qvtest::AddDbModes(); }
  void openingAnUpToDateSchoolChangesNothing();
  void queryRoleGrantedOnlyWhenMissing_data();
  void queryRoleGrantedOnlyWhenMissing();
  void upgradeOnNewVersion_data() { qvtest::AddDbModes(); }
  void upgradeOnNewVersion();
  void tableChangedUnderTheSameVersion_data() { qvtest::AddDbModes(); }
  void tableChangedUnderTheSameVersion();
  void olderSchoolTakesTheNewerFactoryLayouts_data() { qvtest::AddDbModes(); }
  void olderSchoolTakesTheNewerFactoryLayouts();
  void schoolOfThePreviousBuild();
  void restructuredByAnEarlierBuildOfTheSameVersion_data() { qvtest::AddDbModes(); }
  void restructuredByAnEarlierBuildOfTheSameVersion();
  void newerDatabaseIsNotOpened_data() { qvtest::AddDbModes(); }
  void newerDatabaseIsNotOpened();
  void unfinishedUpgrade_data() { qvtest::AddDbModes(); }
  void unfinishedUpgrade();
  void lockFolderPerDatabase_data();
  void lockFolderPerDatabase();
  void schoolsSharingAParent();
  void newDatabaseForTheGroupOnly();
  void upgradeLock();
  void upgradeLockFolderNotWritable();
  void docNoLocksEmptiedOnlyWhenNobodyIsIn();
  void reportTemplatesHook();
  void dataFolderMissing();
  void inUseErrorMapping();
  void schoolInUseByAnotherProgram();
};

void tst_OpenDb::paths_data() {
  QTest::addColumn<QString>("dataPath");
  QTest::addColumn<QString>("databasePath");
  QTest::addColumn<QString>("server");
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("lockFolder");
  QTest::addColumn<QString>("target");
  // The lock folder: the database file's name and the first eight hex digits of the SHA-1 of its
  // whole path (a Windows server's path in lower case).
  QTest::newRow("embedded") << "/srv/Quorvel/School" << "/srv/Quorvel/School/sch.fdb" << "" << "/srv/Quorvel/School"
                            << "/srv/Quorvel/UserLock/sch-97ec3e52" << "/srv/Quorvel/School/sch.fdb";
  QTest::newRow("server with port") << "srv/3051:/mnt/d/School" << "/data/School/SCH.FDB" << "srv/3051" << "/mnt/d/School"
                                    << "/mnt/d/UserLock/SCH-d85d4883" << "srv/3051:/data/School/SCH.FDB";
  QTest::newRow("server") << "srv:/mnt/d/School" << "C:\\Data\\sch.fdb" << "srv" << "/mnt/d/School"
                          << "/mnt/d/UserLock/sch-83a21196" << "srv:C:/Data/sch.fdb";
  QTest::newRow("trailing slash") << "/a/b/" << "/x/y.z.fdb" << "" << "/a/b/" << "/a/b/UserLock/y.z-1be779e0" << "/x/y.z.fdb";
}

void tst_OpenDb::paths() {
  QFETCH(QString, dataPath);
  QFETCH(QString, databasePath);
  QFETCH(QString, server);
  QFETCH(QString, folder);
  QFETCH(QString, lockFolder);
  QFETCH(QString, target);
  const TDataPathParts p = SplitDataPath(dataPath);
  QCOMPARE(p.Server, server);
  QCOMPARE(p.Folder, folder);
  QCOMPARE(LockFolderFor(p.Folder, databasePath), lockFolder);
  QCOMPARE(DatabaseConnectionString(p.Server, databasePath), target);
}

// Two databases share a lock folder only when they are the same file.
void tst_OpenDb::lockFolderPerDatabase_data() {
  QTest::addColumn<QString>("a");
  QTest::addColumn<QString>("b");
  QTest::addColumn<bool>("same");
  QTest::newRow("same file name, two folders") << "/srv/Q/SchoolA/SK.fdb" << "/srv/Q/SchoolB/SK.fdb" << false;
  QTest::newRow("same folder, name case differs") << "/srv/Q/School/SK.fdb" << "/srv/Q/School/sk.fdb" << false;
  QTest::newRow("a Windows server's path in another case") << "C:\\Data\\SK.FDB" << "c:/data/sk.fdb" << true;
  QTest::newRow("the same file written twice") << "/srv/Q/School/SK.fdb" << "/srv/Q/School//SK.fdb" << true;
}

void tst_OpenDb::lockFolderPerDatabase() {
  QFETCH(QString, a);
  QFETCH(QString, b);
  QFETCH(bool, same);
  QCOMPARE(LockFolderFor(QStringLiteral("/srv/Q/Data"), a) == LockFolderFor(QStringLiteral("/srv/Q/Data"), b), same);
}

// Two schools whose data folders share a parent and whose database files have the same name:
// a clerk logged in to one is not counted as a user of the other.
void tst_OpenDb::schoolsSharingAParent() {
  qvtest::TestSysMem sysmem;
  qvtest::DbUiRecorder ui;
  QTemporaryDir root;
  QString lockFolders[2];
  for (int i = 0; i < 2; ++i) {
    const QString folder = root.filePath(i == 0 ? QStringLiteral("SchoolA") : QStringLiteral("SchoolB"));
    QVERIFY(QDir().mkpath(folder));
    TDBTableList list;
    DefineProgramTables(list);
    TOpenDbOptions opt;
    opt.CreateNew = true;
    DbConnection c;
    QVERIFY2(OpenCompanyDatabase(c, folder, folder + QStringLiteral("/school.fdb"), list, opt), qPrintable(ui.All()));
    lockFolders[i] = SysMem->LockFolder;
    QVERIFY(QFileInfo(lockFolders[i]).isDir());
  }
  QVERIFY(lockFolders[0] != lockFolders[1]);
  QFile joe(lockFolders[0] + QStringLiteral("/JOE.$$$"));
  QVERIFY(joe.open(QIODevice::WriteOnly));
  QCOMPARE(::flock(joe.handle(), LOCK_EX | LOCK_NB), 0);
  QCOMPARE(CountUserLockFiles(lockFolders[0]), 1);
  QCOMPARE(CountUserLockFiles(lockFolders[1]), 0);
}

// A new school's database is the school group's (0660) and no one else's, whatever the umask;
// the lock folders are the group's too (2770).
void tst_OpenDb::newDatabaseForTheGroupOnly() {
  qvtest::TestSysMem sysmem;
  School school(QStringLiteral("embedded"));
  qvtest::DbUiRecorder ui;
  const mode_t saved = ::umask(022);
  DbConnection c;
  const bool opened = school.Open(c, true);
  ::umask(saved);
  QVERIFY2(opened, qPrintable(ui.All()));
  auto mode = [](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8) : QString();
  };
  QCOMPARE(mode(school.databasePath), QStringLiteral("660"));
  QCOMPARE(mode(school.LockFolder()), QStringLiteral("2770"));
  QCOMPARE(mode(QFileInfo(school.LockFolder()).path()), QStringLiteral("2770"));
}

void tst_OpenDb::newSchool() {
  QV_SCHOOL(school);
  qvtest::DbUiRecorder ui;
  DbConnection c;
  SysMem->CompanyName = QStringLiteral("SK Taman Jaya");  // the name given at New School
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  QVERIFY(c.Connected());
  QVERIFY2(ui.confirms.isEmpty() && ui.errors.isEmpty(), qPrintable(ui.All()));
  if (!school.server) QVERIFY(QFileInfo::exists(school.databasePath));

  // Every table, the structure stamp, the version entry, the settings object.
  TDBTableList found;
  found.LoadFromDatabase(c);
  QCOMPARE(found.Count(), 160);
  QCOMPARE(DatabaseStructureVersion(c), ProgramFileVersion());
  QVERIFY(!IsCompanyVersionChanged());
  QCOMPARE(SysMem->LockFolder, school.LockFolder());
  QVERIFY(QDir(school.LockFolder()).exists());
  QVERIFY(!QFileInfo::exists(school.LockFolder() + QStringLiteral("/LockAll.$$$")));  // released
  QCOMPARE(SysMem->DataPath, school.folder);
  QCOMPARE(SysMem->Server, school.server ? school.host : QString());

  // The first supervisor, with the default password stored as a hash.
  QSqlQuery q = c.Execute(QStringLiteral("SELECT Name, Passwd, Supervisor FROM Users WHERE Code = 'MANAGER'"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toString(), QStringLiteral("MANAGER"));
  QCOMPARE(q.value(2).toInt(), 1);
  const QString stored = q.value(1).toString();
  QVERIFY(PasswordHash::IsHash(stored));
  QVERIFY(PasswordHash::Verify(QStringLiteral("QUILTED"), stored));
  QVERIFY(!stored.contains(QStringLiteral("QUILTED")));

  // The school's profile holds the name it was given, and the settings object has read it: what
  // names the school in its files and reports is what the School Profile window shows.
  QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM Company")).toInt(), 1);
  QCOMPARE(c.Scalar(QStringLiteral("SELECT Name FROM Company")).toString().trimmed(), QStringLiteral("SK Taman Jaya"));
  QCOMPARE(SysMem->CompanyInfo.Name, QStringLiteral("SK Taman Jaya"));

  // The report store keys its rows from the generators, whatever the insert says (the store may
  // already hold the factory layouts when the report engine was started in this program).
  const int folders = c.Scalar(QStringLiteral("SELECT Count(DISTINCT Folder_ID) FROM RB_Folder")).toInt();
  c.ExecuteNonQuery(QStringLiteral("INSERT INTO RB_Folder (Folder_ID, Name, Parent_ID) VALUES (999999, 'A', 0)"));
  c.ExecuteNonQuery(QStringLiteral("INSERT INTO RB_Folder (Folder_ID, Name, Parent_ID) VALUES (999999, 'B', 0)"));
  QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(DISTINCT Folder_ID) FROM RB_Folder")).toInt(), folders + 2);
  QVERIFY(c.Scalar(QStringLiteral("SELECT Max(Folder_ID) FROM RB_Folder")).toInt() < 999999);
  // The long-text function of memo literals.
  QCOMPARE(c.Scalar(QStringLiteral("SELECT F_STRBLOB('long text') FROM RDB$DATABASE")).toString(), QStringLiteral("long text"));

  // Asking for a new school whose database exists never creates over it: the question names
  // the school it holds; No changes nothing, Yes opens the school as it is.
  c.Disconnect();
  ui.answer = false;
  QVERIFY(!school.Open(c, true));
  QCOMPARE(ui.confirms, QStringList{QStringLiteral("New School: ") + JoinSchoolQuestion(school.databasePath, QStringLiteral("SK Taman Jaya"))});
  QVERIFY2(ui.confirms.join(u'|').contains(QStringLiteral("Already Exists !")), qPrintable(ui.All()));
  ui.answer = true;
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM Users")).toInt(), 1);
  QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM RB_Folder")).toInt(), folders + 2);
  QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM Company")).toInt(), 1);
}

// A workstation asks for the server's administrator account once: the first open that the server
// accepts keeps it (scrambled) and later opens use it without asking. A refused password is not kept.
// A new school killed once its tables are made, while the rest of it goes in: the next New
// School on it says the making was interrupted and asks to make it again, never that a school
// exists. Yes makes it whole; No removes what the making left (the file, its mark and the lock
// file of the making), so New School may take the name again.
void tst_OpenDb::killedCreationIsOfferedAgain_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("yes");
  for (const char* mode : {"embedded", "server"}) {
    QTest::addRow("%s, made again", mode) << mode << true;
    QTest::addRow("%s, not made again", mode) << mode << false;
  }
}
void tst_OpenDb::killedCreationIsOfferedAgain() {
  QV_SCHOOL(school);
  QFETCH(bool, yes);
  QString output;
  QVERIFY2(qvtest::RunKilledChild(kCreationKillEnv, {school.dataPath, school.databasePath}, QStringLiteral("tst_OpenDb"),
                                  QStringLiteral("killedCreationIsOfferedAgain"), &output),
           qPrintable(output));
  QVERIFY(QFileInfo::exists(school.databasePath));
  QVERIFY(IsInterruptedCreation(school.LockFolder(), school.ConnectionString()));
  // The mark is the group's, as every file of the lock folder, whatever the umask.
  struct stat st {};
  QCOMPARE(::stat(QFile::encodeName(CreationMarkFile(school.LockFolder())).constData(), &st), 0);
  QCOMPARE(QString::number(st.st_mode & 07777, 8), QStringLiteral("660"));

  qvtest::DbUiRecorder ui(yes);
  DbConnection c;
  QCOMPARE(school.Open(c, true), yes);
  QCOMPARE(ui.confirms, QStringList{QStringLiteral("New School: ") + InterruptedCreationQuestion(school.databasePath)});
  QVERIFY(!QFileInfo::exists(CreationMarkFile(school.LockFolder())));
  QVERIFY(!QFileInfo::exists(QDir(school.LockFolder()).filePath(QStringLiteral("LockAll.$$$"))));
  if (yes) {
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toInt(), 1);
    return;
  }
  QVERIFY(!c.Connected());
  QVERIFY(!QFileInfo::exists(school.databasePath));
}

void tst_OpenDb::serverAccountKeptAfterFirstOpen() {
  School school(QStringLiteral("server"));
  if (!school.Usable()) QSKIP("No Firebird test server: set QUORVEL_TEST_SERVER");
  qvtest::TestSysMem sysmem;
  qvtest::DbUiRecorder ui;
  TDBTableList list;
  DefineProgramTables(list);
  int asked = 0;
  QString typed = QStringLiteral("wrong password");
  TOpenDbOptions opt;
  opt.CreateNew = true;
  opt.AskLogin = [&](QString& user, QString& password) {
    ++asked;
    user = QStringLiteral("SYSDBA");
    password = typed;
    return true;
  };
  {
    DbConnection c;
    QVERIFY(!OpenCompanyDatabase(c, school.dataPath, school.databasePath, list, opt));
    QCOMPARE(asked, 1);
    QVERIFY(!qv::settings::IniFile().ValueExists(QStringLiteral("Default"), QStringLiteral("SYSDBA")));
  }
  typed = qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD");
  {
    DbConnection c;
    QVERIFY2(OpenCompanyDatabase(c, school.dataPath, school.databasePath, list, opt), qPrintable(ui.All()));
    QCOMPARE(asked, 2);
  }
  QVERIFY(qv::settings::IniFile().ValueExists(QStringLiteral("Default"), QStringLiteral("SYSDBA")));
  QVERIFY(!qv::settings::IniFile().ReadString(QStringLiteral("Default"), QStringLiteral("SYSDBA")).contains(typed));
  {
    DbConnection c;
    opt.CreateNew = false;
    QVERIFY2(OpenCompanyDatabase(c, school.dataPath, school.databasePath, list, opt), qPrintable(ui.All()));
    QCOMPARE(asked, 2);
  }
  qv::settings::IniFile().DeleteKey(QStringLiteral("Default"), QStringLiteral("SYSDBA"));
}

void tst_OpenDb::missingDatabaseIsNotCreatedUnasked() {
  QV_SCHOOL(school);
  qvtest::DbUiRecorder ui;
  DbConnection c;
  QVERIFY(!school.Open(c, false));
  QVERIFY(!c.Connected());
  QCOMPARE(ui.errors.size(), 1);
  QVERIFY2(ui.errors[0].contains(QStringLiteral("Not Found !")), qPrintable(ui.All()));
  if (!school.server) QVERIFY(!QFileInfo::exists(school.databasePath));
  // No database appeared on the server either: the next open still finds none.
  QVERIFY(!school.Open(c, false));
  QCOMPARE(ui.errors.size(), 2);
}

void tst_OpenDb::openingAnUpToDateSchoolChangesNothing() {
  QV_SCHOOL(school);
  qvtest::DbUiRecorder ui;
  DbConnection c;
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  const QStringList before = MetadataSnapshot(c);
  const int users = c.Scalar(QStringLiteral("SELECT Count(*) FROM Users")).toInt();
  c.Disconnect();

  // The same version: no structure step.
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  QCOMPARE(MetadataSnapshot(c), before);
  c.Disconnect();
  // This workstation's version entry is older (another workstation brought the school up to
  // date): the database's stamps are this program's, so nothing is compared or changed.
  qv::settings::IniFile().DeleteKey(QStringLiteral("Company Version"), SysMem->CompanyName);
  QVERIFY(IsCompanyVersionChanged());
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  QCOMPARE(MetadataSnapshot(c), before);
  QVERIFY(!IsCompanyVersionChanged());
  QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM Users")).toInt(), users);
  QVERIFY2(ui.confirms.isEmpty() && ui.errors.isEmpty() && ui.infos.isEmpty(), qPrintable(ui.All()));
}

// The query role's grants are looked into and made only when something of them is missing (the
// role, one of its grants, the role given to the query user) or the structure changed: the open of
// an up-to-date school reads their state with its stamps and runs nothing more for them, where it
// read the catalog (each withheld table's columns, the grants, the tables, the role) at every open.
void tst_OpenDb::queryRoleGrantedOnlyWhenMissing_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("change");
  for (const char* m : {"embedded", "server"}) {
    const auto row = [m](const char* name, const char* change) {
      QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(m), QLatin1String(name))))
          << QString::fromLatin1(m) << QString::fromLatin1(change);
    };
    row("a grant taken back", "REVOKE SELECT ON Class FROM ROLE QV_QUERY_ROLE");
    row("the role dropped", "DROP ROLE QV_QUERY_ROLE");
    row("the role taken from the query user", "REVOKE QV_QUERY_ROLE FROM USER QV_QUERY");
    row("the structure changed", "COMMENT ON TABLE Company IS NULL");
  }
}
void tst_OpenDb::queryRoleGrantedOnlyWhenMissing() {
  QV_SCHOOL(school);
  QFETCH(QString, change);
  qvtest::DbUiRecorder ui;
  DbConnection c;
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  c.Disconnect();
  const QString grants = QStringLiteral(
      "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE (RDB$USER = 'QV_QUERY_ROLE' AND RDB$PRIVILEGE = 'S') OR "
      "(RDB$USER = 'QV_QUERY' AND RDB$RELATION_NAME = 'QV_QUERY_ROLE' AND RDB$PRIVILEGE = 'M')");
  // The statements an open runs, counted as the client library runs them.
  const auto openCounted = [&] {
    const quint64 before = FbShim::ExecuteCount();
    const bool opened = school.Open(c);
    const quint64 ran = FbShim::ExecuteCount() - before;
    return opened ? ran : quint64(0);
  };
  QVERIFY2(openCounted() > 0, qPrintable(ui.All()));
  const int all = c.Scalar(grants).toInt();
  QVERIFY(all > 100);
  c.Disconnect();
  const quint64 upToDate = openCounted();
  QVERIFY2(upToDate > 0, qPrintable(ui.All()));
  QCOMPARE(c.Scalar(grants).toInt(), all);

  c.ExecuteNonQuery(change);
  c.Disconnect();
  const quint64 mended = openCounted();
  QVERIFY2(mended > 0, qPrintable(ui.All()));
  QCOMPARE(c.Scalar(grants).toInt(), all);
  // The grants looked into: each withheld table's columns and its view's, the grants, the tables,
  // the role and its user, at least.
  QVERIFY2(mended >= upToDate + 2 * quint64(QueryWithheldTables().size()) + 4,
           qPrintable(QStringLiteral("%1 statements up to date, %2 mended").arg(upToDate).arg(mended)));
  c.Disconnect();
  // And the next open is as the up-to-date one.
  QCOMPARE(openCounted(), upToDate);
  QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.All()));
  // The query user reads through the role.
  auto query = OpenQueryConnection(c);
  QVERIFY(query->Scalar(QStringLiteral("SELECT COUNT(*) FROM Class")).toInt() >= 0);
}

void tst_OpenDb::upgradeOnNewVersion() {
  QV_SCHOOL(school);
  qvtest::DbUiRecorder ui(true);
  DbConnection c;
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  // An older program's Users table: the narrow clear-text password column.
  c.ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd) VALUES ('JOE', 'Joe', 'secret')"));
  c.ExecuteNonQuery(QStringLiteral("CREATE TABLE OldUsers (CODE VARCHAR(10) NOT NULL, NAME VARCHAR(70), PASSWD VARCHAR(16), "
                                   "SUPERVISOR INTEGER DEFAULT 0, USER_GROUP VARCHAR(8))"));
  c.ExecuteNonQuery(QStringLiteral("INSERT INTO OldUsers SELECT Code, Name, Substring(Passwd FROM 1 FOR 16), Supervisor, User_Group FROM Users"));
  DropQueryViews(c);  // an older program made none
  c.ExecuteNonQuery(QStringLiteral("DROP TABLE Users"));
  c.ExecuteNonQuery(QStringLiteral("CREATE TABLE Users (CODE VARCHAR(10) NOT NULL, NAME VARCHAR(70), PASSWD VARCHAR(16), "
                                   "SUPERVISOR INTEGER DEFAULT 0, USER_GROUP VARCHAR(8), CONSTRAINT PK_Users PRIMARY KEY (Code))"));
  c.ExecuteNonQuery(QStringLiteral("INSERT INTO Users SELECT * FROM OldUsers"));
  c.ExecuteNonQuery(QStringLiteral("DROP TABLE OldUsers"));
  StampDatabaseStructure(c, QStringLiteral("2.1.0"));
  c.Disconnect();
  qv::settings::IniFile().WriteString(QStringLiteral("Company Version"), SysMem->CompanyName, QStringLiteral("2.1.0"));

  // Declined: the program opens nothing and the table stays as it was.
  ui.answer = false;
  QVERIFY(!school.Open(c));
  QVERIFY(!c.Connected());
  QCOMPARE(ui.confirms.size(), 1);
  QVERIFY(ui.confirms[0].startsWith(QStringLiteral("Warning !: The system is trying to upgrade")));
  {
    auto probe = std::make_unique<DbConnection>();
    probe->SetDatabaseName(school.ConnectionString());
    if (school.server) probe->SetPassword(qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD"));
    probe->Connect();
    TDBTableList l;
    l.LoadFromDatabase(*probe);
    QCOMPARE(l.Find(QStringLiteral("Users"))->FieldDefs[2].Size, 16);
  }
  QVERIFY(IsCompanyVersionChanged());

  // Accepted: the column widens, the rows stay, the version entry and the stamp follow.
  ui.answer = true;
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  TDBTableList l;
  l.LoadFromDatabase(c);
  QCOMPARE(l.Find(QStringLiteral("Users"))->FieldDefs[2].Size, 128);
  QCOMPARE(c.Scalar(QStringLiteral("SELECT Passwd FROM Users WHERE Code = 'JOE'")).toString(), QStringLiteral("secret"));
  QCOMPARE(DatabaseStructureVersion(c), ProgramFileVersion());
  // The query tool's view of the restructured table is there again, without the password.
  QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'QV_USERS'")).toInt(), 5);
  QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_USERS WHERE Code = 'JOE'")).toInt(), 1);
  QVERIFY(!IsCompanyVersionChanged());
}

// Two builds that both call themselves by this version but define a table differently: the next
// open of a school made by the first brings it to the second's tables, keeps the rows and says
// what changed; the open after that compares nothing and says nothing. A school whose stamp has no
// schema (an earlier build) is compared once and, with nothing to change, opens without a word.
void tst_OpenDb::tableChangedUnderTheSameVersion() {
  QV_SCHOOL(school);
  qvtest::DbUiRecorder ui(true);
  DbConnection c;
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  c.ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd) VALUES ('JOE', 'Joe', 'x')"));
  c.Disconnect();
  QVERIFY(!IsCompanyVersionChanged());

  school.Change = [](TDBTableList& l) {
    l.Find(QStringLiteral("Users"))->AddField(QStringLiteral("Nickname"), FieldType::String, 20);
    l.Add(QStringLiteral("Newcomer")).AddField(QStringLiteral("Code"), FieldType::String, 10);
  };
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  TDBTableList found;
  found.LoadFromDatabase(c);
  QVERIFY(found.Find(QStringLiteral("Users"))->FieldIndex(QStringLiteral("NICKNAME")) >= 0);
  QVERIFY(found.Find(QStringLiteral("Newcomer")));
  QCOMPARE(c.Scalar(QStringLiteral("SELECT Name FROM Users WHERE Code = 'JOE'")).toString(), QStringLiteral("Joe"));
  QCOMPARE(ui.confirms.size(), 1);  // the warning before a table is restructured
  QCOMPARE(ui.infos.size(), 1);
  QVERIFY2(ui.infos[0].contains(QStringLiteral("brought up to date")) &&
               ui.infos[0].contains(QStringLiteral("Tables added: Newcomer")) &&
               ui.infos[0].contains(QStringLiteral("Tables restructured (their rows kept): Users")),
           qPrintable(ui.All()));
  QCOMPARE(DatabaseStructureVersion(c), ProgramFileVersion());
  const QStringList upToDate = MetadataSnapshot(c);
  c.Disconnect();

  ui.confirms.clear();
  ui.infos.clear();
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  QCOMPARE(MetadataSnapshot(c), upToDate);
  QVERIFY2(ui.confirms.isEmpty() && ui.infos.isEmpty(), qPrintable(ui.All()));

  // No schema in the stamp, as an earlier build left it.
  c.ExecuteNonQuery(QStringLiteral("COMMENT ON TABLE Company IS NULL"));
  QCOMPARE(DatabaseSchemaStamp(c), QString());
  c.Disconnect();
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  QVERIFY2(ui.confirms.isEmpty() && ui.infos.isEmpty() && ui.errors.isEmpty(), qPrintable(ui.All()));
  TDBTableList defined;
  DefineProgramTables(defined);
  school.Change(defined);
  AddSystemTables(defined);
  QCOMPARE(DatabaseSchemaStamp(c), SchemaStamp(defined));
}

// A school made by an earlier build keeps the factory layouts of its time. The first open by this
// program brings each one the school did not edit to this program's text, keeps the one the
// school edited, and says so once; the user listing then prints its newer layout (A4, where the
// earlier one was Letter).
void tst_OpenDb::olderSchoolTakesTheNewerFactoryLayouts() {
  QV_SCHOOL(school);
  InitReportEngine();
  qvtest::DbUiRecorder ui(true);
  DbConnection c;
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  const int users = RbFindFolder(c, QStringLiteral("User Listing"));
  const int holidays = RbFindFolder(c, QStringLiteral("Holiday Listing"));
  QVERIFY(users > 0 && holidays > 0);
  const QString holidayName = RbLayoutNames(c, holidays).value(0);
  const int holidayItem = RbFindItem(c, holidays, holidayName);
  QVERIFY(holidayItem > 0);

  // The school as the earlier build left it: the user listing's factory layouts of that time, a
  // layout the school edited, no notes of factory texts and no schema stamp.
  QString error;
  const auto earlier =
      ReadLayoutFile(qvtest::SourceDir() + QStringLiteral("/tests/framework/fixtures/UserListing-earlier.json"), &error);
  QVERIFY2(earlier && earlier->size() == 2, qPrintable(error));
  QHash<int, QByteArray> factoryText;  // this program's text of each
  for (const TRbLayoutEntry& e : *earlier) {
    const int item = RbFindItem(c, users, e.Name);
    QVERIFY(item > 0);
    factoryText.insert(item, RbItemTemplate(c, item));
    RbReplaceTemplate(c, item, e.Template);
  }
  const int listing = RbFindItem(c, users, QStringLiteral("*User Listing"));
  QVERIFY(RbItemTemplate(c, listing) != factoryText.value(listing));  // Letter then, A4 now
  auto edited = qv::report::ReportLayout::fromJsonBytes(RbItemTemplate(c, holidayItem));
  QVERIFY(edited);
  qv::report::ReportItem own;
  own.kind = qv::report::ItemKind::Text;
  own.text = QStringLiteral("Cuti sekolah kami");
  edited->findBand(qv::report::BandKind::PageHeader)->items.append(own);
  const QByteArray editedText = edited->toJsonBytes();
  RbReplaceTemplate(c, holidayItem, editedText);
  c.ExecuteNonQuery(QStringLiteral("DROP TABLE RB_Factory"));
  c.ExecuteNonQuery(QStringLiteral("COMMENT ON TABLE Company IS NULL"));
  c.Disconnect();

  ui.infos.clear();
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  for (auto it = factoryText.cbegin(); it != factoryText.cend(); ++it) QCOMPARE(RbItemTemplate(c, it.key()), it.value());
  QCOMPARE(RbItemTemplate(c, holidayItem), editedText);
  const QString said = ui.infos.join(u'\n');
  QVERIFY2(said.contains(QStringLiteral("Tables added: RB_Factory")), qPrintable(said));
  QVERIFY2(said.contains(QStringLiteral("Factory report formats brought up to this version of the program (1), in: "
                                        "User Listing.")),
           qPrintable(said));
  QVERIFY2(said.contains(QStringLiteral("Holiday Listing: ") + holidayName) && said.contains(QStringLiteral("Load Default")),
           qPrintable(said));
  c.Disconnect();
  // Said once.
  ui.infos.clear();
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  QVERIFY2(ui.infos.isEmpty(), qPrintable(ui.All()));
  QCOMPARE(RbItemTemplate(c, holidayItem), editedText);

  // The user listing prints the layout this program brought.
  SysMem->UserCode = QStringLiteral("MANAGER");
  SysMem->Supervisor = true;
  SetMainConnectionProvider([&c] { return &c; });
  const auto restore = qScopeGuard([] { SetMainConnectionProvider({}); });
  QTemporaryDir out;
  const QString pdf = out.filePath(QStringLiteral("users.pdf"));
  auto w = std::make_unique<TrepUserLs>();
  w->findChild<QComboBox*>(QStringLiteral("cboType"))->setCurrentIndex(2);  // ALL
  w->chkPrnToFile->setChecked(true);
  w->SaveDialogHook = [&](QString& file, int& type) {
    file = pdf;
    type = 5;  // PDF
    return true;
  };
  w->btnPrint->click();
  QFile f(pdf);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QRegularExpressionMatch box =
      QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(QString::fromLatin1(f.readAll()));
  QVERIFY(box.hasMatch());
  QCOMPARE(qRound(box.captured(1).toDouble()), 595);  // A4; the earlier layout's Letter is 612
  QCOMPARE(qRound(box.captured(2).toDouble()), 842);
  QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.All()));
}

// A school the previous build of this program made and filled (tests/framework/fixtures/README.md),
// restored from its backup: that build called itself 2.2.0, and its schema stamp is missing. Its
// first open here asks once, brings the structure up to date and says so, with the backup it made
// first and the bk_ table it keeps, brings the factory layouts the school did not edit to this
// program's and keeps the edited one; every value stays and its users log in with their
// passwords. The school then carries this version, which the earlier build refuses to open (it
// would rebuild AbsentD without ByClock). The next open says nothing.
void tst_OpenDb::schoolOfThePreviousBuild() {
  School school(QStringLiteral("embedded"));
  qvtest::TestSysMem sysmem;
  const QString why = qvtest::RestoreEarlierSchool(school.databasePath);
  QVERIFY2(why.isEmpty(), qPrintable(why));
  QHash<QString, QByteArray> before;
  {
    DbConnection c;
    c.SetDatabaseName(school.databasePath);
    c.Connect();
    QCOMPARE(DatabaseStructureVersion(c), QStringLiteral("2.2.0"));
    QCOMPARE(DatabaseSchemaStamp(c), QString());
    before = StoredLayoutTexts(c);
  }
  InitReportEngine();
  qvtest::DbUiRecorder ui(true);
  DbConnection c;
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.All()));
  QCOMPARE(ui.confirms.size(), 1);  // the warning before a restructure
  const QString said = ui.infos.join(u'\n');
  for (const QString& text :
       {QStringLiteral("The structure of the school database was brought up to date with this program (%1).")
            .arg(ProgramFileVersion()),
        QStringLiteral("Tables added: RB_Factory"), QStringLiteral("Tables restructured (their rows kept): AbsentD"),
        QStringLiteral("The school as it was before the upgrade is backed up in ") +
            QFileInfo(school.databasePath).absolutePath() + u'/' + QFileInfo(school.databasePath).completeBaseName() +
            QStringLiteral(".before-upgrade-to-%1.").arg(ProgramFileVersion()),
        QStringLiteral("are kept in the table(s) BK_ABSENTD; Tools > Rebuild Index with Compact Database removes them"),
        QStringLiteral("Factory report formats brought up to this version of the program ("),
        QStringLiteral("changed by the school and are kept as they are:\nHoliday Listing: *Holiday Listing\n")})
    QVERIFY2(said.contains(text), qPrintable(said));
  TDBTableList defined;
  DefineProgramTables(defined);
  AddSystemTables(defined);
  QCOMPARE(DatabaseSchemaStamp(c), SchemaStamp(defined));
  QCOMPARE(DatabaseStructureVersion(c), ProgramFileVersion());
  QVERIFY_THROWS_EXCEPTION(EStructureNewer, CheckStructureNotNewer(c, QStringLiteral("2.2.0")));

  // Every value as the earlier build stored it.
  const auto rows = [&c](const char* sql) { return Rows(c, QString::fromUtf8(sql)); };
  QCOMPARE(rows("SELECT Roc_No, Name, CName FROM Company"),
           QStringList{QStringLiteral("ABA1234|SK Taman Melati 'Cawangan' \"Baru\"|美拉蒂国小")});
  QCOMPARE(rows("SELECT Code, Name, CName, Class, SeqNo, Sex, BDate FROM Student ORDER BY Code"),
           (QStringList{QStringLiteral("S001|LEE MING HUA|李明华|1A|1|L|2019-02-28"),
                        QStringLiteral("S002|TAN MEI LING|陈美玲|1A|2|P|2019-02-28"),
                        QStringLiteral("S003|AHMAD 'ALI' BIN ABU||1A|3|L|2019-02-28"),
                        QStringLiteral("S004|SITI \"NUR\" AISYAH BINTI O'NEIL||2B|1|P|2019-02-28"),
                        QStringLiteral("S005|OUYANG ZHUGE SIMA|欧阳诸葛司马上官东方南宫|2B|2|L|2019-02-28"),
                        QStringLiteral("S006|MUTHU A/L RAMASAMY||-|1|L|2019-02-28")}));
  QCOMPARE(rows("SELECT DISTINCT CAST(Remark AS VARCHAR(200)) FROM Student"),
           QStringList{QStringLiteral("Catatan: 'baik' \"rajin\" 很好")});
  QCOMPARE(rows("SELECT Code, Closed FROM Class ORDER BY Code"), (QStringList{"1A|0", "2B|0", "3C|0"}));
  QCOMPARE(rows("SELECT StuID, Mark, Grade FROM MarkShD WHERE Class = '1A' AND Subject = 'BM' AND TestYear = 2026 "
                "AND TestNo = 1 ORDER BY ItemNo"),
           (QStringList{"S001|85.5|A", "S002|39.995|E", "S003|100|A"}));
  QCOMPARE(rows("SELECT StuID, T1M, T1G FROM Marksheet ORDER BY StuID"),
           (QStringList{"S001|85.50|A", "S002|39.99|E", "S003|100.00|A"}));
  QCOMPARE(rows("SELECT Class, AbsDate, ItemNo, StuID, AbsType, ByClock FROM AbsentD ORDER BY AbsDate, ItemNo"),
           (QStringList{"1A|2026-03-02|1|S002|S|0", "1A|2026-03-02|2|S003|P|0", "1A|2026-03-03|1|S002|S|0"}));
  QCOMPARE(rows("SELECT COUNT(*) FROM Absent"), QStringList{"2"});
  QCOMPARE(rows("SELECT Code, Description, CDesc FROM Fees"), QStringList{QStringLiteral("PIBG|Yuran PIBG|家教协会费")});
  QCOMPARE(rows("SELECT StuID, RecNo, Amount FROM StuFeeD ORDER BY ItemNo"), (QStringList{"S001|R0001|50", "S002|R0002|25.5"}));
  QCOMPARE(rows("SELECT Code, Name, Supervisor, User_Group FROM Users ORDER BY Code"),
           (QStringList{QStringLiteral("GURU1|Cikgu Lim 林老师|0|GURU"), QStringLiteral("KERANI|Puan Kerani 'Siti'|1|"),
                        QStringLiteral("MANAGER|MANAGER|1|")}));
  QCOMPARE(rows("SELECT Code, FormName, Rights FROM UserRights"), QStringList{"GURU1|FRMSTU|7"});
  // The earlier users log in with their passwords, and with no other.
  QVERIFY(CheckLogin(c, QStringLiteral("KERANI"), QStringLiteral("Kerani-2026")).Supervisor);
  QVERIFY(CheckLogin(c, QStringLiteral("GURU1"), QStringLiteral("rahsia'1 \"x\"")).Accepted());
  QVERIFY(CheckLogin(c, QStringLiteral("MANAGER"), FirstSupervisorPassword()).Accepted());
  QVERIFY(!CheckLogin(c, QStringLiteral("GURU1"), QStringLiteral("rahsia'1")).Accepted());

  // The layout the school edited is kept; every other factory layout is this program's.
  const QHash<QString, QByteArray> after = StoredLayoutTexts(c);
  const QString edited = QStringLiteral("Holiday Listing: *Holiday Listing");
  QCOMPARE(after.value(edited), before.value(edited));
  QVERIFY(after.value(edited).contains("Cuti sekolah kami"));
  int updated = 0;
  for (const TRbLayoutEntry& e : BuiltInFactoryLayouts()) {
    const QString key = e.Folder + QStringLiteral(": ") + e.Name;
    if (key == edited || !e.Name.startsWith(u'*')) continue;
    QVERIFY2(after.value(key) == e.Template, qPrintable(key));
    if (before.contains(key)) updated += before.value(key) != e.Template;
  }
  QVERIFY(updated > 0);
  QVERIFY2(said.contains(QStringLiteral("Factory report formats brought up to this version of the program (%1)").arg(updated)),
           qPrintable(said));
  c.Disconnect();

  // Said once.
  ui.confirms.clear();
  ui.infos.clear();
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  QVERIFY2(ui.confirms.isEmpty() && ui.infos.isEmpty() && ui.errors.isEmpty(), qPrintable(ui.All()));
  QCOMPARE(StoredLayoutTexts(c), after);
}

// An earlier build of this version, which keeps no schema stamp, opened a school this build had
// brought up to date and restructured a table to its own older definition (a column dropped),
// stamping the database with the version alone, as it does. The next open here sees that the
// schema stamp no longer holds and brings the table up to date again.
void tst_OpenDb::restructuredByAnEarlierBuildOfTheSameVersion() {
  QV_SCHOOL(school);
  qvtest::DbUiRecorder ui(true);
  DbConnection c;
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  c.ExecuteNonQuery(QStringLiteral("ALTER TABLE AbsentD DROP ByClock"));
  StampDatabaseStructure(c, ProgramFileVersion());
  QCOMPARE(DatabaseSchemaStamp(c), QString());
  c.Disconnect();

  ui.infos.clear();
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  QVERIFY2(ui.infos.join(u'\n').contains(QStringLiteral("Tables restructured (their rows kept): AbsentD")), qPrintable(ui.All()));
  QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'ABSENTD' AND "
                                   "RDB$FIELD_NAME = 'BYCLOCK'")).toInt(), 1);
  TDBTableList defined;
  DefineProgramTables(defined);
  AddSystemTables(defined);
  QCOMPARE(DatabaseSchemaStamp(c), SchemaStamp(defined));
  c.Disconnect();
  // Up to date again: the next open compares nothing.
  ui.confirms.clear();
  ui.infos.clear();
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  QVERIFY2(ui.confirms.isEmpty() && ui.infos.isEmpty(), qPrintable(ui.All()));
}

void tst_OpenDb::newerDatabaseIsNotOpened() {
  QV_SCHOOL(school);
  qvtest::DbUiRecorder ui(true);
  DbConnection c;
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  StampDatabaseStructure(c, QStringLiteral("99.0.0"));
  c.ExecuteNonQuery(QStringLiteral("ALTER TABLE Users ADD NEWCOL INTEGER"));  // a newer program's column
  c.Disconnect();
  for (bool versionChanged : {false, true}) {
    if (versionChanged) qv::settings::IniFile().DeleteKey(QStringLiteral("Company Version"), SysMem->CompanyName);
    ui.errors.clear();
    QVERIFY(!school.Open(c));
    QVERIFY(!c.Connected());
    QCOMPARE(ui.errors.size(), 1);
    QVERIFY2(ui.errors[0].contains(QStringLiteral("newer version")), qPrintable(ui.All()));
  }
  QVERIFY(ui.confirms.isEmpty());
  DbConnection probe;
  probe.SetDatabaseName(school.ConnectionString());
  if (school.server) probe.SetPassword(qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD"));
  probe.Connect();
  QCOMPARE(DatabaseStructureVersion(probe), QStringLiteral("99.0.0"));
  TDBTableList l;
  l.LoadFromDatabase(probe);
  QCOMPARE(l.Find(QStringLiteral("Users"))->FieldDefs.back().Name, QStringLiteral("NEWCOL"));
}

void tst_OpenDb::unfinishedUpgrade() {
  QV_SCHOOL(school);
  qvtest::DbUiRecorder ui(true);
  DbConnection c;
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  // A newer program's upgrade that did not finish: this program keeps out, whatever its entry.
  StampDatabaseUpgrading(c, QStringLiteral("99.0.0"), ProgramFileVersion());
  c.Disconnect();
  QVERIFY(!IsCompanyVersionChanged());
  QVERIFY(!school.Open(c));
  QVERIFY(!c.Connected());
  QCOMPARE(ui.errors.size(), 1);
  QVERIFY2(ui.errors[0].contains(QStringLiteral("newer version")), qPrintable(ui.All()));

  // This program's own unfinished upgrade is taken up again at the next open, even when the
  // version entry is up to date, and the stamp says the upgrade is done afterwards.
  {
    DbConnection probe;
    probe.SetDatabaseName(school.ConnectionString());
    if (school.server) probe.SetPassword(qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD"));
    probe.Connect();
    StampDatabaseUpgrading(probe, ProgramFileVersion(), QStringLiteral("2.1.0"));
  }
  ui.errors.clear();
  QVERIFY2(school.Open(c), qPrintable(ui.All()));
  const TStructureStamp stamp = ReadStructureStamp(c);
  QVERIFY(!stamp.Upgrading);
  QCOMPARE(stamp.Version, ProgramFileVersion());
  QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.All()));
}

void tst_OpenDb::upgradeLock() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("LockAll.$$$"));
  TUpgradeLock a, b;
  QVERIFY(a.Acquire(file, std::chrono::milliseconds(0)));
  QVERIFY(QFileInfo::exists(file));
  QElapsedTimer t;
  t.start();
  QVERIFY(!b.Acquire(file, std::chrono::milliseconds(300)));  // waits, then gives up
  QVERIFY(t.elapsed() >= 250);
  a.Release();
  QVERIFY(!QFileInfo::exists(file));
  QVERIFY(b.Acquire(file, std::chrono::milliseconds(300)));
  QVERIFY(!a.Acquire(file, std::chrono::milliseconds(0)));
  b.Release();

  // An open that needs the lock while another program holds it: the lock message, nothing opened.
  qvtest::TestSysMem sysmem;
  School school(QStringLiteral("embedded"));
  qvtest::DbUiRecorder ui;
  QDir().mkpath(school.LockFolder());
  TUpgradeLock other;
  QVERIFY(other.Acquire(school.LockFolder() + QStringLiteral("/LockAll.$$$"), std::chrono::milliseconds(0)));
  DbConnection c;
  QVERIFY(!school.Open(c, true, std::chrono::milliseconds(200)));
  QCOMPARE(ui.infos.size(), 1);
  QVERIFY2(ui.infos[0].startsWith(QStringLiteral("Failed to create lock file ")), qPrintable(ui.All()));
  QVERIFY(!QFileInfo::exists(school.databasePath));
  other.Release();
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
}

// An upgrade lock whose file cannot be made (the folder is another's, or gone) fails at once,
// saying why and naming the folder, instead of waiting for a lock it can never take.
void tst_OpenDb::upgradeLockFolderNotWritable() {
  QTemporaryDir dir;
  const QString gone = dir.filePath(QStringLiteral("gone/LockAll.$$$"));
  TUpgradeLock lock;
  QElapsedTimer t;
  t.start();
  QVERIFY(!lock.Acquire(gone, std::chrono::milliseconds(5000)));
  QVERIFY(t.elapsed() < 4000);
  QVERIFY(!lock.Error().isEmpty());

  // A new school whose lock folder cannot be made (a file stands where its parent would go):
  // the open names the folder and why, not a lock file "not found".
  qvtest::TestSysMem sysmem;
  qvtest::DbUiRecorder ui;
  const QString data = dir.filePath(QStringLiteral("p/SK")), parent = dir.filePath(QStringLiteral("p"));
  QVERIFY(QDir().mkpath(data));
  {
    QFile blocker(parent + QStringLiteral("/UserLock"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
  }
  DbConnection c;
  TDBTableList list;
  DefineProgramTables(list);
  TOpenDbOptions opt;
  opt.CreateNew = true;
  opt.LockWait = std::chrono::milliseconds(100);
  QVERIFY(!OpenCompanyDatabase(c, data, data + QStringLiteral("/sk.fdb"), list, opt));
  const QString said = ui.All();
  QVERIFY2(said.startsWith(QStringLiteral("The lock folder ") + LockFolderFor(data, data + QStringLiteral("/sk.fdb")) +
                           QStringLiteral(" cannot be made in the folder ") + parent + QStringLiteral(" (") + parent +
                           QStringLiteral("/UserLock is a file, not a folder).")),
           qPrintable(said));
  QVERIFY(!QFileInfo::exists(data + QStringLiteral("/sk.fdb")));
}

void tst_OpenDb::docNoLocksEmptiedOnlyWhenNobodyIsIn() {
  qvtest::TestSysMem sysmem;
  School school(QStringLiteral("embedded"));
  qvtest::DbUiRecorder ui;
  DbConnection c;
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  c.ExecuteNonQuery(QStringLiteral("INSERT INTO DocNoLck (DocNoName, DocNo, User_ID) VALUES ('MARKSH', '1A/2024', 'JOE')"));
  c.Disconnect();
  // JOE is logged in on another workstation: his document number stays locked.
  QFile joe(school.LockFolder() + QStringLiteral("/JOE.$$$"));
  QVERIFY(joe.open(QIODevice::WriteOnly));
  QCOMPARE(::flock(joe.handle(), LOCK_EX | LOCK_NB), 0);
  QCOMPARE(CountUserLockFiles(school.LockFolder()), 1);
  QVERIFY(school.Open(c));
  QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM DocNoLck")).toInt(), 1);
  c.Disconnect();
  // His program ended without logging out: the file stays behind, unlocked, and no longer counts.
  joe.close();
  QCOMPARE(CountUserLockFiles(school.LockFolder()), 0);
  QVERIFY(school.Open(c));
  QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM DocNoLck")).toInt(), 0);
}

void tst_OpenDb::reportTemplatesHook() {
  qvtest::TestSysMem sysmem;
  School school(QStringLiteral("embedded"));
  qvtest::DbUiRecorder ui;
  QStringList calls;
  // The program's own importer (when the report engine was started) comes back at the end.
  struct Restore {
    TReportTemplateImporter old;
    ~Restore() { SetReportTemplateImporter(std::move(old)); }
  } restore{SetReportTemplateImporter([&](DbConnection&, const QString& file) { calls << QFileInfo(file).fileName(); })};
  DbConnection c;
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  QCOMPARE(calls, QStringList({""}));  // no file: the built-in layouts only
  calls.clear();
  c.Disconnect();
  SetReportTemplateImporter([&](DbConnection& conn, const QString& file) {
    calls << QFileInfo(file).fileName();
    conn.ExecuteNonQuery(QStringLiteral("INSERT INTO RB_Item (Folder_ID, Item_Type, Name, Modified) VALUES (1, 1, 'X', 0)"));
  });
  QFile f(school.folder + QStringLiteral("/RbReport.dat"));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.close();
  QVERIFY(school.Open(c));
  QCOMPARE(calls, QStringList({"RbReport.dat"}));
  c.Disconnect();
  QVERIFY(school.Open(c));  // RB_Item has rows now: not again
  QCOMPARE(calls.size(), 1);
}

void tst_OpenDb::dataFolderMissing() {
  qvtest::TestSysMem sysmem;
  qvtest::DbUiRecorder ui;
  DbConnection c;
  TDBTableList list;
  QVERIFY(!OpenCompanyDatabase(c, QStringLiteral("/no/such/folder"), QStringLiteral("/no/such/folder/x.fdb"), list));
  QCOMPARE(ui.errors, QStringList({"Directory /no/such/folder Not Found !"}));
}

// The engine's refusal of a file another program holds is told apart from other errors by its
// code, not its text.
void tst_OpenDb::inUseErrorMapping() {
  const long long alreadyOpened = 335545107;
  QVERIFY(IsDatabaseInUseError(EDatabaseError("I/O error during \"lock\" operation", FbCodes::IoError, 0, {},
                                              {FbCodes::IoError, alreadyOpened})));
  QVERIFY(!IsDatabaseInUseError(EDatabaseError("I/O error during \"open\" operation", FbCodes::IoError)));
  QVERIFY(!IsDatabaseInUseError(EDatabaseError("login", FbCodes::LoginFailed)));
  const QString unknown = DatabaseInUseMessage("SK Taman");
  QVERIFY2(unknown.startsWith("School SK Taman is in use by another program.\n"), qPrintable(unknown));
  QVERIFY2(unknown.contains("belongs on the school's database server"), qPrintable(unknown));
}

// A second program on the same school of this computer: another process (the engine's own
// command-line tool) holds the database through its embedded engine; opening the school here
// says so in the school's name instead of showing the engine's lock error.
void tst_OpenDb::schoolInUseByAnotherProgram() {
  const QString isql = [] {
    for (const char* name : {"isql-fb", "isql"}) {
      const QString found = QStandardPaths::findExecutable(QLatin1String(name));
      if (!found.isEmpty()) return found;
    }
    return QString();
  }();
  if (isql.isEmpty()) QSKIP("No Firebird command-line tool to hold the database from another process");
  QTemporaryDir root;
  const QString folder = root.filePath("SK");
  QVERIFY(QDir().mkpath(folder));
  const QString file = folder + "/sk.fdb";
  qvtest::TestSysMem sysmem;
  SysMem->CompanyName = "SK Taman";

  QProcess holder;
  holder.setProgram(isql);
  holder.setArguments({"-q", "-user", "SYSDBA"});
  holder.setProcessChannelMode(QProcess::MergedChannels);
  holder.start();
  QVERIFY(holder.waitForStarted());
  holder.write(QString("CREATE DATABASE '%1';\nSELECT 'HELD' FROM RDB$DATABASE;\n").arg(file).toUtf8());
  QByteArray out;
  while (!out.contains("HELD\n") && !out.contains("HELD\r") && holder.waitForReadyRead(30000)) out += holder.readAll();
  if (!out.contains("HELD")) QSKIP(qPrintable("The other process could not hold a database: " + QString::fromLocal8Bit(out)));

  qvtest::DbUiRecorder ui;
  DbConnection c;
  TDBTableList list;
  DefineProgramTables(list);
  QVERIFY(!OpenCompanyDatabase(c, folder, file, list));
  QVERIFY(!c.Connected());
  // Who holds it, and where a school for several people belongs.
  QCOMPARE(ui.errors.size(), 1);
  const QString who = QStringLiteral("School SK Taman is in use by another program: %1 (process %2) of the system user %3 "
                                     "on this computer.\n")
                          .arg(QFileInfo(isql).fileName().left(15))
                          .arg(holder.processId())
                          .arg(QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
  QVERIFY2(ui.errors[0].startsWith(who), qPrintable(ui.errors[0] + "\n---\n" + who));
  QVERIFY2(ui.errors[0].contains("belongs on the school's database server"), qPrintable(ui.errors[0]));

  holder.write("QUIT;\n");
  holder.closeWriteChannel();
  QVERIFY(holder.waitForFinished(30000));
}

namespace {
// Whether the process is stopped (its state in /proc is "T").
bool IsStopped(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray stat = f.readAll();
  const qsizetype close = stat.lastIndexOf(')');
  return close > 0 && stat.mid(close + 2, 1) == "T";
}

// A process of the command-line tool of the engine that holds the database file open through its
// own embedded engine (its QProcess ends it with the object); null when the machine has none.
std::unique_ptr<QProcess> HoldWithIsql(const QString& file, QString* why) {
  QString isql;
  for (const char* name : {"isql-fb", "isql"})
    if (isql.isEmpty()) isql = QStandardPaths::findExecutable(QLatin1String(name));
  if (isql.isEmpty()) {
    *why = QStringLiteral("No Firebird command-line tool to hold the database from another process");
    return nullptr;
  }
  auto holder = std::make_unique<QProcess>();
  holder->setProgram(isql);
  holder->setArguments({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
  holder->setProcessChannelMode(QProcess::MergedChannels);
  holder->start();
  if (!holder->waitForStarted()) {
    *why = QStringLiteral("isql did not start");
    return nullptr;
  }
  holder->write(QStringLiteral("CONNECT '%1';\nSELECT 'HELD' FROM RDB$DATABASE;\n").arg(file).toUtf8());
  QByteArray out;
  while (!out.contains("HELD") && holder->waitForReadyRead(30000)) out += holder->readAll();
  if (!out.contains("HELD")) {
    *why = QStringLiteral("The other process could not hold the database: ") + QString::fromLocal8Bit(out);
    return nullptr;
  }
  return holder;
}
}  // namespace

// New School on a school of this computer that another program has open: the open says that it is
// in use and by whom, so it could not look at what the file holds; it never says that the file
// holds no school, and it asks nothing.
void tst_OpenDb::newSchoolOnASchoolAnotherProgramHolds() {
  qvtest::TestSysMem sysmem;
  School school(QStringLiteral("embedded"));
  QVERIFY(QFile::copy(qvtest::School::TemplateFile(), school.databasePath));
  QFile::setPermissions(school.databasePath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
  {
    DbConnection made;
    made.SetDatabaseName(school.databasePath);
    made.Connect();
    made.ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES "
                                        "('MANAGER', 'MANAGER', 'x', 1, '')"));
  }
  QString why;
  const auto holder = HoldWithIsql(school.databasePath, &why);
  if (!holder) QSKIP(qPrintable(why));
  qvtest::DbUiRecorder ui(true);
  DbConnection c;
  QVERIFY(!school.Open(c, true));
  QVERIFY(!c.Connected());
  QVERIFY2(ui.confirms.isEmpty(), qPrintable(ui.All()));
  QCOMPARE(ui.errors.size(), 1);
  const QString said = ui.errors[0];
  QVERIFY2(said.startsWith(QStringLiteral("Database %1 is in use by another program: %2 (process %3) of the system user ")
                               .arg(school.databasePath, QFileInfo(holder->program()).fileName().left(15))
                               .arg(holder->processId())),
           qPrintable(said));
  QVERIFY2(said.contains(QStringLiteral("could not look at what it holds")), qPrintable(said));
  QVERIFY2(!said.contains(QStringLiteral("holds no school")) && !said.contains(QStringLiteral("another database name")),
           qPrintable(said));
  holder->write("QUIT;\n");
  holder->closeWriteChannel();
  holder->waitForFinished(30000);
  // Once the other program let it go, the school in it is offered.
  ui.answer = false;
  QVERIFY(!school.Open(c, true));
  QCOMPARE(ui.confirms.size(), 1);
  QVERIFY2(ui.confirms[0].contains(QStringLiteral("Already Exists ! It holds the school")), qPrintable(ui.All()));
}

// A program that hangs while it makes a new school (its tables made, its first user not yet):
// New School on the same database elsewhere never offers to add the half-made school. On a server
// it says that the school is not made whole yet and to try again; on this computer that another
// program holds the file, and which.
void tst_OpenDb::halfMadeSchoolIsNeverAdded() {
  QV_SCHOOL(school);
  QProcess maker;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kCreationFreezeEnv), QStringList{school.dataPath, school.databasePath}.join(u'\n'));
  maker.setProcessEnvironment(env);
  maker.setProcessChannelMode(QProcess::MergedChannels);
  maker.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-only"), QStringLiteral("tst_OpenDb"),
                                                        QStringLiteral("halfMadeSchoolIsNeverAdded")});
  QVERIFY(maker.waitForStarted());
  const auto end = qScopeGuard([&] {
    maker.kill();
    maker.waitForFinished(30000);
  });
  QTRY_VERIFY_WITH_TIMEOUT(IsStopped(maker.processId()) || maker.state() == QProcess::NotRunning, 300000);
  QVERIFY2(maker.state() == QProcess::Running, qPrintable(QString::fromLocal8Bit(maker.readAll())));

  qvtest::DbUiRecorder ui(true);
  DbConnection c;
  QVERIFY(!school.Open(c, true));
  QVERIFY(!c.Connected());
  QVERIFY2(ui.confirms.isEmpty(), qPrintable(ui.All()));
  QCOMPARE(ui.errors.size(), 1);
  if (school.server)
    QCOMPARE(ui.errors[0], SchoolBeingMadeMessage(school.databasePath));
  else
    QVERIFY2(ui.errors[0].startsWith(QStringLiteral("Database %1 is in use by another program: ").arg(school.databasePath)) &&
                 ui.errors[0].contains(QStringLiteral("(process %1)").arg(maker.processId())),
             qPrintable(ui.All()));
  // Nothing of the making was touched: its first user is still to come.
  maker.kill();
  maker.waitForFinished(30000);
  DbConnection look;
  look.SetDatabaseName(school.ConnectionString());
  look.SetPassword(qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD"));
  QTRY_VERIFY_WITH_TIMEOUT(([&] {
                             try {
                               look.Connect();
                               return true;
                             } catch (const EDatabaseError&) {
                               return false;
                             }
                           }()),
                           30000);
  QCOMPARE(look.Scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toInt(), 0);
}

// The making of a server school cut short, and New School on it again while the server still holds
// the database for the program that was making it (its attachment not yet ended): the open says
// that the server still holds it and to try again, where it showed the engine's "unsuccessful
// metadata update ... object DATABASE is in use". Once the server has let it go, it is made whole.
void tst_OpenDb::remakeWhileTheServerStillHoldsIt() {
  School school(QStringLiteral("server"));
  if (!school.Usable()) QSKIP("No Firebird test server: set QUORVEL_TEST_SERVER");
  qvtest::TestSysMem sysmem;
  QString output;
  QVERIFY2(qvtest::RunKilledChild(kCreationKillEnv, {school.dataPath, school.databasePath}, QStringLiteral("tst_OpenDb"),
                                  QStringLiteral("remakeWhileTheServerStillHoldsIt"), &output),
           qPrintable(output));
  QVERIFY(IsInterruptedCreation(school.LockFolder(), school.ConnectionString()));
  auto still = std::make_unique<DbConnection>();
  still->SetDatabaseName(school.ConnectionString());
  still->SetPassword(qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD"));
  still->Connect();

  qvtest::DbUiRecorder ui(true);
  DbConnection c;
  QVERIFY(!school.Open(c, true));
  QCOMPARE(ui.confirms, QStringList{QStringLiteral("New School: ") + InterruptedCreationQuestion(school.databasePath)});
  QCOMPARE(ui.errors, QStringList{SchoolBeingMadeMessage(school.databasePath)});
  QVERIFY(IsInterruptedCreation(school.LockFolder(), school.ConnectionString()));

  still.reset();
  ui.confirms.clear();
  ui.errors.clear();
  QVERIFY2(school.Open(c, true), qPrintable(ui.All()));
  QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toInt(), 1);
}

QV_REGISTER_TEST(tst_OpenDb)
#include "tst_OpenDb.moc"
