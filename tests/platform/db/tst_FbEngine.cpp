// The database engine never holds the program for ever: an open that gets no answer is given up
// with a message that says what to do, a process killed while it held the embedded engine leaves
// nothing that holds the next one, and the end of a process is bounded even when the engine's
// own shutdown never returns.
//
// The processes killed or ended here are this test program run again as a child (it branches off
// in initTestCase), with an engine lock folder of the case's own, so nothing they leave can hold
// another program's engine.
#include <arpa/inet.h>
#include <ibase.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <thread>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
#include "platform/db/FbEngine.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/Loopback.h"
#include "tests/support/TestRegistry.h"

namespace {

constexpr auto kChildEnv = "QUORVEL_FBENGINE_CHILD";
constexpr long long kAlreadyOpened = 335545107;  // isc_already_opened: the file is another engine's
constexpr int kRows = 200;
// The transactions of a working day.
constexpr int kDay = 300;

// Kills this process `ms` milliseconds from now, whatever it is doing then.
void KillIn(int ms) {
  std::thread([ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::raise(SIGKILL);
  }).detach();
}

// What the child does (args: what, database, detail); it never returns.
[[noreturn]] void RunChild(const QStringList& args) {
  const QString what = args.value(0), path = args.value(1), detail = args.value(2);
  int status = 0;
  try {
    DbConnection db;
    db.SetDatabaseName(path);
    if (what == u"kill") {
      if (detail == u"open") {
        // Killed in the middle of one of many opens.
        KillIn(150);
        for (;;) {
          db.Connect();
          db.Disconnect();
        }
      }
      db.Connect();
      if (detail == u"transaction") {
        db.StartTransaction();
        db.ExecuteNonQuery(QStringLiteral("UPDATE T SET NAME = 'changed'"));
        db.ExecuteNonQuery(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, 'new')"), {kRows + 1});
        std::raise(SIGKILL);
      }
      if (detail == u"long query") {
        KillIn(500);
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM T A, T B, T C, T D"));
      }
      status = 3;  // not killed
    } else if (what == u"open") {
      // A new process opens the school within the open's time limit and reads it.
      db.Connect();
      std::printf("rows %d changed %d\n", db.Scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(),
                  db.Scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = 'changed'")).toInt());
      db.Disconnect();
    } else if (what == u"open file") {
      // An open of a file that the engine cannot open: what it answers, within a short limit.
      FbEngine::SetOpenTimeout(5);
      try {
        db.Connect();
        std::printf("opened\n");
      } catch (const EDatabaseError& e) {
        std::printf("code %lld in use %d\nmessage %s\n", e.GdsCode(), int(e.HasCode(kAlreadyOpened)),
                    qPrintable(e.Message()));
      }
    } else if (what == u"locks") {
      // The program's start: the engine's lock folder chosen, then the school opened and read.
      const FbEngine::TLockFolder locks = FbEngine::UseProgramLockFolder();
      std::printf("folder %s\nproblem %s\n", qPrintable(locks.path), qPrintable(QString(locks.problem).replace(u'\n', u' ')));
      std::fflush(stdout);
      db.Connect();
      std::printf("rows %d\n", db.Scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt());
      db.Disconnect();
    } else if (what == u"end") {
      // A long working day on the real engine, then the end the program makes.
      db.Connect();
      for (int i = 0; i < kDay; ++i) {
        TransactionGuard guard(db);
        db.ExecuteNonQuery(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)"), {kRows + 1 + i, QStringLiteral("day")});
        db.ExecuteNonQuery(QStringLiteral("UPDATE T SET NAME = NAME WHERE ID = ?"), {i % kRows});
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = ?"), {QStringLiteral("day")});
        guard.Commit();
      }
      if (detail == u"shutdown never returns") {
        // What an engine lock that is never freed does to the engine's shutdown.
        ISC_STATUS_ARRAY st{};
        fb_shutdown_callback(
            st, [](int, int, void*) -> int {
              for (;;) ::pause();
            },
            fb_shut_preproviders, nullptr);
      }
      if (detail != u"connection left open") db.Disconnect();
      std::fflush(stdout);
      FbEngine::EndProcess(7);
    }
  } catch (const EQuorvelError& e) {
    std::printf("error: %s\n", qPrintable(e.Message()));
    status = 4;
  }
  std::fflush(stdout);
  ::_exit(status);
}

// A server on loopback that takes connections and never answers (the kernel accepts them for the
// listening socket); closed with the object.
class SilentServer {
 public:
  SilentServer() { fd_ = qvtest::ListenOnLoopback(port_); }
  ~SilentServer() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int Port() const { return port_; }
  // Whether a connection came (waiting in the listening socket's queue).
  bool Reached() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

struct ChildRun {
  bool ended = false;
  QProcess::ExitStatus exitStatus = QProcess::NormalExit;
  int exitCode = -1;
  QString output;
};

// A system user of the workstation who runs the program: a uid and the group of the program's
// users (the test runs as root and gives the child these).
constexpr uid_t kClerk = 61011;
constexpr gid_t kProgramUsers = 61010;

// Runs the child with the engine lock folder given and waits for it at most `ms`; as the user
// kClerk of the group kProgramUsers when asked, with the program's lock folder (QUORVEL_ENGINE_LOCK)
// when one is given.
ChildRun RunChildProcess(const QStringList& args, const QString& lockFolder, int ms, bool asClerk = false,
                         const QString& programLockFolder = {}, const QString& engineRoot = {},
                         const QString& tempFolder = {}) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!tempFolder.isEmpty()) env.insert(QStringLiteral("TMPDIR"), tempFolder);
  if (!engineRoot.isEmpty()) env.insert(QStringLiteral("FIREBIRD"), engineRoot);
  env.insert(QString::fromLatin1(kChildEnv), args.join(u'\n'));
  env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder);
  if (!programLockFolder.isEmpty()) env.insert(QStringLiteral("QUORVEL_ENGINE_LOCK"), programLockFolder);
  if (asClerk) {
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    env.remove(QStringLiteral("QUORVEL_CONFIG_DIR"));
    child.setChildProcessModifier([] {
      const gid_t groups[] = {kProgramUsers};
      if (::setgroups(1, groups) != 0 || ::setgid(kProgramUsers) != 0 || ::setuid(kClerk) != 0) ::_exit(9);
    });
  }
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-only"), QStringLiteral("tst_FbEngine")});
  ChildRun run;
  run.ended = child.waitForFinished(ms);
  if (!run.ended) {
    child.kill();
    child.waitForFinished(-1);
  }
  run.exitStatus = child.exitStatus();
  run.exitCode = child.exitCode();
  run.output = QString::fromLocal8Bit(child.readAll());
  return run;
}

