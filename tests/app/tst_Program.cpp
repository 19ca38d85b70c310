// The program itself as a child process on a school of its own: a SIGTERM (a workstation shutting
// down) or a SIGINT ends it, with exit code 0, and leaves its database sound; its engine keeps its
// locks in the program's own folder; and Exit after a long working day ends the process, even
// when the engine's own shutdown never returns. Killed while it makes a new school, the next start
// offers to make the school again.
#include <ibase.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <unistd.h>

#include "framework/PasswordHash.h"
#include "framework/SysMems.h"
#include "framework/kvOpenDb.h"
#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
#include "platform/db/FbEngine.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/ChgPass.h"
#include "shell/Login.h"
#include "shell/kdMain.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
constexpr auto kChildEnv = "QUORVEL_PROGRAM_CHILD";

// Whether the process has the file open (the database attached).
bool HoldsFile(qint64 pid, const QString& file) {
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
    if (fd.symLinkTarget() == file) return true;
  return false;
}

// The program's settings in `config`: the school SK on the database db (data folder `data`),
// opened at start.
bool WriteSettings(const QString& config, const QString& data, const QString& db) {
  QDir().mkpath(config);
  QFile ini(QDir(config).filePath(QStringLiteral("quorvel.ini")));
  if (!ini.open(QIODevice::WriteOnly)) return false;
  ini.write(QStringLiteral("[Company%20List]\nSK=\"%1;%2\"\n\n[Company%20Version]\nSK=%3\n\n[Default]\nCompanyName=SK\n")
                .arg(data, db, QStringLiteral(QUORVEL_VERSION))
                .toUtf8());
  QFile registry(QDir(config).filePath(QStringLiteral("registry.ini")));
  if (!registry.open(QIODevice::WriteOnly)) return false;
  registry.write(QStringLiteral("[Default]\nDefaultDrive=%1\n").arg(data).toUtf8());
  return true;
}

// A copy of the template school in dir ("SK.fdb", owner-only) with the settings that open it
// ("cfg"); empty when there is no template.
QString PrepareSchool(const QTemporaryDir& dir) {
  const QString made = qvtest::School::TemplateFile();
  if (made.isEmpty()) return {};
  const QString db = QFileInfo(dir.filePath(QStringLiteral("SK.fdb"))).absoluteFilePath();
  if (!QFile::copy(made, db)) return {};
  QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  if (!WriteSettings(dir.filePath(QStringLiteral("cfg")), dir.path(), db)) return {};
  return db;
}

// Starts the program on the school of PrepareSchool, with `env` added to its environment.
void StartProgram(QProcess& program, const QTemporaryDir& dir, const QMap<QString, QString>& env = {},
                  QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  e.insert(QStringLiteral("QUORVEL_CONFIG_DIR"), dir.filePath(QStringLiteral("cfg")));
  for (auto it = env.begin(); it != env.end(); ++it) e.insert(it.key(), it.value());
  program.setProcessEnvironment(e);
  program.setWorkingDirectory(dir.path());
  program.setProcessChannelMode(channels);
  program.start(QStringLiteral(QUORVEL_PROGRAM), {});
}

// Ends the program with a signal: true when it ended by itself, with exit code 0.
bool EndsOnSignal(QProcess& program, int signal) {
  ::kill(pid_t(program.processId()), signal);
  const bool ended = program.waitForFinished(30000);
  if (!ended) program.kill();
  return ended && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
}

