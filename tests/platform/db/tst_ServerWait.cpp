// A database server that stops answering (its process frozen, as by a network that drops its
// packets) never holds the program without a word: a call that waits on it is shown to the clerk
// after a few seconds with a way to stop waiting, a stopped wait leaves nothing half-saved and says
// so, and a server that answers nothing at all, not even a new connection, is given up within a
// bounded time. Each case runs a Firebird server of its own on a loopback port of its own, which
// it freezes (SIGSTOP) and thaws (SIGCONT); a thread thaws it at the latest after kThawSeconds, so
// a program that waits for ever still ends the case.
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
#include "platform/db/FbShim.h"
#include "platform/db/FbWait.h"
#include "platform/db/StatementWait.h"
#include "tests/support/Loopback.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kThawSeconds = 40;

// A Firebird server of the case's own (scripts/fbserver.sh on a port and a root of its own).
class OwnServer {
 public:
  OwnServer() {
    int port = 0;
    const int fd = qvtest::ListenOnLoopback(port);
    if (fd < 0) return;
    ::close(fd);
    port_ = port;
    root_ = dir_.filePath(QStringLiteral("server"));
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_FBSERVER_PORT"), QString::number(port_));
    env.insert(QStringLiteral("QUORVEL_FBSERVER_ROOT"), root_);
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("bash"), {qvtest::SourceDir() + QStringLiteral("/scripts/fbserver.sh"), QStringLiteral("start")});
    if (!script.waitForFinished(120000)) return;
    for (const QString& line : QString::fromLocal8Bit(script.readAllStandardOutput()).split(u'\n'))
      if (line.startsWith(QStringLiteral("export QUORVEL_TEST_SERVER_PASSWORD=")))
        password_ = line.section(u'=', 1);
    QFile pid(root_ + QStringLiteral("/server.pid"));
    if (pid.open(QIODevice::ReadOnly)) pid_ = QString::fromLatin1(pid.readAll()).trimmed().toLongLong();
  }
  ~OwnServer() {
    Thaw();
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_FBSERVER_PORT"), QString::number(port_));
    env.insert(QStringLiteral("QUORVEL_FBSERVER_ROOT"), root_);
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("bash"), {qvtest::SourceDir() + QStringLiteral("/scripts/fbserver.sh"), QStringLiteral("stop")});
    script.waitForFinished(60000);
  }
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;
  bool Usable() const { return pid_ > 0 && !password_.isEmpty(); }
  QString Host() const { return QStringLiteral("127.0.0.1/%1").arg(port_); }
  QString Database() const { return Host() + u':' + dir_.filePath(QStringLiteral("school.fdb")); }
  QString Password() const { return password_; }
  void Freeze() { ::kill(pid_t(pid_), SIGSTOP); }
  void Thaw() {
    if (pid_ > 0) ::kill(pid_t(pid_), SIGCONT);
  }
  // Thaws the server `seconds` from now (at the latest: a case may thaw it before).
  void ThawIn(int seconds) {
    const qint64 pid = pid_;
    std::thread([pid, seconds] {
      std::this_thread::sleep_for(std::chrono::seconds(seconds));
      ::kill(pid_t(pid), SIGCONT);
    }).detach();
  }

 private:
  QTemporaryDir dir_;
  QString root_;
  int port_ = 0;
  QString password_;
  qint64 pid_ = 0;
};

// What the wait handler was told, from the watchdog's thread.
struct Told {
  std::atomic<int> calls{0};
  std::atomic<bool> ended{false};  // it returned because the wait ended
  QMutex m;
  FbWait::TWait wait;
  qint64 shownAfterMs = 0;
};

}  // namespace

