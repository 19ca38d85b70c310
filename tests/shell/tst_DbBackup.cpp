// Backing the school database up into an archive and restoring it: the names of the files, the
// round trip on the embedded engine and on a server, the refusals, and a restore that fails
// leaving the database as it was and open.
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSysInfo>
#include <cstdio>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include "framework/SysFuc.h"
#include "framework/kvOpenDb.h"
#include "platform/db/FbClient.h"
#include "framework/SharedFiles.h"
#include "platform/settings/SettingsStore.h"
#include "shell/CompDlg.h"
#include "shell/DbBackup.h"
#include "shell/UserLock.h"
#include "tests/support/KillChild.h"
#include "tests/support/Loopback.h"
#include "tests/support/School.h"
#include "tests/support/StallingRelay.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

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

// Every row of the tables a school's records live in, as text, in key order: what must survive a
// restore that fails whole.
QStringList SchoolRows(DbConnection& db) {
  QStringList rows;
  for (const char* sql : {"SELECT * FROM Users ORDER BY Code", "SELECT * FROM Class ORDER BY Code",
                          "SELECT * FROM Student ORDER BY Code", "SELECT * FROM Teacher ORDER BY Code"}) {
    QSqlQuery q = db.Execute(QString::fromLatin1(sql));
    const int columns = q.record().count();
    while (q.next()) {
      QStringList values;
      for (int i = 0; i < columns; ++i) values << q.value(i).toString();
      rows << values.join(u'|');
    }
  }
  return rows;
}

// A school holding real rows: classes, 1,200 students and 60 teachers, written in one block.
void FillSchool(DbConnection& db) {
  db.ExecuteNonQuery(QStringLiteral(
      "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE c VARCHAR(4); BEGIN "
      "WHILE (i < 24) DO BEGIN c = (1 + i / 4) || ASCII_CHAR(65 + MOD(i, 4)); "
      "INSERT INTO Class (Code, CDesc, ClassStd) VALUES (:c, 'Kelas ' || :c, 1 + :i / 4); i = i + 1; END "
      "i = 0; WHILE (i < 1200) DO BEGIN "
      "INSERT INTO Student (Code, Name, Class, SeqNo, GYear, HAddr1) VALUES ('S' || LPAD(:i, 5, '0'), "
      "'MURID NOMBOR ' || :i, (1 + MOD(:i, 24) / 4) || ASCII_CHAR(65 + MOD(MOD(:i, 24), 4)), 1 + :i / 24, 0, "
      "'JALAN ' || :i || ', TAMAN BUKIT'); i = i + 1; END "
      "i = 0; WHILE (i < 60) DO BEGIN "
      "INSERT INTO Teacher (Code, Name) VALUES ('T' || LPAD(:i, 3, '0'), 'GURU ' || :i); i = i + 1; END END"));
}

// The backup file of an archive, cut to `percent` of its length, zipped alone as `archive`.
void TruncatedArchive(const QString& from, const QString& archive, int percent) {
  QTemporaryDir work;
  const QString fbk = ExtractBackup(from, work.path());
  QFile f(fbk);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray whole = f.readAll();
  QVERIFY(whole.size() > 100000);
  MakeArchive(archive, {{QStringLiteral("PART.FBK"), whole.left(whole.size() * percent / 100)}});
}

// Connects c to another database file of the school's engine (a copy made beside it), with the
// school's own account.
void ConnectToFile(DbConnection& c, const qvtest::School& school, const QString& path) {
  DbTarget t = school.main->db->Target();
  t.path = path;
  c.SetDatabaseName(t.ToString());
  c.SetUserName(school.db->User());
  c.SetPassword(school.db->Password());
  c.Connect();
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
    // The supervisor who works is a user of the school, as in any school made whole.
    school.main->db->ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor) VALUES (?, ?, ?, 1)"),
                                     {SysMem->UserCode, SysMem->UserCode, QStringLiteral("x")});
  }
  DbConnection& db() { return *school.main->db; }
  QString Archive(const QString& name) const { return BackupFolder(dataFolder) + name; }
  // A backup of the database as it is now, in an archive of that name.
  void Backup(const QString& name) {
    TBackupNames names = NamesOfArchive(Archive(name));
    names.DatabasePath = db().Target().ToString();
    BackupToArchive(db(), school.main->Session, names);
  }
  // A backup "SCHOOL.ZIP" of the school with a user BEFORE, then a user AFTER added: answers the
  // users as they are now.
  QStringList BackupThenChange() {
    AddUser(db(), QStringLiteral("BEFORE"));
    Backup(QStringLiteral("SCHOOL.ZIP"));
    AddUser(db(), QStringLiteral("AFTER"));
    return UserCodes(db());
  }
  // Whether the school is open with the users given and no file of a restore is left.
  bool AsBefore(const QStringList& users) {
    return db().Connected() && UserCodes(db()) == users && Leftovers().isEmpty();
  }
  // Files left beside the database or in the backup folder by a restore, and its journal.
  QStringList Leftovers() const {
    QStringList found = QDir(QFileInfo(school.db->Path()).absolutePath())
                            .entryList({QStringLiteral("*restor*")}, QDir::Files);
    found += QDir(BackupFolder(dataFolder)).entryList({QStringLiteral("*.FBK")}, QDir::Files);
    if (QFileInfo::exists(RestoreJournalFile(SysMem->LockFolder))) found << RestoreJournalFile(SysMem->LockFolder);
    return found;
  }
};