// The child: the program's main window on the school (args: data folder, database, what the
// engine does at the end), a supervisor's login, a long working day, then Exit, and the end
// of the process as the program ends it. Never returns.
[[noreturn]] void RunExitChild(const QStringList& args) {
  int rc = 0;
  {
    WriteSettings(qEnvironmentVariable("QUORVEL_CONFIG_DIR"), args.value(0), args.value(1));
    try {
      // The school's supervisor.
      DbConnection db;
      db.SetDatabaseName(args.value(1));
      db.Connect();
      db.ExecuteNonQuery(
          QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES (?, ?, ?, 1, '')"),
          {QStringLiteral("CLERK"), QStringLiteral("CLERK"), PasswordHash::Hash(QStringLiteral("Kerani-123"))});
    } catch (const EQuorvelError& e) {
      std::printf("no supervisor: %s\n", qPrintable(e.Message()));
    }
    auto* mem = new TSysMem(qApp);
    SysMem = mem;
    SetLoginPromptHook([](const QString&, int, TLoginEntry& e) {
      e.Name = QStringLiteral("CLERK");
      e.Password = QStringLiteral("Kerani-123");
      return true;
    });
    SetMessageHook([](TMsgKind, const QString& text, QMessageBox::StandardButtons buttons) {
      std::printf("message: %s\n", qPrintable(text));
      return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    {
      TfrmMain main;
      if (!main.Startup()) {
        std::printf("the school did not open\n");
        rc = 5;
      } else {
        main.show();
        DbConnection& db = main.db();
        for (int i = 0; i < 300; ++i) {
          TransactionGuard guard(db);
          db.ExecuteNonQuery(QStringLiteral("UPDATE Users SET Name = Name WHERE Code = ?"), {QStringLiteral("CLERK")});
          db.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
          guard.Commit();
          if (i % 50 == 0) QCoreApplication::processEvents();
        }
        if (args.value(2) == u"shutdown never returns") {
          // What an engine lock that is never freed does to the engine's shutdown.
          ISC_STATUS_ARRAY st{};
          fb_shutdown_callback(
              st, [](int, int, void*) -> int {
                for (;;) ::pause();
              },
              fb_shut_preproviders, nullptr);
        }
        main.RunMenuItem(QStringLiteral("mniExit"));
        QCoreApplication::processEvents();
        if (main.isVisible()) {
          std::printf("the window stayed open\n");
          rc = 6;
        }
      }
    }
    delete mem;
    SysMem = nullptr;
  }
  std::fflush(stdout);
  // As the program's main() ends.
  FbEngine::EndProcess(rc);
}
// Starts the program on the settings folder cfg of dir, headless.
void startProgram(QProcess& program, const QString& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("QUORVEL_CONFIG_DIR"), QDir(dir).filePath(QStringLiteral("cfg")));
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(dir);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(QStringLiteral(QUORVEL_PROGRAM), {});
}

// Writes the settings folder cfg of dir: its ini file (text) and a default drive.
bool writeSettings(const QString& dir, const QString& ini) {
  QDir(dir).mkdir(QStringLiteral("cfg"));
  QFile f(QDir(dir).filePath(QStringLiteral("cfg/quorvel.ini")));
  QFile registry(QDir(dir).filePath(QStringLiteral("cfg/registry.ini")));
  if (!f.open(QIODevice::WriteOnly) || !registry.open(QIODevice::WriteOnly)) return false;
  f.write(ini.toUtf8());
  registry.write(QStringLiteral("[Default]\nDefaultDrive=%1\n").arg(dir).toUtf8());
  return true;
}
}  // namespace