// A root folder for the client library and the engine of a child (FIREBIRD): the installed one's
// files, with a configuration whose server port on this computer is `port`. Empty when there is no
// installed root to copy.
QString EngineRootWithServerPort(const QTemporaryDir& dir, int port) {
  const QDir installed(QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"));
  const QString conf = installed.filePath(QStringLiteral("firebird.conf"));
  if (!QFileInfo::exists(conf)) return {};
  const QString root = dir.filePath(QStringLiteral("engine-root"));
  QDir().mkpath(root);
  for (const QFileInfo& f : installed.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
    if (f.fileName() != u"firebird.conf") QFile::link(f.canonicalFilePath(), QDir(root).filePath(f.fileName()));
  QFile in(conf), out(QDir(root).filePath(QStringLiteral("firebird.conf")));
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return {};
  out.write(in.readAll() + QStringLiteral("\nRemoteServicePort = %1\n").arg(port).toUtf8());
  return root;
}

// An embedded database with the table T of kRows rows, closed again.
std::unique_ptr<qvtest::FbTestDb> MakeDatabase() {
  auto db = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("engine.fdb"));
  if (!db) return db;
  auto c = db->Connect();
  c->ExecuteNonQuery(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"));
  TransactionGuard guard(*c);
  for (int i = 0; i < kRows; ++i)
    c->ExecuteNonQuery(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)"), {i, QStringLiteral("row %1").arg(i)});
  guard.Commit();
  return db;
}

}  // namespace

class tst_FbEngine : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kChildEnv)) RunChild(qEnvironmentVariable(kChildEnv).split(u'\n'));
  }

  // A server that takes the connection and never answers (a server that hangs): the open gives up
  // after its time limit and says what to check, where it waited without end before.
  void openGivesUpOnASilentServer_data() {
    QTest::addColumn<bool>("connection");
    QTest::newRow("the school's connection") << true;
    QTest::newRow("an attach of its own") << false;
  }
  void openGivesUpOnASilentServer() {
    QFETCH(bool, connection);
    const SilentServer silent;
    QVERIFY(silent.Port() > 0);
    const QString target = QStringLiteral("127.0.0.1/%1:/srv/school/SK.fdb").arg(silent.Port());
    QString message;
    bool lost = false;
    FbEngine::SetOpenTimeout(2);
    try {
      if (connection) {
        DbConnection db;
        db.SetDatabaseName(target);
        db.SetPassword(QStringLiteral("secret"));
        db.Connect();
      } else {
        FbEngine::AttachWithin(target, QStringLiteral("SYSDBA"), QStringLiteral("secret"), 2);
      }
    } catch (const EDatabaseError& e) {
      message = e.Message();
      lost = e.IsConnectionLost();
    }
    FbEngine::SetOpenTimeout(0);
    QVERIFY2(message.contains(QStringLiteral("The database server 127.0.0.1/%1 did not answer within 2 seconds")
                                  .arg(silent.Port())),
             qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("Firebird service")));
    QVERIFY(lost);  // the reconnection after a lost connection sees it as a server out of reach
  }

  // A file the engine of this computer cannot open (there is none, or another program's engine has
  // it) is answered by the engine at once, naming why, and never asked of a server on this computer:
  // the server port of this computer is a listener that takes connections and never answers (a
  // server that hangs, or a firewall that drops the port), which the open used to wait for until
  // its time limit ran out and then blamed on another program.
  void embeddedOpenAsksNoServer_data() {
    QTest::addColumn<bool>("held");
    QTest::newRow("no such file") << false;
    QTest::newRow("file in use by another program") << true;
  }
  void embeddedOpenAsksNoServer() {
    QFETCH(bool, held);
    const SilentServer silent;
    QVERIFY(silent.Port() > 0);
    const QTemporaryDir dir;
    const QString root = EngineRootWithServerPort(dir, silent.Port());
    if (root.isEmpty()) QSKIP("no installed Firebird root to copy");
    auto tdb = MakeDatabase();
    QVERIFY2(tdb, qPrintable(qvtest::FbTestDb::SkipReason()));
    std::unique_ptr<DbConnection> holder;
    if (held) {
      holder = tdb->Connect();
      QVERIFY(holder->Connected());
    }
    const QString file = held ? tdb->Path() : dir.filePath(QStringLiteral("none.fdb"));
    const QTemporaryDir locks;
    const ChildRun run = RunChildProcess({QStringLiteral("open file"), file}, locks.path(), 120000, false, {}, root);
    QVERIFY2(run.ended && run.exitStatus == QProcess::NormalExit && run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("did not open within")), qPrintable(run.output));
    if (held)
      QVERIFY2(run.output.contains(QStringLiteral("in use 1")), qPrintable(run.output));
    else
      QVERIFY2(run.output.contains(QStringLiteral("code %1 ").arg(FbCodes::IoError)) &&
                   run.output.contains(QStringLiteral("none.fdb")),
               qPrintable(run.output));
    QVERIFY2(!silent.Reached(), "the open asked the server port of this computer");
  }

  // A process killed while it held the embedded engine (in an open, in a transaction, in a long
  // query) leaves nothing that holds the next one: a new process opens the school within the
  // open's time limit and finds it as it was (the killed transaction undone).
  void killedHolderLeavesTheEngineFree_data() {
    QTest::addColumn<QString>("point");
    QTest::newRow("during an open") << "open";
    QTest::newRow("during a transaction") << "transaction";
    QTest::newRow("during a long query") << "long query";
  }
  void killedHolderLeavesTheEngineFree() {
    QFETCH(QString, point);
    auto tdb = MakeDatabase();
    QVERIFY2(tdb, qPrintable(qvtest::FbTestDb::SkipReason()));
    const QTemporaryDir locks;
    const ChildRun killed = RunChildProcess({QStringLiteral("kill"), tdb->Path(), point}, locks.path(), 120000);
    QVERIFY2(killed.ended && killed.exitStatus == QProcess::CrashExit, qPrintable(killed.output));
    const ChildRun opened = RunChildProcess({QStringLiteral("open"), tdb->Path()}, locks.path(), 120000);
    QVERIFY2(opened.ended, "the new process did not end");
    QVERIFY2(opened.exitStatus == QProcess::NormalExit && opened.exitCode == 0, qPrintable(opened.output));
    QVERIFY2(opened.output.contains(QStringLiteral("rows %1 changed 0").arg(kRows)), qPrintable(opened.output));
  }

  // After a long working day the process ends: its connection closed or not, and even when the
  // engine's own shutdown never returns (it waited for ever on an engine lock at the end of main).
  void endsWhateverTheEngineDoes_data() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("engine shuts down") << "shuts down";
    QTest::newRow("connection left open") << "connection left open";
    QTest::newRow("shutdown never returns") << "shutdown never returns";
  }
  void endsWhateverTheEngineDoes() {
    QFETCH(QString, engine);
    auto tdb = MakeDatabase();
    QVERIFY2(tdb, qPrintable(qvtest::FbTestDb::SkipReason()));
    const QTemporaryDir locks;
    const ChildRun run = RunChildProcess({QStringLiteral("end"), tdb->Path(), engine}, locks.path(), 240000);
    QVERIFY2(run.ended, "the process did not end");
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QVERIFY2(run.exitCode == 7, qPrintable(run.output));
    // The day's work was committed and the database opens.
    auto c = tdb->Connect();
    QCOMPARE(c->Scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = 'day'")).toInt(), kDay);
  }

  void lockFolderWithAnotherUsersEngineFiles();
  void linkInTheLockFolder_data();
  void linkInTheLockFolder();
  void rootKeepsOutOfTheGroupsLockFolder();
  void lockFolderThatCannotBeMade();

  // The program's lock folder is made for the group: setgid (what the engine makes in it takes
  // the folder's group), group-writable, nothing for others; the engine is pointed at it.
  void programLockFolder() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("engine-locks"));
    const QByteArray oldProgram = qgetenv("QUORVEL_ENGINE_LOCK"), oldEngine = qgetenv("FIREBIRD_LOCK");
    qputenv("QUORVEL_ENGINE_LOCK", QFile::encodeName(folder));
    const FbEngine::TLockFolder made = FbEngine::UseProgramLockFolder();
    const QByteArray engine = qgetenv("FIREBIRD_LOCK");
    qputenv("QUORVEL_ENGINE_LOCK", oldProgram);
    qputenv("FIREBIRD_LOCK", oldEngine);
    QCOMPARE(made.path, folder);
    QVERIFY(made.problem.isEmpty());
    QCOMPARE(QFile::decodeName(engine), folder);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(S_ISGID | S_IRWXU | S_IRWXG));
  }
};