// The kill test's child: restores the archive over the school of its parent and kills itself
// (SIGKILL, no clean-up of any kind) when the restore reports the step named. Its exit code says
// where a run went wrong: 3 the step never came, 4 the restore failed.
const char* const kKillChildEnv = "QUORVEL_RESTORE_KILL_CHILD";
[[noreturn]] void RunKillChild(const QStringList& args) {  // connection string, data folder, archive, step
  int status = 3;
  try {
    qvtest::School school;
    school.Open(args[0]);
    SysMem->CompanyName = QStringLiteral("SK Backup");
    SysMem->DataPath = args[1];
    SysMem->LockFolder = LockFolderFor(args[1], DbTarget::Parse(args[0]).path);
    SysMem->UserCode = QStringLiteral("MANAGER");
    SysMem->Supervisor = true;
    school.main->Session = SysMem->Session();
    const QString step = args[3];
    // A step of the restore's journal, or a line of its progress.
    RestoreStepHook() = [&step](const QString& done) {
      if (done == step) std::raise(SIGKILL);
    };
    RestoreFromArchive(*school.main, args[2], [&step](int, const QString& text) {
      if (text.startsWith(step)) std::raise(SIGKILL);
    });
  } catch (...) {
    status = 4;
  }
  ::_exit(status);
}

// The killed backup's child: backs the parent's school up (path, data folder, archive) and kills
// itself when the backup reports the text given (its zip being written).
const char* const kBackupKillEnv = "QUORVEL_BACKUP_KILL_CHILD";
[[noreturn]] void RunBackupKillChild(const QStringList& args) {  // path, data folder, archive, text
  int status = 3;
  try {
    qvtest::School school;
    school.Open(args[0]);
    SysMem->DataPath = args[1];
    SysMem->LockFolder = LockFolderFor(args[1], args[0]);
    SysMem->UserCode = QStringLiteral("MANAGER");
    SysMem->Supervisor = true;
    school.main->Session = SysMem->Session();
    TBackupNames names = NamesOfArchive(args[2]);
    names.DatabasePath = school.main->db->Target().ToString();
    const QString text = args[3];
    BackupToArchive(*school.main->db, school.main->Session, names, [&text](int, const QString& said) {
      if (said.startsWith(text)) std::raise(SIGKILL);
    });
  } catch (...) {
    status = 4;
  }
  ::_exit(status);
}

// A program at work on a file: marks it (mark folder, file), says "marked" and works until its
// input closes or it is killed.
const char* const kMarkChildEnv = "QUORVEL_WORK_MARK_CHILD";
[[noreturn]] void RunMarkChild(const QStringList& args) {
  {
    const TWorkMark mark(args[0], {args[1]});
    std::fputs("marked\n", stdout);
    std::fflush(stdout);
    char buf[64];
    while (::read(0, buf, sizeof buf) > 0) {
    }
  }
  ::_exit(0);
}

// A mark written by hand: another workstation's, or a process of this one that is gone.
void WriteMark(const QString& folder, const QString& host, qint64 pid, const QString& file) {
  QFile mark(QDir(folder).filePath(QStringLiteral("Making-%1-%2-1.mark").arg(host).arg(pid)));
  QVERIFY(mark.open(QIODevice::WriteOnly));
  mark.write(QStringLiteral("host=%1\npid=%2\nfile=%3\n").arg(host).arg(pid).arg(file).toUtf8());
}

void Touch(const QString& file, const QDateTime& when) {
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("part of a school");
  QVERIFY(f.flush());
  QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

}  // namespace

