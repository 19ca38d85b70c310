// One school used by several system users of a workstation (or of a network share), set up as
// the server guide has it: the data folder's parent belongs to the school's group, with the
// setgid bit. Each user is a child process of this test running under a uid of its own (the
// test runs as root and skips otherwise): it opens the school and logs in as the program does.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ShellTestUtil.h"
#include "framework/PasswordHash.h"
#include "framework/kvCalendar.h"
#include "framework/kvOpenDb.h"
#include "framework/kvSchema.h"
#include "platform/db/FbClient.h"
#include "shell/SecurDlg.h"
#include "shell/UserLock.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {

// The school's group and its members; a user of another group.
constexpr gid_t kSchoolGroup = 61000;
constexpr uid_t kClerkA = 61001, kClerkB = 61002, kOutsider = 61003;
constexpr gid_t kOutsiderGroup = 61009;

// The child: opens the school (data path, database path) as the program does, logs in as the
// user (code, password) and says "LOGGED IN"; holds the login until its input closes. Otherwise
// it says what it was told and ends.
const char* const kChildEnv = "QV_SHARED_SCHOOL_CHILD";
[[noreturn]] void RunSchoolUser(const QStringList& a) {
  const auto mem = shelltest::MakeSysMem(QDir::tempPath());
  qvtest::MessageRecorder msgs;
  auto say = [](const QString& text) {
    std::fputs(qPrintable(QStringLiteral("ANSWER: ") + text + u'\n'), stdout);
    std::fflush(stdout);
  };
  int status = 0;
  try {
    DbConnection db;
    TDBTableList list;
    DefineProgramTables(list);
    TOpenDbOptions opt;
    const QString serverPassword = a.value(4);
    opt.AskLogin = [serverPassword](QString& user, QString& password) {
      user = QStringLiteral("SYSDBA");
      password = serverPassword;
      return true;
    };
    if (!OpenCompanyDatabase(db, a[0], a[1], list, opt)) {
      say(QStringLiteral("NOT OPEN: ") + msgs.Texts.join(u'|'));
      std::_Exit(2);
    }
    TSecurityDlg sec;
    sec.IB_Connection = &db;
    shelltest::LoginAnswers answers(a[2], a[3]);
    if (!sec.Login()) {
      say(QStringLiteral("REFUSED: ") + msgs.Texts.join(u'|'));
      std::_Exit(3);
    }
    say(QStringLiteral("LOGGED IN"));
    char buf[64];
    while (::read(0, buf, sizeof buf) > 0) {
    }
    sec.Logout();
  } catch (const std::exception& e) {
    say(QStringLiteral("FAILED: ") + QString::fromLocal8Bit(e.what()));
    status = 4;
  }
  std::_Exit(status);
}

// A system user of the workstation working on the school: this test program run again under
// the user's uid and groups.
class SchoolUser {
 public:
  SchoolUser(uid_t uid, gid_t gid, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildEnv), args.join(u'\n'));
    env.remove(QStringLiteral("QUORVEL_CONFIG_DIR"));  // each user has settings of his own
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    process_.setProcessEnvironment(env);
    process_.setChildProcessModifier([uid, gid] {
      const gid_t groups[] = {gid};
      if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(9);
    });
    process_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-only"), QStringLiteral("tst_SharedSchool")});
  }
  ~SchoolUser() { End(); }
  // Logs out and ends the program.
  void End() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(20000)) process_.kill();
    process_.waitForFinished(-1);
  }
  SchoolUser(const SchoolUser&) = delete;
  SchoolUser& operator=(const SchoolUser&) = delete;
  // Its first line ("LOGGED IN", or what it was told), or, when it ended without one, what it
  // wrote to its error output.
  QString Answer() {
    QElapsedTimer t;
    t.start();
    QByteArray seen;
    while (!t.hasExpired(120000)) {
      while (process_.canReadLine()) {
        const QByteArray line = process_.readLine();
        if (line.startsWith("ANSWER: ")) return QString::fromLocal8Bit(line.mid(8)).trimmed();
        seen += line;
      }
      if (process_.state() == QProcess::NotRunning) break;
      process_.waitForReadyRead(200);
    }
    return QStringLiteral("ended: ") + QString::fromLocal8Bit(seen + process_.readAll() + process_.readAllStandardError()).trimmed();
  }

 private:
  QProcess process_;
};

