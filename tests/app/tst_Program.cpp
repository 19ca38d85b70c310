// The program itself as a child process on a school of its own: a SIGTERM (a workstation shutting
// down) or a SIGINT ends it, with exit code 0, and leaves its database sound.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "platform/db/FbClient.h"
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
}  // namespace

class tst_Program : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void endsOnSignal_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
  }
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

QV_REGISTER_TEST(tst_Program)
#include "tst_Program.moc"