// The workstation's lock folder of the program's users (root's, given to their group, setgid) in a
// folder every user may pass, and a school (the database with table T) that the clerk may open.
struct SharedLocks {
  QTemporaryDir root;
  QString folder, database;
  QString error;
  SharedLocks() {
    // As /tmp: everybody makes folders of his own there.
    ::chmod(QFile::encodeName(root.path()).constData(), 01777);
    folder = root.filePath(QStringLiteral("quorvel-firebird"));
    if (!QDir().mkpath(folder) || ::chown(QFile::encodeName(folder).constData(), 0, kProgramUsers) != 0 ||
        ::chmod(QFile::encodeName(folder).constData(), 02770) != 0) {
      error = QStringLiteral("the lock folder cannot be given to the group");
      return;
    }
    auto made = MakeDatabase();
    if (!made) {
      error = qvtest::FbTestDb::SkipReason();
      return;
    }
    database = root.filePath(QStringLiteral("school.fdb"));
    if (!QFile::copy(made->Path(), database) || ::chown(QFile::encodeName(database).constData(), kClerk, kProgramUsers) != 0 ||
        ::chmod(QFile::encodeName(database).constData(), 0660) != 0)
      error = QStringLiteral("no school database for the clerk");
  }
  QStringList EngineFiles() const { return QDir(folder).entryList({QStringLiteral("fb_*")}, QDir::Files | QDir::System); }
};

