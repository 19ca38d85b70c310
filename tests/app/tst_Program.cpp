// The program itself as a child process on a school of its own: a SIGTERM (a workstation shutting
// down) or a SIGINT ends it, with exit code 0, and leaves its database sound. Killed while it
// makes a new school, the next start offers to make the school again.
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "framework/SysMems.h"
#include "framework/kvOpenDb.h"
#include "platform/db/FbClient.h"
#include "shell/ChgPass.h"
#include "shell/Login.h"
#include "shell/kdMain.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// Whether the process has the file open (the database attached).
bool HoldsFile(qint64 pid, const QString& file) {
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
    if (fd.symLinkTarget() == file) return true;
  return false;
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
  void endsOnSignal_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
  }
  void restartsAfterKilledCreation_data();
  void restartsAfterKilledCreation();
  void endsOnSignal() {
    QFETCH(int, signal);
    const QString made = qvtest::School::TemplateFile();
    if (made.isEmpty()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    QTemporaryDir dir;
    const QString db = QFileInfo(dir.filePath(QStringLiteral("SK.fdb"))).absoluteFilePath();
    QVERIFY(QFile::copy(made, db));
    QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The school the program opens at start: it waits at its login with the database attached.
    QDir(dir.path()).mkdir(QStringLiteral("cfg"));
    QFile ini(dir.filePath(QStringLiteral("cfg/quorvel.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Company%20List]\nSK=\"%1;%2\"\n\n[Company%20Version]\nSK=%3\n\n[Default]\nCompanyName=SK\n")
                  .arg(dir.path(), db, QStringLiteral(QUORVEL_VERSION))
                  .toUtf8());
    ini.close();
    QFile registry(dir.filePath(QStringLiteral("cfg/registry.ini")));
    QVERIFY(registry.open(QIODevice::WriteOnly));
    registry.write(QStringLiteral("[Default]\nDefaultDrive=%1\n").arg(dir.path()).toUtf8());
    registry.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVEL_CONFIG_DIR"), dir.filePath(QStringLiteral("cfg")));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUORVEL_PROGRAM), {});
    QVERIFY(program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(HoldsFile(program.processId(), db) || program.state() == QProcess::NotRunning, 30000);
    QVERIFY2(program.state() == QProcess::Running, "the program ended before it opened the school");

    ::kill(pid_t(program.processId()), signal);
    const bool ended = program.waitForFinished(30000);
    if (!ended) program.kill();
    QVERIFY2(ended, "the program went on running after the signal");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The database is sound and opens.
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