// The technician's part: a folder of root's given to the school's group, setgid.
bool GiveToGroup(const QString& path, mode_t mode = 02770) {
  const QByteArray p = QFile::encodeName(path);
  return ::chown(p.constData(), 0, kSchoolGroup) == 0 && ::chmod(p.constData(), mode) == 0;
}

mode_t ModeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}
gid_t GroupOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

}  // namespace

class tst_SharedSchool : public QObject {
  Q_OBJECT

  // The school as the guide sets it up: <root>/Quorvel (the school's group, 2770) holding the
  // data folder SK1 with the database; the users CLERK1 and CLERK2 in it.
  struct Setup {
    std::unique_ptr<TSysMem> mem = shelltest::MakeSysMem();
    QByteArray savedLock = qgetenv("FIREBIRD_LOCK");
    QTemporaryDir root;
    QString parent, dataFolder, databasePath, dataPath, serverPassword;
    bool server = false;
    QString error;

    explicit Setup(const QString& mode) {
      server = mode == u"server";
      if (server && !qvtest::FbTestDb::ServerConfigured()) {
        error = QStringLiteral("no loopback server");
        return;
      }
      ::chmod(QFile::encodeName(root.path()).constData(), 0755);
      parent = root.filePath(QStringLiteral("Quorvel"));
      dataFolder = parent + QStringLiteral("/SK1");
      databasePath = dataFolder + QStringLiteral("/sk1.fdb");
      if (!QDir().mkpath(dataFolder) || !GiveToGroup(parent) || !GiveToGroup(dataFolder)) {
        error = QStringLiteral("the school's folders cannot be given to the group");
        return;
      }
      if (!QFile::copy(qvtest::School::TemplateFile(), databasePath) || !GiveToGroup(databasePath, 0660)) {
        error = QStringLiteral("no school database");
        return;
      }
      // The embedded engine's lock folder of the users (the program's, shared by the group).
      const QString engine = root.filePath(QStringLiteral("fblock"));
      QDir().mkpath(engine);
      GiveToGroup(engine);
      qputenv("FIREBIRD_LOCK", QFile::encodeName(engine));
      serverPassword = qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD");
      dataPath = server ? qEnvironmentVariable("QUORVEL_TEST_SERVER") + u':' + dataFolder : dataFolder;
      DbConnection c;
      c.SetDatabaseName(DatabaseConnectionString(server ? qEnvironmentVariable("QUORVEL_TEST_SERVER") : QString(), databasePath));
      c.SetUserName(QStringLiteral("SYSDBA"));
      c.SetPassword(serverPassword);
      c.Connect();
      for (const char* code : {"CLERK1", "CLERK2", "CLERK3"})
        c.ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES (?, ?, ?, 0, '')"),
                          {QString::fromLatin1(code), QString::fromLatin1(code), PasswordHash::Hash(QStringLiteral("sandi-1"))});
      c.Disconnect();
    }
    ~Setup() {
      qputenv("FIREBIRD_LOCK", savedLock);
      SysMem = nullptr;
      if (server && error.isEmpty()) {
        try {
          FbClient::DropDatabase(DatabaseConnectionString(qEnvironmentVariable("QUORVEL_TEST_SERVER"), databasePath),
                                 QStringLiteral("SYSDBA"), serverPassword);
        } catch (...) {
        }
      }
    }
    QStringList Args(const QString& user) const {
      return {dataPath, databasePath, user, QStringLiteral("sandi-1"), serverPassword};
    }
    QString LockFolder() const { return LockFolderFor(dataFolder, databasePath); }
  };

 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kChildEnv)) RunSchoolUser(qEnvironmentVariable(kChildEnv).split(u'\n'));
    if (::geteuid() != 0) QSKIP("the users of a school are simulated by uids of their own, which needs root");
  }

  // Two system users of the school's group open it and log in (on a server at the same time; the
  // embedded engine opens a school for one program at a time, so there one after the other): the
  // second is not refused. The lock folders the first one made are the group's (2770, setgid)
  // and its lock file 0660. The same clerk in a second program is still refused as already
  // logged in.
  void twoSystemUsers_data() { qvtest::AddDbModes(); }
  void twoSystemUsers() {
    QFETCH(QString, mode);
    Setup s(mode);
    if (!s.error.isEmpty()) QSKIP(qPrintable(s.error));
    SchoolUser a(kClerkA, kSchoolGroup, s.Args(QStringLiteral("CLERK1")));
    QCOMPARE(a.Answer(), QStringLiteral("LOGGED IN"));
    for (const QString& folder : {QFileInfo(s.LockFolder()).path(), s.LockFolder()}) {
      QCOMPARE(QString::number(ModeOf(folder), 8), QStringLiteral("2770"));
      QCOMPARE(GroupOf(folder), kSchoolGroup);
    }
    const QString clerk1 = UserLockFileName(s.LockFolder(), QStringLiteral("CLERK1"));
    QCOMPARE(QString::number(ModeOf(clerk1), 8), QStringLiteral("660"));
    QCOMPARE(GroupOf(clerk1), kSchoolGroup);

    if (!s.server) {
      a.End();
      QCOMPARE(CountConnectedUsers(s.LockFolder()), 0);
    }
    SchoolUser b(kClerkB, kSchoolGroup, s.Args(QStringLiteral("CLERK2")));
    QCOMPARE(b.Answer(), QStringLiteral("LOGGED IN"));
    if (!s.server) return;
    QCOMPARE(CountConnectedUsers(s.LockFolder()), 2);

    SchoolUser again(kClerkB, kSchoolGroup, s.Args(QStringLiteral("CLERK1")));
    QCOMPARE(again.Answer(), QStringLiteral("REFUSED: User CLERK1 Already Login !"));
  }

  // A lock folder another user's older program made (0755, his own): the login says that its lock
  // file cannot be written, naming the folder, at once (never "Already Login", never a wait for
  // the upgrade lock); once its owner's program has opened the school again, the folder is the
  // group's and the second user logs in.
  void lockFolderOfAnotherUser() {
    Setup s(QStringLiteral("embedded"));
    if (!s.error.isEmpty()) QSKIP(qPrintable(s.error));
    const QString lockFolder = s.LockFolder();
    QVERIFY(QDir().mkpath(lockFolder));
    for (const QString& f : {QFileInfo(lockFolder).path(), lockFolder}) {
      QCOMPARE(::chown(QFile::encodeName(f).constData(), kClerkA, kSchoolGroup), 0);
      QCOMPARE(::chmod(QFile::encodeName(f).constData(), 0755), 0);
    }
    QElapsedTimer t;
    t.start();
    {
      SchoolUser b(kClerkB, kSchoolGroup, s.Args(QStringLiteral("CLERK2")));
      const QString answer = b.Answer();
      QVERIFY2(answer.contains(QStringLiteral("cannot be written in the folder ") + lockFolder), qPrintable(answer));
      QVERIFY2(!answer.contains(QStringLiteral("Already Login")), qPrintable(answer));
    }
    QVERIFY2(t.elapsed() < 20000, "the open waited for a lock it can never take");
    {
      SchoolUser a(kClerkA, kSchoolGroup, s.Args(QStringLiteral("CLERK1")));
      QCOMPARE(a.Answer(), QStringLiteral("LOGGED IN"));
    }
    SchoolUser b(kClerkB, kSchoolGroup, s.Args(QStringLiteral("CLERK2")));
    QCOMPARE(b.Answer(), QStringLiteral("LOGGED IN"));
  }

  // A user outside the school's group gets no further than the folder he may not enter: he is
  // told that, naming the folder (not that it is missing, never that a clerk is logged in).
  void userOutsideTheGroup_data() { qvtest::AddDbModes(); }
  void userOutsideTheGroup() {
    QFETCH(QString, mode);
    Setup s(mode);
    if (!s.error.isEmpty()) QSKIP(qPrintable(s.error));
    SchoolUser o(kOutsider, kOutsiderGroup, s.Args(QStringLiteral("CLERK3")));
    const QString answer = o.Answer();
    QVERIFY2(answer.startsWith(QStringLiteral("NOT OPEN: The folder ") + s.dataFolder + QStringLiteral(" cannot be opened")),
             qPrintable(answer));
  }
};

QV_REGISTER_TEST(tst_SharedSchool)
#include "tst_SharedSchool.moc"