// The mend a clerk's program prints for the technician ("ask your technician to run: ... (or").
QString MendCommandOf(const QString& output) {
  const QString lead = QStringLiteral("ask your technician to run: ");
  const qsizetype from = output.indexOf(lead);
  if (from < 0) return {};
  const qsizetype start = from + lead.size();
  return output.mid(start, output.indexOf(QStringLiteral(" (or to restart"), start) - start);
}

// Runs a technician's command line as root (this test's user), "sudo" left out.
bool RunAsRoot(QString command, const QString& folder = QDir::tempPath()) {
  if (command.isEmpty()) return false;
  command.replace(QStringLiteral("sudo "), QString());
  QProcess shell;
  shell.setWorkingDirectory(folder);
  shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
  return shell.waitForFinished(60000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

// The engine files of the program's lock folder are another account's (left by the program run
// as root, whose engine gives them to the firebird account, 0660): a clerk of the group still opens
// his school, through a folder of his own, and is told which folder, whose files and what mends
// it, where the engine said only "I/O error during "open" operation for file .../fb_init".
void tst_FbEngine::lockFolderWithAnotherUsersEngineFiles() {
  if (::geteuid() != 0) QSKIP("the clerk is simulated by a uid of its own, which needs root");
  SharedLocks w;
  if (!w.error.isEmpty()) QSKIP(qPrintable(w.error));
  const passwd* firebird = ::getpwnam("firebird");
  const uid_t owner = firebird ? firebird->pw_uid : 61019;
  const gid_t ownerGroup = firebird ? firebird->pw_gid : 61019;
  const QString ownerName = firebird ? QStringLiteral("firebird") : QStringLiteral("61019");
  for (const char* name : {"fb_init", "fb_lock_mm"}) {
    const QString file = QDir(w.folder).filePath(QLatin1String(name));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, '\0'));
    f.close();
    QCOMPARE(::chown(QFile::encodeName(file).constData(), owner, ownerGroup), 0);
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0660), 0);
  }
  const ChildRun clerk = RunChildProcess({QStringLiteral("locks"), w.database}, QString(), 120000, true, w.folder);
  QVERIFY2(clerk.ended && clerk.exitStatus == QProcess::NormalExit && clerk.exitCode == 0, qPrintable(clerk.output));
  QVERIFY2(clerk.output.contains(QStringLiteral("rows %1").arg(kRows)), qPrintable(clerk.output));
  QVERIFY2(clerk.output.contains(QStringLiteral("folder %1-%2").arg(w.folder).arg(kClerk)), qPrintable(clerk.output));
  for (const QString& told : {QStringLiteral("lock folder %1 holds files that user %2 may not open").arg(w.folder).arg(kClerk),
                              QStringLiteral("fb_init (%1:").arg(ownerName), QStringLiteral("mode 0660"),
                              QStringLiteral("sudo find %2 -maxdepth 1 -type f -links 1 -name 'fb_*' -exec chgrp -h %1 {} +")
                                  .arg(kProgramUsers)
                                  .arg(w.folder)})
    QVERIFY2(clerk.output.contains(told), qPrintable(clerk.output + QStringLiteral("\n--- missing: ") + told));
  // The files of the other account are left as they are.
  QCOMPARE(w.EngineFiles(), QStringList({QStringLiteral("fb_init"), QStringLiteral("fb_lock_mm")}));
  // The technician's mend, run as printed, gives them to the group, and the clerk works through the
  // group's folder again.
  const QString mend = MendCommandOf(clerk.output);
  QVERIFY2(RunAsRoot(mend), qPrintable(mend));
  for (const QString& name : w.EngineFiles()) {
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(QDir(w.folder).filePath(name)).constData(), &st), 0);
    QCOMPARE(st.st_gid, kProgramUsers);
  }
  const ChildRun again = RunChildProcess({QStringLiteral("locks"), w.database}, QString(), 120000, true, w.folder);
  QVERIFY2(again.output.contains(QStringLiteral("folder %1\nproblem \n").arg(w.folder)), qPrintable(again.output));
  QVERIFY2(again.output.contains(QStringLiteral("rows %1").arg(kRows)), qPrintable(again.output));
}