class tst_Program : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void restartsAfterKilledCreation_data();
  void restartsAfterKilledCreation();
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kChildEnv)) RunExitChild(qEnvironmentVariable(kChildEnv).split(u'\n'));
  }

  // The signal comes at the login, with the database attached, or while the program starts (its
  // windows and its engine being made, the school being opened): from the moment the program made
  // its engine's lock folder, which it does first of all.
  void endsOnSignal_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("startingMs");  // -1: at the login
    QTest::newRow("SIGTERM") << int(SIGTERM) << -1;
    QTest::newRow("SIGINT") << int(SIGINT) << -1;
    for (int ms : {0, 50, 200, 500}) {
      QTest::addRow("SIGTERM %d ms into the start", ms) << int(SIGTERM) << ms;
      QTest::addRow("SIGINT %d ms into the start", ms) << int(SIGINT) << ms;
    }
  }
  void endsOnSignal() {
    QFETCH(int, signal);
    QFETCH(int, startingMs);
    QTemporaryDir dir;
    const QString db = PrepareSchool(dir);
    if (db.isEmpty()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    // The school the program opens at start: it waits at its login with the database attached.
    QProcess program;
    const QString locks = dir.filePath(QStringLiteral("engine-locks"));
    StartProgram(program, dir, {{QStringLiteral("QUORVEL_ENGINE_LOCK"), locks}});
    QVERIFY(program.waitForStarted(10000));
    if (startingMs >= 0) {
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(locks) || program.state() == QProcess::NotRunning, 30000);
      QTest::qWait(startingMs);
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(HoldsFile(program.processId(), db) || program.state() == QProcess::NotRunning, 30000);
    }
    QVERIFY2(program.state() == QProcess::Running, "the program ended before the signal");
    QVERIFY2(EndsOnSignal(program, signal), "the program did not end by itself with exit code 0 after the signal");
    // The database is sound and opens.
    const QStringList check = FbClient::Validate(QString(), QStringLiteral("SYSDBA"), QString(), db);
    QVERIFY2(!check.join(u'\n').contains(QStringLiteral("errors found")), qPrintable(check.join(u'\n')));
  }

  // The signal comes while the first start asks for the folder of the schools: the question is
  // closed at once, as the later dialogs are, and nothing is chosen or made.
  void endsOnSignalAtTheFirstStart() {
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("cfg"))));
    const QString home = dir.filePath(QStringLiteral("home")), locks = dir.filePath(QStringLiteral("engine-locks"));
    QVERIFY(QDir().mkpath(home));
    QProcess program;
    StartProgram(program, dir, {{QStringLiteral("QUORVEL_ENGINE_LOCK"), locks}, {QStringLiteral("HOME"), home}},
                 QProcess::SeparateChannels);
    QVERIFY(program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(locks) || program.state() == QProcess::NotRunning, 30000);
    QTest::qWait(1500);  // the question is shown by now
    QVERIFY2(program.state() == QProcess::Running, "the program ended before the signal");
    QVERIFY2(EndsOnSignal(program, SIGTERM), "the program did not end by itself with exit code 0 after the signal");
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(!said.contains(QStringLiteral("did not end within")), qPrintable(said));
    QVERIFY(!QFileInfo::exists(QDir(home).filePath(QStringLiteral("Quorvel"))));
  }

  // The embedded engine keeps its locks in the program's own folder, made for the school's group
  // (setgid, group-writable, nothing for others), not in the one the environment gives every
  // Firebird program.
  void engineLocksInTheProgramsFolder() {
    QTemporaryDir dir;
    const QString db = PrepareSchool(dir);
    if (db.isEmpty()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    const QString own = dir.filePath(QStringLiteral("engine-locks")), machine = dir.filePath(QStringLiteral("machine"));
    QVERIFY(QDir().mkpath(machine));
    QProcess program;
    StartProgram(program, dir, {{QStringLiteral("QUORVEL_ENGINE_LOCK"), own}, {QStringLiteral("FIREBIRD_LOCK"), machine}});
    QVERIFY(program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(HoldsFile(program.processId(), db) || program.state() == QProcess::NotRunning, 30000);
    QVERIFY2(program.state() == QProcess::Running, "the program ended before it opened the school");
    const QStringList engineFiles = QDir(own).entryList({QStringLiteral("fb_lock_*")}, QDir::Files);
    const QStringList elsewhere = QDir(machine).entryList({QStringLiteral("fb_lock_*")}, QDir::Files);
    struct stat st {};
    const int statRc = ::stat(QFile::encodeName(own).constData(), &st);
    QVERIFY(EndsOnSignal(program, SIGTERM));
    QVERIFY2(!engineFiles.isEmpty(), "the engine's locks are not in the program's folder");
    QVERIFY(elsewhere.isEmpty());
    QCOMPARE(statRc, 0);
    QCOMPARE(st.st_mode & 07777, mode_t(S_ISGID | S_IRWXU | S_IRWXG));
  }

  // Exit after a long working day on the real engine ends the process, also when the engine's own
  // shutdown never returns (the process stayed, without a window, waiting on an engine lock).
  void endsAfterExit_data() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("engine shuts down") << "shuts down";
    QTest::newRow("shutdown never returns") << "shutdown never returns";
  }
  void endsAfterExit() {
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString db = PrepareSchool(dir);
    if (db.isEmpty()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildEnv), QStringList{dir.path(), db, engine}.join(u'\n'));
    // An engine lock folder of the case's own: a process that ends without its engine's shutdown
    // leaves nothing in anyone else's.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), dir.filePath(QStringLiteral("locks")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-only"), QStringLiteral("tst_Program")});
    const bool ended = child.waitForFinished(240000);
    if (!ended) child.kill();
    child.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(ended, qPrintable(QStringLiteral("the process did not end after Exit: ") + output));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, qPrintable(output));
    const QStringList check = FbClient::Validate(QString(), QStringLiteral("SYSDBA"), QString(), db);
    QVERIFY2(!check.join(u'\n').contains(QStringLiteral("errors found")), qPrintable(check.join(u'\n')));
  }
};

