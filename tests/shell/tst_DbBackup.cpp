// Backing the school database up into an archive and restoring it: the names of the files, the
// round trip on the embedded engine and on a server, the refusals, and a restore that fails
// leaving the database as it was and open.
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "framework/SysFuc.h"
#include "framework/kvOpenDb.h"
#include "platform/db/FbClient.h"
#include "shell/DbBackup.h"
#include "shell/UserLock.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {

// The items of an archive (names, in order).
QStringList ArchiveItems(const QString& archive) {
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
  if (!z) return {QStringLiteral("<unreadable>")};
  QStringList names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names << QString::fromUtf8(zip_get_name(z, i, 0));
  zip_discard(z);
  return names;
}

// An archive of the given items (name, content).
void MakeArchive(const QString& archive, const QList<QPair<QString, QByteArray>>& items) {
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  QVERIFY(z);
  QList<QByteArray> keep;  // the sources read the buffers when the archive is closed
  for (const auto& [name, content] : items) {
    keep << content;
    zip_source_t* s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
    QVERIFY(zip_file_add(z, name.toUtf8().constData(), s, 0) >= 0);
  }
  QCOMPARE(zip_close(z), 0);
}

QStringList UserCodes(DbConnection& db) {
  QStringList codes;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT TRIM(Code) FROM Users ORDER BY Code"));
  while (q.next()) codes << q.value(0).toString();
  return codes;
}

void AddUser(DbConnection& db, const QString& code) {
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor) VALUES (?, ?, ?, 0)"),
                     {code, code, QStringLiteral("x")});
}

// A school set up as the program has it open: a data folder of its own (the backups go beside
// it), its lock folder, a supervisor logged in (holding his lock file).
struct OpenSchool {
  qvtest::School& school;
  QString dataFolder;
  TUserLockFile own;
  explicit OpenSchool(qvtest::School& s) : school(s) {
    dataFolder = QDir(school.db->Folder()).filePath(QStringLiteral("School1"));
    QDir().mkpath(dataFolder);
    SysMem->CompanyName = QStringLiteral("SK Backup");
    SysMem->DataPath = dataFolder;
    SysMem->LockFolder = LockFolderFor(dataFolder, school.db->Path());
    QDir().mkpath(SysMem->LockFolder);
    SysMem->UserCode = QStringLiteral("MANAGER");
    SysMem->Supervisor = true;
    school.main->Session = SysMem->Session();
    QVERIFY(own.Acquire(UserLockFileName(SysMem->LockFolder, SysMem->UserCode)));
  }
  DbConnection& db() { return *school.main->db; }
  QString Archive(const QString& name) const { return BackupFolder(dataFolder) + name; }
  // A backup of the database as it is now, in an archive of that name.
  void Backup(const QString& name) {
    TBackupNames names = NamesOfArchive(Archive(name));
    names.DatabasePath = db().Target().ToString();
    BackupToArchive(db(), names);
  }
  // Files left beside the database or in the backup folder by a restore.
  QStringList Leftovers() const {
    QStringList found = QDir(QFileInfo(school.db->Path()).absolutePath())
                            .entryList({QStringLiteral("*restor*")}, QDir::Files);
    found += QDir(BackupFolder(dataFolder)).entryList({QStringLiteral("*.FBK")}, QDir::Files);
    return found;
  }
};

}  // namespace