class tst_DbBackup : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kKillChildEnv)) RunKillChild(qEnvironmentVariable(kKillChildEnv).split(u'\n'));
    if (qEnvironmentVariableIsSet(kBackupKillEnv)) RunBackupKillChild(qEnvironmentVariable(kBackupKillEnv).split(u'\n'));
    if (qEnvironmentVariableIsSet(kMarkChildEnv)) RunMarkChild(qEnvironmentVariable(kMarkChildEnv).split(u'\n'));
  }
  void cleanup() { SysMem = nullptr; }

  // A backup file cut short (a copy that did not finish, a damaged medium) restores part of the
  // school: gbak says "ERROR: Backup incomplete" (and, on a server, asks for the next volume).
  // The restored database is judged by itself and refused; every row of the school survives,
  // the school stays open, nothing is left behind, and the message says what failed.
  void truncatedBackupRefused_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("percent");
    for (const char* mode : {"embedded", "server"})
      for (int percent : {20, 60}) QTest::addRow("%s, %d%%", mode, percent) << mode << percent;
  }
  void truncatedBackupRefused() {
    QFETCH(int, percent);
    QV_TEST_SCHOOL(school);
    qvtest::MessageRecorder msgs;
    OpenSchool s(school);
    QV_GUARD(FillSchool(s.db()));
    s.Backup(QStringLiteral("WHOLE.ZIP"));
    const QString archive = s.Archive(QStringLiteral("PART.ZIP"));
    TruncatedArchive(s.Archive(QStringLiteral("WHOLE.ZIP")), archive, percent);
    if (QTest::currentTestFailed()) return;
    AddUser(s.db(), QStringLiteral("AFTER"));  // a change since the backup, which must stay
    const QStringList before = SchoolRows(s.db());
    QVERIFY(before.size() > 1200);
    try {
      RestoreFromArchive(*school.main, archive);
      QFAIL("a part of a backup was restored");
    } catch (const EQuorvelError& e) {
      QVERIFY2(e.Message().startsWith(QStringLiteral("The backup could not be restored, so the school database was "
                                                     "left as it was.")),
               qPrintable(e.Message()));
      QVERIFY2(e.Message().contains(QStringLiteral("incomplete"), Qt::CaseInsensitive), qPrintable(e.Message()));
    }
    QVERIFY(s.db().Connected());
    QCOMPARE(SchoolRows(s.db()), before);
    QCOMPARE(s.Leftovers(), QStringList());
  }

  // The whole backup of the same school restores, every row read back.
  void wholeBackupWithRowsRestores_data() { qvtest::AddDbModes(); }
  void wholeBackupWithRowsRestores() {
    QV_TEST_SCHOOL(school);
    qvtest::MessageRecorder msgs;
    OpenSchool s(school);
    QV_GUARD(FillSchool(s.db()));
    const QStringList backedUp = SchoolRows(s.db());
    s.Backup(QStringLiteral("WHOLE.ZIP"));
    s.db().ExecuteNonQuery(QStringLiteral("DELETE FROM Student WHERE Class STARTING WITH '3'"));
    QStringList steps;
    QV_GUARD(RestoreFromArchive(*school.main, s.Archive(QStringLiteral("WHOLE.ZIP")),
                                [&steps](int, const QString& text) { steps << text; }));
    QVERIFY(s.db().Connected());
    QCOMPARE(SchoolRows(s.db()), backedUp);
    QCOMPARE(s.Leftovers(), QStringList());
    // The restore says how far it has got, table by table, and checks what it restored.
    QVERIFY(steps.contains(QStringLiteral("restoring data for table STUDENT")));
    QVERIFY(steps.contains(QStringLiteral("Checking STUDENT")));
  }

  // A restored database that holds fewer rows of a table than the backup program says it
  // restored is refused, naming the table, wherever the table is in the backup: the school's
  // STUDENT, and the table with rows furthest down the backup's list of tables. The row goes
  // from the restored database as it is about to be checked; the school stays as it was.
  void restoredRowsCountedAgainstTheBackup_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("table");  // "": the table with rows furthest down the list
    for (const char* mode : {"embedded", "server"}) {
      QTest::addRow("%s, STUDENT", mode) << mode << "STUDENT";
      QTest::addRow("%s, the last table with rows", mode) << mode << "";
    }
  }
  void restoredRowsCountedAgainstTheBackup() {
    QFETCH(QString, table);
    QV_TEST_SCHOOL(school);
    qvtest::MessageRecorder msgs;
    OpenSchool s(school);
    QV_GUARD(FillSchool(s.db()));
    // Rows in a table far down the list too: the user groups.
    for (const char* group : {"CLERKS", "TEACHERS"})
      s.db().ExecuteNonQuery(QStringLiteral("INSERT INTO UsrGrp (Code, Description) VALUES (?, ?)"),
                             {QLatin1String(group), QLatin1String(group)});
    s.Backup(QStringLiteral("WHOLE.ZIP"));
    const QStringList before = SchoolRows(s.db());
    static const QRegularExpression kRestored(QStringLiteral("^(\\d+) records restored$"));
    QStringList tables;  // in the backup's order
    QString current, cut;
    QMap<QString, qint64> rows;
    const auto progress = [&](int, const QString& text) {
      if (text.startsWith(QStringLiteral("restoring table "))) tables << text.mid(16).trimmed();
      if (text.startsWith(QStringLiteral("restoring data for table "))) current = text.mid(25).trimmed();
      if (const QRegularExpressionMatch m = kRestored.match(text); m.hasMatch()) rows[current] = m.captured(1).toLongLong();
      if (text != u"Checking the restored database") return;
      cut = table;
      for (const QString& t : tables)
        if (table.isEmpty() && rows.value(t) > 0) cut = t;
      const QString scratch = QSettings(RestoreJournalFile(SysMem->LockFolder), QSettings::IniFormat).value("Scratch").toString();
      DbConnection c;
      c.SetDatabaseName(scratch);
      c.SetUserName(school.db->User());
      c.SetPassword(school.db->Password());
      c.Connect();
      c.ExecuteNonQuery(QStringLiteral("DELETE FROM \"%1\" ROWS 1").arg(cut));
      c.Disconnect();
    };
    try {
      RestoreFromArchive(*school.main, s.Archive(QStringLiteral("WHOLE.ZIP")), progress);
      QFAIL("a restored database short of rows took the school's place");
    } catch (const EQuorvelError& e) {
      const qint64 restored = rows.value(cut);
      QVERIFY2(restored > 0, qPrintable(cut));
      QVERIFY2(e.Message().startsWith(QStringLiteral("The backup could not be restored, so the school database was "
                                                     "left as it was.")),
               qPrintable(e.Message()));
      QVERIFY2(e.Message().contains(QStringLiteral("The table %1 holds %2 rows in the restored database, but the backup "
                                                   "restored %3.")
                                        .arg(cut)
                                        .arg(restored - 1)
                                        .arg(restored)),
               qPrintable(e.Message()));
    }
    if (table.isEmpty()) QVERIFY2(tables.indexOf(cut) > tables.indexOf(QStringLiteral("STUDENT")), qPrintable(cut));
    QVERIFY(s.db().Connected());
    QCOMPARE(SchoolRows(s.db()), before);
    QCOMPARE(s.Leftovers(), QStringList());
  }

  // The archive and the files of a restore hold the whole school, password hashes included: they
  // are for the school's group alone (0660 at most), never for others.
  void backupFilesForTheGroupOnly_data() { qvtest::AddDbModes(); }
  void backupFilesForTheGroupOnly() {
    QV_TEST_SCHOOL(school);
    OpenSchool s(school);
    const mode_t saved = ::umask(022);  // the usual: files readable by everyone
    s.Backup(QStringLiteral("SCHOOL.ZIP"));
    QTemporaryDir work;
    const QString extracted = ExtractBackup(s.Archive(QStringLiteral("SCHOOL.ZIP")), work.path());
    ::umask(saved);
    const QFileDevice::Permissions others = QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
                                            QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(s.Archive(QStringLiteral("SCHOOL.ZIP"))).permissions() & others, QFileDevice::Permissions());
    QCOMPARE(QFileInfo(extracted).permissions() & others, QFileDevice::Permissions());
    QCOMPARE(QFileInfo(s.Archive(QStringLiteral("SCHOOL.ZIP"))).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup),
             QFileDevice::ReadGroup | QFileDevice::WriteGroup);
  }

  // A restore killed at each of its steps: afterwards the school is as it was before the restore
  // or, once the restored database had been proven and had taken its place, as restored, never
  // between, and the next open says which of the two it is; the backup program ended with the
  // program that ran it; the next open removes every file the restore made. The steps are the
  // lines of its progress and every stage its journal records, with the moves of the files
  // between them.
  void killedRestore_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("restored");
    QTest::newRow("restoring the rows") << "embedded" << "restoring data for table" << false;
    QTest::newRow("validating") << "embedded" << "Validating" << false;
    QTest::newRow("replacing") << "embedded" << "Replacing the school database" << false;
    QTest::newRow("opening the restored database") << "embedded" << "Opening the restored database" << true;
    for (const char* stage : {"extracting", "restoring", "checking", "replacing"})
      QTest::addRow("journal: %s", stage) << "embedded" << QStringLiteral("Stage=") + QLatin1String(stage) << false;
    QTest::newRow("journal: kept aside") << "embedded" << "kept aside" << false;
    QTest::newRow("journal: replaced") << "embedded" << "replaced" << true;
    QTest::newRow("journal: reopening") << "embedded" << "Stage=reopening" << true;
    QTest::newRow("journal: restored") << "embedded" << "Stage=restored" << true;
    QTest::newRow("journal: previous removed") << "embedded" << "previous removed" << true;
    QTest::newRow("server, restoring the rows") << "server" << "restoring data for table" << false;
    QTest::newRow("server, safety backup") << "server" << "Backing up the school database" << false;
    for (const char* stage : {"checking", "safety backup", "replacing", "reopening"})
      QTest::addRow("server, journal: %s", stage) << "server" << QStringLiteral("Stage=") + QLatin1String(stage) << false;
    QTest::newRow("server, journal: restored") << "server" << "Stage=restored" << true;
    QTest::newRow("server, journal: previous removed") << "server" << "previous removed" << true;
  }
  void killedRestore() {
    QFETCH(QString, step);
    QFETCH(bool, restored);
    QV_TEST_SCHOOL(school);
    OpenSchool s(school);
    AddUser(s.db(), QStringLiteral("BACKEDUP"));
    const QStringList restoredRows = SchoolRows(s.db());
    s.Backup(QStringLiteral("SCHOOL.ZIP"));
    AddUser(s.db(), QStringLiteral("LATER"));
    const QStringList before = SchoolRows(s.db());
    s.db().Disconnect();  // the embedded engine opens the file for one process at a time

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kKillChildEnv), QStringList{school.db->ConnectionString(), s.dataFolder,
                                                               s.Archive(QStringLiteral("SCHOOL.ZIP")), step}
                                                       .join(u'\n'));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-only"), QStringLiteral("tst_DbBackup"), QStringLiteral("killedRestore")});
    QVERIFY(child.waitForFinished(600000));
    QVERIFY2(child.exitStatus() == QProcess::CrashExit,
             qPrintable(QStringLiteral("child exit %1: %2").arg(child.exitCode()).arg(QString::fromLocal8Bit(child.readAll()))));

    // The backup program (working on the backup extracted beside the archive) ended with it.
    QTRY_COMPARE_WITH_TIMEOUT(qvtest::ProcessesNaming(BackupFolder(s.dataFolder)), QStringList(), 20000);
    // The next start: the interrupted restore is finished off and reported.
    const QString told = RecoverInterruptedRestore(SysMem->LockFolder, school.db->User(), school.db->Password());
    QVERIFY2(told.contains(QStringLiteral("did not finish")), qPrintable(told));
    s.db().Connect();
    QCOMPARE(SchoolRows(s.db()), restored ? restoredRows : before);
    QVERIFY2(told.contains(restored ? QStringLiteral("the school is as restored") : QStringLiteral("as it was before the restore")),
             qPrintable(told));
    QCOMPARE(s.Leftovers(), QStringList());
    QCOMPARE(RecoverInterruptedRestore(SysMem->LockFolder, school.db->User(), school.db->Password()), QString());
  }

  // A backup killed while it zips leaves the whole school as its backup file and the zip's working
  // copy in Backup/: the next open of the school removes both and says so, naming them. A
  // finished backup of the same folder stays.
  void killedBackupRemovedAtNextOpen() {
    qvtest::School school;
    if (!school.Create(QStringLiteral("school.fdb"))) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    OpenSchool s(school);
    FillSchool(s.db());
    s.Backup(QStringLiteral("KEPT.ZIP"));
    s.db().Disconnect();  // the embedded engine opens the file for one process at a time
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kBackupKillEnv),
               QStringList{school.db->Path(), s.dataFolder, s.Archive(QStringLiteral("SCHOOL.ZIP")), QStringLiteral("Compressing")}
                   .join(u'\n'));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-only"), QStringLiteral("tst_DbBackup")});
    QVERIFY(child.waitForFinished(600000));
    QVERIFY2(child.exitStatus() == QProcess::CrashExit,
             qPrintable(QStringLiteral("child exit %1: %2").arg(child.exitCode()).arg(QString::fromLocal8Bit(child.readAll()))));
    const QDir backups(BackupFolder(s.dataFolder));
    const QStringList left = backups.entryList({QStringLiteral("SCHOOL.*")}, QDir::Files);
    QVERIFY2(left.contains(QStringLiteral("SCHOOL.FBK")) && left.size() == 2, qPrintable(left.join(u' ')));

    // The next start of the program opens the school.
    {
      qv::settings::IniFile ini;
      ini.WriteString(QStringLiteral("Company List"), SysMem->CompanyName, s.dataFolder + u';' + school.db->Path());
    }
    TCompDlg dlg;
    dlg.OpenDatabase = [](const QString&, const QString&) { return true; };
    qvtest::MessageRecorder msgs;
    QVERIFY(dlg.DoOpen());
    QCOMPARE(msgs.Texts.size(), 1);
    QVERIFY2(msgs.Texts[0].startsWith(QStringLiteral("Work that did not finish")), qPrintable(msgs.Texts[0]));
    for (const QString& name : left) QVERIFY2(msgs.Texts[0].contains(backups.filePath(name)), qPrintable(msgs.Texts[0]));
    QCOMPARE(backups.entryList(QDir::Files), QStringList({QStringLiteral("KEPT.ZIP")}));
    QCOMPARE(QDir(SysMem->LockFolder).entryList({QStringLiteral("*.mark")}, QDir::Files), QStringList());
  }

  // Only the files of work that no longer runs are removed: a program at work (its mark held) keeps
  // its file, also when it runs on another workstation and its file changed lately; a killed one's
  // file goes, and so does that of another workstation's work long quiet.
  void leftoversOfRunningWorkStay_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a program at work") << "running" << false;
    QTest::newRow("a killed program") << "killed" << true;
    QTest::newRow("a program of this workstation that is gone") << "gone" << true;
    QTest::newRow("another workstation, written lately") << "other, lately" << false;
    QTest::newRow("another workstation, quiet for long") << "other, quiet" << true;
  }
  void leftoversOfRunningWorkStay() {
    QFETCH(QString, who);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString marks = dir.filePath(QStringLiteral("UserLock/sk-0"));
    QVERIFY(MakeSharedFolder(marks));
    const QString file = dir.filePath(QStringLiteral("school2026.fdb.copying"));
    Touch(file, QDateTime::currentDateTime());
    QProcess child;
    if (who == u"running" || who == u"killed") {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QString::fromLatin1(kMarkChildEnv), marks + u'\n' + file);
      child.setProcessEnvironment(env);
      child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-only"), QStringLiteral("tst_DbBackup")});
      QVERIFY(child.waitForStarted(10000));
      QByteArray said;
      while (!said.startsWith("marked") && child.waitForReadyRead(20000))
        while (child.canReadLine() && !said.startsWith("marked")) said = child.readLine();
      QCOMPARE(said, QByteArray("marked\n"));
      if (who == u"killed") {
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
      }
    } else if (who == u"gone") {
      QProcess done;
      done.start(QStringLiteral("true"), {});
      QVERIFY(done.waitForFinished(10000));
      WriteMark(marks, QSysInfo::machineHostName(), done.processId(), file);
    } else {
      WriteMark(marks, QStringLiteral("office-pc-2"), 4242, file);
      if (who == u"other, quiet") Touch(file, QDateTime::currentDateTime().addSecs(-20 * 60));
    }
    const QStringList gone = RemoveLeftovers(marks);
    QCOMPARE(gone, removed ? QStringList{file} : QStringList());
    QCOMPARE(QFileInfo::exists(file), !removed);
    QCOMPARE(QDir(marks).entryList(QDir::Files).isEmpty(), removed);
    if (child.state() != QProcess::NotRunning) {
      child.closeWriteChannel();
      QVERIFY(child.waitForFinished(10000));
    }
  }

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

  // The program of a connection left on the server, as the server names it: a workstation whose
  // program was upgraded while it ran is still this program (its connections can be ended).
  void programOfAConnection_data() {
    QTest::addColumn<QString>("remoteProcess");
    QTest::addColumn<QString>("program");
    QTest::newRow("path") << "/usr/bin/quorvel" << "quorvel";
    QTest::newRow("replaced while it ran") << "/usr/bin/quorvel (deleted)" << "quorvel";
    QTest::newRow("a windows path") << "C:\\Tools\\isql.exe" << "isql.exe";
    QTest::newRow("another tool") << "/usr/bin/isql-fb" << "isql-fb";
    QTest::newRow("no path") << "gbak" << "gbak";
    QTest::newRow("none") << "" << "";
  }
  void programOfAConnection() {
    QFETCH(QString, remoteProcess);
    QTEST(ProgramName(remoteProcess), "program");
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
      // Another user is named as logged in; a connection with nobody logged in is said as it is.
      QVERIFY2(e.Message().startsWith(who == u"attachment"
                                          ? QStringLiteral("No other user is logged in, but the database has other "
                                                           "connections on the server !")
                                          : QStringLiteral("More than one users is connected to the database !")),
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

  // An archive whose backup restores whole but holds no school of this program (another program's
  // database, a school without a user, a database without this program's structure stamp) is
  // refused before the school is replaced: its pupils, its users and its stamp stay, the school
  // stays open, and nothing of the restore is left behind.
  void restoreRefusesWhatIsNoSchool_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    for (const char* mode : {"embedded", "server"}) {
      QTest::addRow("%s, an inventory database", mode)
          << mode << "inventory" << "The archive holds no school of this program: the database in it has no table COMPANY";
      QTest::addRow("%s, a school without a user", mode) << mode << "no user" << "The school in the archive has no user";
      QTest::addRow("%s, no structure stamp", mode)
          << mode << "no stamp" << "The archive holds no school of this program: the database in it does not carry";
    }
  }
  void restoreRefusesWhatIsNoSchool() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QV_TEST_SCHOOL(school);
    qvtest::MessageRecorder msgs;  // what an open of the restored database would ask
    OpenSchool s(school);
    s.db().ExecuteNonQuery(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 240) DO BEGIN "
        "INSERT INTO Student (Code, Name, SeqNo, GYear) VALUES ('P' || LPAD(:i, 4, '0'), 'MURID ' || :i, :i + 1, 0); "
        "i = i + 1; END END"));
    const QString archive = s.Archive(QStringLiteral("OTHER.ZIP"));
    const QString version = ProgramFileVersion();
    if (kind == u"inventory") {
      // Another program's database: two tables of parts, backed up by the engine's own backup.
      QTemporaryDir work;
      const QString parts = work.filePath(QStringLiteral("inventory.fdb"));
      FbClient::CreateDatabase(parts, school.db->User(), school.db->Password());
      {
        DbConnection c;
        c.SetDatabaseName(parts);
        c.SetUserName(school.db->User());
        c.SetPassword(school.db->Password());
        c.Connect();
        c.ExecuteNonQuery(QStringLiteral("CREATE TABLE PARTS (PARTNO VARCHAR(10) NOT NULL PRIMARY KEY, DESCR VARCHAR(40))"));
        c.ExecuteNonQuery(QStringLiteral("CREATE TABLE STOCK (PARTNO VARCHAR(10), QTY INTEGER)"));
        for (int i = 0; i < 20; ++i) {
          c.ExecuteNonQuery(QStringLiteral("INSERT INTO PARTS VALUES (?, ?)"),
                            {QStringLiteral("P%1").arg(i), QStringLiteral("BOLT %1").arg(i)});
          c.ExecuteNonQuery(QStringLiteral("INSERT INTO STOCK VALUES (?, ?)"), {QStringLiteral("P%1").arg(i), i * 3});
        }
        c.Disconnect();
      }
      const QString fbk = work.filePath(QStringLiteral("INVENTORY.FBK"));
      FbClient::Backup({}, school.db->User(), school.db->Password(), parts, fbk);
      QFile f(fbk);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QDir().mkpath(BackupFolder(s.dataFolder));
      MakeArchive(archive, {{QStringLiteral("INVENTORY.FBK"), f.readAll()}});
    } else if (kind == u"no user") {
      s.db().ExecuteNonQuery(QStringLiteral("DELETE FROM Users"));
      s.Backup(QStringLiteral("OTHER.ZIP"));
    } else {
      s.db().ExecuteNonQuery(QStringLiteral("COMMENT ON DATABASE IS NULL"));
      s.Backup(QStringLiteral("OTHER.ZIP"));
      StampDatabaseStructure(s.db(), version);
    }
    AddUser(s.db(), QStringLiteral("STAYS"));
    const QStringList users = UserCodes(s.db());
    QVERIFY(!users.isEmpty());
    try {
      RestoreFromArchive(*school.main, archive);
      QFAIL("restored");
    } catch (const EQuorvelError& e) {
      QVERIFY2(e.Message().startsWith(QStringLiteral("The backup could not be restored, so the school database was "
                                                     "left as it was.\n\n") +
                                      message),
               qPrintable(e.Message()));
    }
    QVERIFY(s.db().Connected());
    QCOMPARE(s.db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Student")).toInt(), 240);
    QCOMPARE(UserCodes(s.db()), users);
    QCOMPARE(ReadStructureStamp(s.db()).Version, version);
    QCOMPARE(s.Leftovers(), QStringList());
  }

  // A restore onto a disk with too little room for the restored database says that the disk is
  // full, in words, and leaves the school as it was and open, with nothing of the restore left on
  // that disk. The school's database lies on a small file system of the test's own, filled up to
  // a little room beside it (mounting one needs root: skipped otherwise). The room it asks for is
  // the room it needs: with that freed, the restore goes through.
  void restoreOntoAFullDisk_data() {
    QTest::addColumn<QString>("room");
    QTest::newRow("half the backup's size free") << "half";
    QTest::newRow("the backup's size and a little more free") << "backup";
  }
  void restoreOntoAFullDisk() {
    QFETCH(QString, room);
    if (::geteuid() != 0) QSKIP("A small file system of the test's own needs root to mount it.");
    qvtest::School school;
    if (!school.Create(qvtest::FbTestDb::Mode::Embedded)) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MessageRecorder msgs;
    OpenSchool s(school);
    QV_GUARD(FillSchool(s.db()));
    s.Backup(QStringLiteral("FULL.ZIP"));
    QTemporaryDir disk;
    const qint64 size = QFileInfo(school.db->Path()).size();
    const QByteArray options = "size=" + QByteArray::number((size + 64 * 1024 * 1024) / 1024) + "k";
    const int mounted = ::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", 0, options.constData());
    if (mounted != 0) QSKIP(qPrintable(QStringLiteral("tmpfs could not be mounted: %1").arg(strerror(errno))));
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(disk.path()).constData(), MNT_DETACH); });
    const QString path = disk.filePath(QStringLiteral("school.fdb"));
    s.db().Disconnect();
    QVERIFY(QFile::copy(school.db->Path(), path));
    DbTarget target = s.db().Target();
    target.path = path;
    s.db().SetDatabaseName(target.ToString());
    s.db().Connect();
    SysMem->LockFolder = LockFolderFor(s.dataFolder, path);
    QDir().mkpath(SysMem->LockFolder);
    qint64 backupSize = 0;
    {
      QTemporaryDir work;
      backupSize = QFileInfo(ExtractBackup(s.Archive(QStringLiteral("FULL.ZIP")), work.path())).size();
    }
    QVERIFY(backupSize > 0);
    {
      QFile filler(disk.filePath(QStringLiteral("filler")));
      QVERIFY(filler.open(QIODevice::WriteOnly));
      struct statvfs fs {};
      QCOMPARE(::statvfs(QFile::encodeName(disk.path()).constData(), &fs), 0);
      const qint64 leave = room == u"half" ? backupSize / 2 : backupSize + 256 * 1024;
      const qint64 fill = qint64(fs.f_bavail) * qint64(fs.f_frsize) - leave;
      const QByteArray block(1024 * 1024, 'f');
      for (qint64 done = 0; done < fill; done += block.size())
        QVERIFY(filler.write(block.constData(), std::min<qint64>(block.size(), fill - done)) > 0);
    }
    const QStringList restoredRows = SchoolRows(s.db());
    AddUser(s.db(), QStringLiteral("STAYS"));
    const QStringList before = SchoolRows(s.db());
    qint64 asked = 0;
    try {
      RestoreFromArchive(*school.main, s.Archive(QStringLiteral("FULL.ZIP")));
      QFAIL("restored onto a full disk");
    } catch (const EQuorvelError& e) {
      QVERIFY2(e.Message().startsWith(QStringLiteral("The backup could not be restored, so the school database was "
                                                     "left as it was.")),
               qPrintable(e.Message()));
      QVERIFY2(e.Message().contains(QStringLiteral("The disk of the school database is full")), qPrintable(e.Message()));
      // Told before the engine runs, with the room free, when the disk lacks the room the
      // restored database takes (not only the backup's own size).
      QVERIFY2(e.Message().contains(QStringLiteral("MB are free")), qPrintable(e.Message()));
      static const QRegularExpression needs(QStringLiteral("needs about (\\d+) MB"));
      const auto m = needs.match(e.Message());
      QVERIFY2(m.hasMatch(), qPrintable(e.Message()));
      asked = m.captured(1).toLongLong() * 1024 * 1024;
    }
    QVERIFY(s.db().Connected());
    QCOMPARE(SchoolRows(s.db()), before);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("filler"), QStringLiteral("school.fdb")}));
    QCOMPARE(s.Leftovers(), QStringList());
    // The clerk frees the room asked for, and no more: the restore goes through.
    {
      struct statvfs fs {};
      QCOMPARE(::statvfs(QFile::encodeName(disk.path()).constData(), &fs), 0);
      const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
      QFile filler(disk.filePath(QStringLiteral("filler")));
      QVERIFY(asked > free);
      QVERIFY(filler.resize(filler.size() - (asked - free)));
    }
    RestoreFromArchive(*school.main, s.Archive(QStringLiteral("FULL.ZIP")));
    QVERIFY(s.db().Connected());
    QCOMPARE(SchoolRows(s.db()), restoredRows);
    QCOMPARE(s.Leftovers(), QStringList());
    s.db().Disconnect();
  }

  // A server that stops answering while a restore works: the restore stops once it has heard
  // nothing for the silence limit and says so, in whichever step the server went quiet, asking
  // nothing more of that server; what it made is undone at the next open of the school, once the
  // server answers again, and the school is as it was. The server stalls for real (a relay that
  // stops passing anything on), or its backup program does (one on the search path that writes
  // one line and then nothing, once, for the call of the step).
  void stalledServerStopsTheRestore_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("step");  // the backup program's option of that step's call
    for (const char* how : {"server", "backup program"}) {
      QTest::addRow("%s, restoring", how) << "server" << how << "-c";
      QTest::addRow("%s, safety backup", how) << "server" << how << "-b";
      QTest::addRow("%s, replacing", how) << "server" << how << "-rep";
    }
  }
  void stalledServerStopsTheRestore() {
    QFETCH(QString, how);
    QFETCH(QString, step);
    QV_TEST_SCHOOL(school);
    OpenSchool s(school);
    QV_GUARD(FillSchool(s.db()));
    const QStringList now = s.BackupThenChange();
    qvtest::TStallingRelay relay(s.db().Target().port);
    QVERIFY(relay.Port() > 0);
    QTemporaryDir bin;
    const QString mark = bin.filePath(QStringLiteral("stalled"));
    const QByteArray path = qgetenv("PATH");
    std::function<void(int, const QString&)> progress;
    bool safety = false;  // the safety backup has begun
    if (how == u"server") {
      // The school reached through the relay, as the program has it open.
      DbTarget through = s.db().Target();
      through.port = relay.Port();
      s.db().Disconnect();
      s.db().SetDatabaseName(through.ToString());
      s.db().Connect();
      progress = [&](int, const QString& text) {
        if (text.startsWith(QStringLiteral("Backing up the school database"))) {
          safety = true;
          if (step == u"-b") relay.Stall(true);
        }
        if (text.startsWith(QStringLiteral("restoring ")) && (step == u"-c" || safety)) relay.Stall(true);
      };
    } else {
      QFile fake(bin.filePath(QStringLiteral("gbak")));
      QVERIFY(fake.open(QIODevice::WriteOnly));
      fake.write(QStringLiteral("#!/bin/sh\n"
                                "for a in \"$@\"; do\n"
                                "  if [ \"$a\" = \"%1\" ] && [ ! -e \"%2\" ]; then\n"
                                "    : > \"%2\"; echo \"gbak:opened\" > \"$2\"; exec sleep 600\n"
                                "  fi\n"
                                "done\n"
                                "exec \"%3\" \"$@\"\n")
                     .arg(step, mark, GbakProgram())
                     .toUtf8());
      fake.close();
      fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    }
    // Long enough for the real backup program's quiet moments on a busy machine.
    SetBackupSilenceLimit(20000);
    QString message;
    try {
      RestoreFromArchive(*school.main, s.Archive(QStringLiteral("SCHOOL.ZIP")), progress);
    } catch (const EQuorvelError& e) {
      message = e.Message();
    }
    SetBackupSilenceLimit(0);
    qputenv("PATH", path);
    relay.Stall(false);
    if (how != u"server") QVERIFY(QFileInfo::exists(mark));
    QVERIFY2(message.contains(QStringLiteral("The database server has sent nothing for 20 seconds")), qPrintable(message));
    if (step == u"-rep")
      QVERIFY2(message.contains(QStringLiteral("will be put back as it was before the restore when the school is opened next")),
               qPrintable(message));
    else
      QVERIFY2(message.startsWith(QStringLiteral("The backup could not be restored, so the school database was left as it was.")),
               qPrintable(message));

    // The server answers again (the backup program's stalled connection closed); the next open.
    const int open = s.db().Connected() ? 1 : 0;
    QTRY_VERIFY_WITH_TIMEOUT(relay.Connections() <= open, 20000);
    const QString told = RecoverInterruptedRestore(SysMem->LockFolder, school.db->User(), school.db->Password());
    QVERIFY2(told.contains(QStringLiteral("did not finish (the database server stopped answering)")), qPrintable(told));
    if (!s.db().Connected()) s.db().Connect();
    QVERIFY2(s.AsBefore(now), qPrintable(s.Leftovers().join(u' ')));
    s.db().Disconnect();
  }

  // Cancel stops a restore in every step: the restore of the backup, the check of what it
  // restored, the safety backup of the school and the restore over the school's database (which
  // puts the school back from its safety backup). The school is open as it was.
  void cancelInEveryStep_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("step");  // the progress text that begins the step
    QTest::newRow("embedded, checking") << "embedded" << "Checking the restored database";
    QTest::newRow("server, restoring") << "server" << "Restoring ";
    QTest::newRow("server, checking") << "server" << "Checking the restored database";
    QTest::newRow("server, safety backup") << "server" << "Backing up the school database before the restore";
    QTest::newRow("server, replacing") << "server" << "replacing";
  }
  void cancelInEveryStep() {
    QFETCH(QString, step);
    QV_TEST_SCHOOL(school);
    OpenSchool s(school);
    const QStringList now = s.BackupThenChange();
    bool reached = false, safety = false;
    const auto progress = [&](int, const QString& text) {
      if (step == u"replacing") {
        // The first report after the safety backup's is the restore over the school's database.
        if (safety && !text.startsWith(QStringLiteral("Backing up"))) reached = true;
        if (text.startsWith(QStringLiteral("Backing up the school database"))) safety = true;
      } else if (text.startsWith(step)) {
        reached = true;
      }
    };
    QString message;
    try {
      RestoreFromArchive(*school.main, s.Archive(QStringLiteral("SCHOOL.ZIP")), progress, [&] { return reached; });
      QFAIL("restored although cancelled");
    } catch (const EQuorvelError& e) {
      message = e.Message();
    }
    QVERIFY2(reached, qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("cancelled")), qPrintable(message));
    QVERIFY(s.AsBefore(now));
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
      ConnectToFile(c, school, path);
      return UserCodes(c);
    };
    const QStringList first = codesOf(wanted), copied = codesOf(second);
    QVERIFY(first.contains(QStringLiteral("FIRST")));
    QVERIFY(!first.contains(QStringLiteral("SECOND")));
    QCOMPARE(copied, UserCodes(db));
  }

  // A school holds the query tool's views, which the backup program names among its tables: the
  // copy is made, the view in it (the year end's archive copy of every opened school).
  void copyWithAView_data() { qvtest::AddDbModes(); }
  void copyWithAView() {
    QV_TEST_SCHOOL(school);
    DbConnection& db = *school.main->db;
    AddUser(db, QStringLiteral("VIEWED"));
    db.ExecuteNonQuery(QStringLiteral("CREATE VIEW QV_TESTUSERS (Code) AS SELECT Code FROM Users"));
    const QString wanted = QDir(QFileInfo(school.db->Path()).absolutePath()).filePath(QStringLiteral("viewed2026.fdb"));
    QString made;
    try {
      made = CopyOpenDatabase(db, wanted);
    } catch (const EQuorvelError& e) {
      QFAIL(qPrintable(e.Message()));
    }
    QCOMPARE(made, wanted);
    DbConnection c;
    ConnectToFile(c, school, made);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_TESTUSERS WHERE Code = 'VIEWED'")).toInt(), 1);
  }
};

QV_REGISTER_TEST(tst_DbBackup)
#include "tst_DbBackup.moc"