// The first start of a new school killed while it creates the database (SIGKILL, as when the
// power goes): as soon as the file is there, and once it has grown. The next start says the
// school was never made whole, and Yes makes it and opens it, where before every start said
// "Already Exists !" and ended.
void tst_Program::restartsAfterKilledCreation_data() {
  QTest::addColumn<qint64>("size");  // the size of the file at the kill
  QTest::newRow("file just made") << qint64(0);
  QTest::newRow("file grown") << qint64(512 * 1024);
}
void tst_Program::restartsAfterKilledCreation() {
  QFETCH(qint64, size);
  if (qvtest::School::TemplateFile().isEmpty()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
  QTemporaryDir dir;
  const QString data = QDir(dir.path()).filePath(QStringLiteral("SKT"));
  QVERIFY(QDir().mkpath(data));
  const QString db = data + QStringLiteral("/SKT.fdb");
  QVERIFY(writeSettings(dir.path(), QStringLiteral("[Company%20List]\nSK%20Taman=\"%1;%2\"\n\n[New%20Company%20List]\n"
                                                   "SK%20Taman=true\n\n[Default]\nCompanyName=SK Taman\n")
                                        .arg(data, db)));
  const QString mark = CreationMarkFile(LockFolderFor(data, db));
  QProcess program;
  startProgram(program, dir.path());
  QVERIFY(program.waitForStarted(10000));
  bool killed = false;
  QDeadlineTimer deadline(60000);
  while (!deadline.hasExpired() && program.state() == QProcess::Running) {
    if (QFileInfo::exists(mark) && QFileInfo::exists(db) && QFileInfo(db).size() >= size) {
      ::kill(pid_t(program.processId()), SIGKILL);
      killed = true;
      break;
    }
    QVERIFY2(!HoldsFile(program.processId(), db) || QFileInfo::exists(mark), "the school was made before the kill");
    QThread::usleep(500);
  }
  QVERIFY2(killed, "the program did not begin to create the school");
  QVERIFY(program.waitForFinished(10000));
  QVERIFY(QFileInfo::exists(db));
  QVERIFY(IsInterruptedCreation(LockFolderFor(data, db), db));

  // The next start, in this process on the same settings folder.
  const QByteArray saved = qgetenv("QUORVEL_CONFIG_DIR");
  qputenv("QUORVEL_CONFIG_DIR", QFile::encodeName(QDir(dir.path()).filePath(QStringLiteral("cfg"))));
  {
    TSysMem mem(nullptr, [&](const QString&) { return dir.path(); });
    SysMem = &mem;
    qvtest::MessageRecorder msgs;
    SetLoginPromptHook([](const QString&, int, TLoginEntry& e) {
      e.Name = QStringLiteral("MANAGER");
      e.Password = QStringLiteral("QUILTED");
      return true;
    });
    SetChangePasswordHook([](TfrmChgPass& dlg) {
      dlg.edtNewPassword->setText(QStringLiteral("Baru-123"));
      dlg.edtConfirmPassword->setText(QStringLiteral("Baru-123"));
      dlg.btnSave->click();
    });
    bool opened = false;
    QString title;
    int users = 0;
    {
      TfrmMain main;
      opened = main.Startup();
      title = main.windowTitle();
      if (main.db().Connected()) users = main.db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toInt();
      main.CompanyDlg()->DoClose(false);
    }
    SetLoginPromptHook({});
    SetChangePasswordHook({});
    SysMem = nullptr;
    qputenv("QUORVEL_CONFIG_DIR", saved);
    QCOMPARE(msgs.Texts, QStringList{InterruptedCreationQuestion(db)});
    QVERIFY(opened);
    QCOMPARE(title, QStringLiteral("Quorvel - SK Taman"));
    QCOMPARE(users, 1);
  }
  QVERIFY(!QFileInfo::exists(mark));
  const QStringList check = FbClient::Validate(QString(), QStringLiteral("SYSDBA"), QString(), db);
  QVERIFY2(!check.join(u'\n').contains(QStringLiteral("errors found")), qPrintable(check.join(u'\n')));
}

QV_REGISTER_TEST(tst_Program)
#include "tst_Program.moc"