class tst_DbBackup : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { SysMem = nullptr; }

  void backupNames_data() {
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("databasePath");
    QTest::addColumn<QString>("backupFile");
    QTest::addColumn<QString>("archive");
    const QDateTime dec12(QDate(2026, 12, 12), QTime(15, 30));
    QTest::newRow("the office's example") << "/data/School1" << "/data/School1/SCHOOL.FDB" << dec12
                                          << "/data/School1/SCHOOL.FDB" << "/data/Backup/SCHOOL2612121530.FBK"
                                          << "/data/Backup/SCHOOL2612121530.ZIP";
    QTest::newRow("a morning: two digits each") << "/data/School1" << "/data/School1/sk.fdb"
                                                << QDateTime(QDate(2027, 1, 5), QTime(8, 7)) << "/data/School1/sk.fdb"
                                                << "/data/Backup/sk2701050807.FBK" << "/data/Backup/sk2701050807.ZIP";
    QTest::newRow("data folder with a slash") << "/data/School1/" << "/data/School1/SCHOOL.FDB" << dec12
                                              << "/data/School1/SCHOOL.FDB" << "/data/Backup/SCHOOL2612121530.FBK"
                                              << "/data/Backup/SCHOOL2612121530.ZIP";
    QTest::newRow("stem ends at the first dot") << "/data/School1" << "/data/School1/sk.taman.fdb" << dec12
                                                << "/data/School1/sk.taman.fdb" << "/data/Backup/sk2612121530.FBK"
                                                << "/data/Backup/sk2612121530.ZIP";
    QTest::newRow("no dot: the time alone") << "/data/School1" << "/data/School1/school" << dec12
                                            << "/data/School1/school" << "/data/Backup/2612121530.FBK"
                                            << "/data/Backup/2612121530.ZIP";
    QTest::newRow("server and port") << "/mnt/d/School1" << "srv1/3051:/srv/fb/SCHOOL.FDB" << dec12
                                     << "srv1/3051:/srv/fb/SCHOOL.FDB" << "/mnt/d/Backup/SCHOOL2612121530.FBK"
                                     << "/mnt/d/Backup/SCHOOL2612121530.ZIP";
    QTest::newRow("server, default port") << "/mnt/d/School1" << "srv1:/srv/fb/SCHOOL.FDB" << dec12
                                          << "srv1:/srv/fb/SCHOOL.FDB" << "/mnt/d/Backup/SCHOOL2612121530.FBK"
                                          << "/mnt/d/Backup/SCHOOL2612121530.ZIP";
  }
  void backupNames() {
    QFETCH(QString, dataFolder);
    QFETCH(QString, database);
    QFETCH(QDateTime, when);
    const TBackupNames names = BackupNames(dataFolder, DbTarget::Parse(database), when);
    QTEST(names.DatabasePath, "databasePath");
    QTEST(names.BackupFile, "backupFile");
    QTEST(names.Archive, "archive");
  }

  void namesOfArchive_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("backupFile");
    QTest::addColumn<QString>("zip");
    QTest::newRow("as proposed") << "/data/Backup/SCHOOL2612121530.ZIP" << "/data/Backup/SCHOOL2612121530.FBK"
                                 << "/data/Backup/SCHOOL2612121530.ZIP";
    QTest::newRow("lower case") << "/x/mine.zip" << "/x/mine.FBK" << "/x/mine.ZIP";
    QTest::newRow("no extension") << "/x/mine" << "/x/mine.FBK" << "/x/mine.ZIP";
    QTest::newRow("dot in the folder only") << "/x.d/mine" << "/x.d/mine.FBK" << "/x.d/mine.ZIP";
  }
  void namesOfArchive() {
    QFETCH(QString, archive);
    const TBackupNames names = NamesOfArchive(archive);
    QTEST(names.BackupFile, "backupFile");
    QTEST(names.Archive, "zip");
  }

  // A backup is one archive holding the backup file alone; restoring it brings the database back
  // to that moment, and the school is open again.
  void backupAndRestore_data() { qvtest::AddDbModes(); }
  void backupAndRestore() {
    QV_TEST_SCHOOL(school);
    OpenSchool s(school);
    AddUser(s.db(), QStringLiteral("BEFORE"));
    const QStringList before = UserCodes(s.db());
    s.Backup(QStringLiteral("SCHOOL.ZIP"));
    QCOMPARE(ArchiveItems(s.Archive(QStringLiteral("SCHOOL.ZIP"))), QStringList({"SCHOOL.FBK"}));
    QVERIFY(!QFile::exists(s.Archive(QStringLiteral("SCHOOL.FBK"))));
    // Never over an earlier backup.
    try {
      s.Backup(QStringLiteral("SCHOOL.ZIP"));
      QFAIL("a second backup under the same name");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), "File Already Exist!\n" + s.Archive(QStringLiteral("SCHOOL.ZIP")));
    }

    s.db().ExecuteNonQuery(QStringLiteral("DELETE FROM Users WHERE Code = 'BEFORE'"));
    AddUser(s.db(), QStringLiteral("AFTER"));
    RestoreFromArchive(*school.main, s.Archive(QStringLiteral("SCHOOL.ZIP")));
    QVERIFY(s.db().Connected());
    QCOMPARE(UserCodes(s.db()), before);
    QCOMPARE(s.Leftovers(), QStringList());
    QCOMPARE(ReadStructureStamp(s.db()).Version, ProgramFileVersion());
  }

  // Nobody but a supervisor or the service user restores, and only while nobody else is logged in;
  // the database is left alone.
  void restoreRefused_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("who");
    for (const char* mode : {"embedded", "server"}) {
      QTest::addRow("%s, another user's lock file", mode) << mode << "lock file";
      QTest::addRow("%s, a clerk", mode) << mode << "clerk";
    }
    QTest::addRow("server, another program attached") << "server" << "attachment";
  }
  void restoreRefused() {
    QFETCH(QString, who);
    QV_TEST_SCHOOL(school);
    OpenSchool s(school);
    AddUser(s.db(), QStringLiteral("KEPT"));
    s.Backup(QStringLiteral("SCHOOL.ZIP"));
    s.db().ExecuteNonQuery(QStringLiteral("DELETE FROM Users WHERE Code = 'KEPT'"));
    const QStringList now = UserCodes(s.db());

    TUserLockFile other;
    std::unique_ptr<DbConnection> attached;
    if (who == u"lock file") QVERIFY(other.Acquire(UserLockFileName(SysMem->LockFolder, QStringLiteral("CLERK"))));
    if (who == u"clerk") school.main->Session.Supervisor = false;
    if (who == u"attachment") attached = school.db->Connect();
    try {
      RestoreFromArchive(*school.main, s.Archive(QStringLiteral("SCHOOL.ZIP")));
      QFAIL("restored");
    } catch (const ERightsError& e) {
      QCOMPARE(who, QStringLiteral("clerk"));
      QCOMPARE(e.Message(), QStringLiteral("Access Denied !"));
    } catch (const EQuorvelError& e) {
      QVERIFY2(e.Message().startsWith(QStringLiteral("More than one users is connected to the database !")),
               qPrintable(e.Message()));
    }
    QVERIFY(s.db().Connected());
    QCOMPARE(UserCodes(s.db()), now);
    QCOMPARE(s.Leftovers(), QStringList());
  }

  // An archive that is no good backup is refused before the database is touched; a backup that
  // restores but cannot be opened (made by a newer program) gives the previous database back.
  // Either way the school is open as it was, and no file is left behind.
  void failingRestoreLeavesTheDatabase_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    for (const char* mode : {"embedded", "server"}) {
      QTest::addRow("%s, not a backup", mode) << mode << "garbage" << "The backup could not be restored";
      QTest::addRow("%s, two items", mode) << mode << "two" << "The archive";
      QTest::addRow("%s, item in a folder", mode) << mode << "folder" << "The archive";
      QTest::addRow("%s, not a zip", mode) << mode << "nozip" << "The archive";
      QTest::addRow("%s, a newer program's backup", mode) << mode << "newer" << "The backup could not be restored";
    }
  }
  void failingRestoreLeavesTheDatabase() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QV_TEST_SCHOOL(school);
    qvtest::MessageRecorder msgs;  // what the open of the newer backup says
    OpenSchool s(school);
    const QString archive = s.Archive(QStringLiteral("BAD.ZIP"));
    QDir().mkpath(BackupFolder(s.dataFolder));
    const QByteArray junk(4096, 'x');
    if (kind == u"garbage") MakeArchive(archive, {{QStringLiteral("BAD.FBK"), junk}});
    if (kind == u"two") MakeArchive(archive, {{QStringLiteral("A.FBK"), junk}, {QStringLiteral("B.FBK"), junk}});
    if (kind == u"folder") MakeArchive(archive, {{QStringLiteral("../BAD.FBK"), junk}});
    if (kind == u"nozip") {
      QFile f(archive);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(junk);
    }
    const QString version = ProgramFileVersion();
    if (kind == u"newer") {
      StampDatabaseStructure(s.db(), QStringLiteral("999.0"));
      s.Backup(QStringLiteral("BAD.ZIP"));
      StampDatabaseStructure(s.db(), version);
    }
    AddUser(s.db(), QStringLiteral("STAYS"));
    const QStringList now = UserCodes(s.db());
    try {
      RestoreFromArchive(*school.main, archive);
      QFAIL("restored");
    } catch (const EQuorvelError& e) {
      QVERIFY2(e.Message().startsWith(message), qPrintable(e.Message()));
    }
    QVERIFY(s.db().Connected());
    QCOMPARE(UserCodes(s.db()), now);
    QCOMPARE(ReadStructureStamp(s.db()).Version, version);
    QCOMPARE(s.Leftovers(), QStringList());
  }

  // The year end's copy: a new database beside the wanted name, never over an earlier one.
  void copyOpenDatabase_data() { qvtest::AddDbModes(); }
  void copyOpenDatabase() {
    QV_TEST_SCHOOL(school);
    DbConnection& db = *school.main->db;
    const QString folder = QFileInfo(school.db->Path()).absolutePath();
    const QString wanted = QDir(folder).filePath(QStringLiteral("school2026.fdb"));
    AddUser(db, QStringLiteral("FIRST"));
    QCOMPARE(CopyOpenDatabase(db, wanted), wanted);
    AddUser(db, QStringLiteral("SECOND"));
    const QString second = QDir(folder).filePath(QStringLiteral("school2026_2.fdb"));
    QCOMPARE(CopyOpenDatabase(db, wanted), second);

    auto codesOf = [&](const QString& path) {
      DbConnection c;
      DbTarget t = db.Target();
      t.path = path;
      c.SetDatabaseName(t.ToString());
      c.SetUserName(school.db->User());
      c.SetPassword(school.db->Password());
      c.Connect();
      return UserCodes(c);
    };
    const QStringList first = codesOf(wanted), copied = codesOf(second);
    QVERIFY(first.contains(QStringLiteral("FIRST")));
    QVERIFY(!first.contains(QStringLiteral("SECOND")));
    QCOMPARE(copied, UserCodes(db));
  }
};

QV_REGISTER_TEST(tst_DbBackup)
#include "tst_DbBackup.moc"