class tst_ServerWait : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() { FbWait::SetLimits(1, 6); }
  void cleanup() {
    FbWait::SetHandler({});
    FbWait::SetLimits(0, 0);
    StatementWait::SetHandler({});
    StatementWait::SetShowAfter(0);
  }

  // A statement the clerk may stop, on a server that freezes while it runs: the clerk sees its own
  // wait only (not the server watchdog's as well), and its Cancel, which the frozen server cannot
  // act on, closes the connection after a few seconds; the statement fails as a lost connection
  // and the connection opens again once the server answers.
  void frozenServerStatementCancelled() {
    OwnServer own;
    if (!own.Usable()) QSKIP("no Firebird server of the case's own could be started");
    FbClient::CreateDatabase(own.Database(), QStringLiteral("SYSDBA"), own.Password());
    DbConnection c;
    c.SetDatabaseName(own.Database());
    c.SetPassword(own.Password());
    c.Connect();
    std::atomic<int> serverWaits{0}, statementWaits{0};
    FbWait::SetHandler([&](const FbWait::TWait&, const std::function<bool()>& waiting) {
      ++serverWaits;
      while (waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return false;
    });
    StatementWait::SetShowAfter(200);
    StatementWait::SetHandler([&](const QString&, const std::function<bool()>&) {
      ++statementWaits;
      // The watchdog's moment passes first: it must leave this call to this wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      return true;
    });
    bool lost = false;
    {
      const StatementWait wait(c, QStringLiteral("Running the SQL statement"));
      own.Freeze();
      own.ThawIn(kThawSeconds);
      try {
        c.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS"));
      } catch (const EDatabaseError& e) {
        lost = e.IsConnectionLost();
      }
      QVERIFY(wait.Cancelled());
    }
    own.Thaw();
    QVERIFY(lost);
    QCOMPARE(statementWaits.load(), 1);
    QCOMPARE(serverWaits.load(), 0);
    QVERIFY(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS")).toInt() > 0);
    c.Disconnect();
  }

  // A save waits on a frozen server: after a second the clerk is shown which server does not
  // answer; what happens then is the case's.
  void frozenServer_data() {
    QTest::addColumn<QString>("clerk");    // "stops" the wait, or "waits"
    QTest::addColumn<QString>("server");   // "thaws" after 3 s, or stays "frozen"
    QTest::addColumn<bool>("committing");  // frozen before the commit (else before the INSERT)
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("rowsAfter");  // -1: not known
    QTest::newRow("the clerk stops a save") << "stops" << "frozen" << false
                                            << "did not answer, and the wait for it was stopped: the changes were not saved"
                                            << 0;
    QTest::newRow("the clerk stops a commit") << "stops" << "frozen" << true
                                              << "it is not known whether the server saved them" << -1;
    QTest::newRow("the server answers again") << "waits" << "thaws" << false << "" << 1;
    QTest::newRow("the server answers nothing, not even a new connection")
        << "waits" << "frozen" << false << "nor to a new connection, so the program stopped waiting for it: the changes "
                                           "were not saved"
        << 0;
  }
  void frozenServer() {
    QFETCH(QString, clerk);
    QFETCH(QString, server);
    QFETCH(bool, committing);
    QFETCH(QString, said);
    QFETCH(int, rowsAfter);
    OwnServer own;
    if (!own.Usable()) QSKIP("no Firebird server of the case's own could be started");
    FbClient::CreateDatabase(own.Database(), QStringLiteral("SYSDBA"), own.Password());
    DbConnection c;
    c.SetDatabaseName(own.Database());
    c.SetPassword(own.Password());
    c.Connect();
    c.ExecuteNonQuery(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"));

    Told told;
    const bool stops = clerk == u"stops";
    FbWait::SetHandler([&told, stops](const FbWait::TWait& wait, const std::function<bool()>& waiting) {
      {
        const QMutexLocker lock(&told.m);
        told.wait = wait;
        told.shownAfterMs = FbShim::SteadyMs() - wait.sinceMs;
      }
      ++told.calls;
      if (stops) return true;
      while (waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      told.ended = true;
      return false;
    });

    QString message;
    {
      std::optional<TransactionGuard> trx;
      try {
        trx.emplace(c);
        if (!committing) own.Freeze();
        if (server == u"thaws") own.ThawIn(3);
        own.ThawIn(kThawSeconds);
        c.ExecuteNonQuery(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'KEDAH')"));
        if (committing) own.Freeze();
        trx->Commit();
      } catch (const EDatabaseError& e) {
        message = e.Message();
        QVERIFY2(e.IsConnectionLost(), qPrintable(e.Message()));
      }
    }
    own.Thaw();
    QCOMPARE(told.calls.load(), 1);
    {
      const QMutexLocker lock(&told.m);
      QCOMPARE(told.wait.server, own.Host());
      QCOMPARE(told.wait.committing, committing);
      QVERIFY(told.shownAfterMs >= 1000);
    }
    if (said.isEmpty()) {
      QVERIFY2(message.isEmpty(), qPrintable(message));
      // Its window closed when the server answered (the watchdog's thread hears it a moment later).
      QTRY_VERIFY_WITH_TIMEOUT(told.ended.load(), 5000);
    } else {
      QVERIFY2(message.contains(QStringLiteral("The database server %1 ").arg(own.Host())) && message.contains(said),
               qPrintable(message));
    }
    // The connection is opened again by the next statement, and holds what was committed.
    const int rows = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt();
    if (rowsAfter >= 0) QCOMPARE(rows, rowsAfter);
    QVERIFY(c.Connected());
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (2, 'PERAK')"));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID = 2")).toInt(), 1);
    c.Disconnect();
  }
};

QV_REGISTER_TEST(tst_ServerWait)
#include "tst_ServerWait.moc"