// A link among the engine's names in the group's lock folder (any user of the group can put one
// there) leads out of the folder, to a file of root's: the clerk's program names it as a link and
// follows it nowhere (it keeps its locks in a folder of its own), and the mend it prints, run as
// root as printed, removes the link and leaves the file it led to as it was, where the old advice
// (chgrp and chmod on fb_*) gave that file to the group.
void tst_FbEngine::linkInTheLockFolder_data() {
  QTest::addColumn<QString>("linkName");
  QTest::addColumn<bool>("hard");
  QTest::newRow("a lock file's name") << "fb_lock_x" << false;
  QTest::newRow("a name with the shell's characters") << "fb_x' ; touch planted ; '" << false;
  QTest::newRow("a hard link") << "fb_lock_h" << true;
  QTest::newRow("a hard link named with the shell's characters") << "fb_h' ; touch planted ; '" << true;
}
void tst_FbEngine::linkInTheLockFolder() {
  QFETCH(QString, linkName);
  QFETCH(bool, hard);
  if (::geteuid() != 0) QSKIP("the clerk is simulated by a uid of its own, which needs root");
  SharedLocks w;
  if (!w.error.isEmpty()) QSKIP(qPrintable(w.error));
  // A file of root's outside the folder, and the engine file another account left.
  const QString target = w.root.filePath(QStringLiteral("root-only.conf"));
  {
    QFile f(target);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("secret=1\n");
  }
  QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0644), 0);
  const QString init = QDir(w.folder).filePath(QStringLiteral("fb_init"));
  {
    QFile f(init);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, '\0'));
  }
  QCOMPARE(::chown(QFile::encodeName(init).constData(), 61019, 61019), 0);
  QCOMPARE(::chmod(QFile::encodeName(init).constData(), 0600), 0);
  const QString link = QDir(w.folder).filePath(linkName);
  if (hard)
    QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
  else
    QVERIFY(QFile::link(target, link));
  if (!hard) ::lchown(QFile::encodeName(link).constData(), 0, kProgramUsers);

  const ChildRun clerk = RunChildProcess({QStringLiteral("locks"), w.database}, QString(), 120000, true, w.folder);
  QVERIFY2(clerk.ended && clerk.exitStatus == QProcess::NormalExit && clerk.exitCode == 0, qPrintable(clerk.output));
  QVERIFY2(clerk.output.contains(QStringLiteral("rows %1").arg(kRows)), qPrintable(clerk.output));
  QVERIFY2(clerk.output.contains(QStringLiteral("folder %1-%2").arg(w.folder).arg(kClerk)), qPrintable(clerk.output));
  QVERIFY2(clerk.output.contains(hard ? QStringLiteral("%1 (a hard link: one of 2 names of the same file, root:root)").arg(linkName)
                                      : QStringLiteral("%1 (a link to %2)").arg(linkName, target)),
           qPrintable(clerk.output));
  QVERIFY2(!clerk.output.contains(linkName + QStringLiteral(" (root:")), qPrintable(clerk.output));
  QVERIFY2(clerk.output.contains(QStringLiteral("fb_init (61019:61019, mode 0600)")), qPrintable(clerk.output));

  const QString mend = MendCommandOf(clerk.output);
  QVERIFY2(!mend.contains(target), qPrintable(mend));
  QVERIFY2(RunAsRoot(mend, w.root.path()), qPrintable(mend));
  struct stat st {};
  QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
  QCOMPARE(st.st_gid, gid_t(0));
  QCOMPARE(st.st_mode & 07777, mode_t(0644));
  QCOMPARE(st.st_nlink, nlink_t(1));
  QVERIFY2(!QFileInfo(link).isSymLink() && !QFileInfo::exists(link), "the link is still there");
  QVERIFY(!QFileInfo::exists(w.root.filePath(QStringLiteral("planted"))));
  QCOMPARE(::lstat(QFile::encodeName(init).constData(), &st), 0);
  QCOMPARE(st.st_gid, kProgramUsers);
  QCOMPARE(st.st_mode & 07777, mode_t(0660));
}

// The program run once as root (a technician trying it with sudo) leaves the group's lock folder
// as it was: its engine keeps its locks in a folder of root's, so the clerk opens his school
// through the group's folder afterwards.
void tst_FbEngine::rootKeepsOutOfTheGroupsLockFolder() {
  if (::geteuid() != 0) QSKIP("the program run as root and the clerk's uid need root");
  SharedLocks w;
  if (!w.error.isEmpty()) QSKIP(qPrintable(w.error));
  const ChildRun root = RunChildProcess({QStringLiteral("locks"), w.database}, QString(), 120000, false, w.folder);
  QVERIFY2(root.ended && root.exitStatus == QProcess::NormalExit && root.exitCode == 0, qPrintable(root.output));
  QVERIFY2(root.output.contains(QStringLiteral("rows %1").arg(kRows)), qPrintable(root.output));
  QVERIFY2(root.output.contains(QStringLiteral("folder %1-root").arg(w.folder)), qPrintable(root.output));
  QVERIFY2(root.output.contains(QStringLiteral("runs as the system administrator (root)")), qPrintable(root.output));
  QVERIFY2(w.EngineFiles().isEmpty(), qPrintable(w.EngineFiles().join(u' ')));

  const ChildRun clerk = RunChildProcess({QStringLiteral("locks"), w.database}, QString(), 120000, true, w.folder);
  QVERIFY2(clerk.ended && clerk.exitStatus == QProcess::NormalExit && clerk.exitCode == 0, qPrintable(clerk.output));
  QVERIFY2(clerk.output.contains(QStringLiteral("folder %1\nproblem \n").arg(w.folder)), qPrintable(clerk.output));
  QVERIFY2(clerk.output.contains(QStringLiteral("rows %1").arg(kRows)), qPrintable(clerk.output));
  QVERIFY(w.EngineFiles().contains(QStringLiteral("fb_init")));
}

// The program's lock folder named (QUORVEL_ENGINE_LOCK) in a folder the clerk may not write: the
// folder cannot be made, and the clerk is told so, where and why, never of a group it has not.
void tst_FbEngine::lockFolderThatCannotBeMade() {
  if (::geteuid() != 0) QSKIP("the clerk is simulated by a uid of its own, which needs root");
  SharedLocks w;
  if (!w.error.isEmpty()) QSKIP(qPrintable(w.error));
  const QString closed = w.root.filePath(QStringLiteral("closed"));
  QVERIFY(QDir().mkpath(closed));
  QCOMPARE(::chmod(QFile::encodeName(closed).constData(), 0755), 0);  // root's: nobody else makes folders there
  const QString folder = closed + QStringLiteral("/quorvel-firebird");
  const ChildRun clerk = RunChildProcess({QStringLiteral("locks"), w.database}, QString(), 120000, true, folder);
  QVERIFY2(clerk.ended, qPrintable(clerk.output));
  QVERIFY2(clerk.output.contains(QStringLiteral("lock folder %1 does not exist and could not be made: user %2 may not "
                                                "make folders in %3.")
                                     .arg(folder)
                                     .arg(kClerk)
                                     .arg(closed)),
           qPrintable(clerk.output));
  QVERIFY2(!clerk.output.contains(QStringLiteral("belongs to the group")), qPrintable(clerk.output));
  QVERIFY(!QFileInfo::exists(folder));
  // Its neighbour cannot be made either: the locks go to a folder of the clerk's own in the
  // temporary folder, which is there and named; with no such folder either, the clerk is told so.
  const QString temp = w.root.filePath(QStringLiteral("temp"));
  QVERIFY(QDir().mkpath(temp));
  QCOMPARE(::chmod(QFile::encodeName(temp).constData(), 01777), 0);
  const ChildRun elsewhere = RunChildProcess({QStringLiteral("locks"), w.database}, QString(), 120000, true, folder, {}, temp);
  const QString own = QStringLiteral("%1/quorvel-firebird-%2").arg(temp).arg(kClerk);
  QVERIFY2(elsewhere.output.contains(QStringLiteral("folder %1\n").arg(own)), qPrintable(elsewhere.output));
  QVERIFY2(elsewhere.output.contains(QStringLiteral("keeps the engine's locks in %1 instead.").arg(own)),
           qPrintable(elsewhere.output));
  QVERIFY2(!elsewhere.output.contains(QStringLiteral("%1-%2").arg(folder).arg(kClerk)), qPrintable(elsewhere.output));
  QVERIFY(QFileInfo(own).isDir());
  QVERIFY2(elsewhere.output.contains(QStringLiteral("rows %1").arg(kRows)), qPrintable(elsewhere.output));
  const ChildRun nowhere = RunChildProcess({QStringLiteral("locks"), w.database}, QString(), 120000, true, folder, {}, closed);
  QVERIFY2(nowhere.output.contains(QStringLiteral("No folder of the user's own could be made for them either (%1-%2 and "
                                                  "%3/quorvel-firebird-%2 cannot be made)")
                                       .arg(folder)
                                       .arg(kClerk)
                                       .arg(closed)),
           qPrintable(nowhere.output));
  QVERIFY2(!nowhere.output.contains(QStringLiteral("keeps the engine's locks in")), qPrintable(nowhere.output));
}

QV_REGISTER_TEST(tst_FbEngine)
#include "tst_FbEngine.moc"
