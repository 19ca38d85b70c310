// A database server that stops answering never holds the program without a word: a call that waits
// on it is shown to the clerk after a few seconds with a way to stop waiting, a stopped wait leaves
// nothing half-saved and says so, and a server that answers nothing at all, not even a new
// connection, is given up within a bounded time. Each case runs a Firebird server of its own on a
// loopback port of its own, which stops answering in one of two ways: its process is frozen
// (SIGSTOP, then SIGCONT), or the network drops the packets of its port (the program reaches it
// through a port of the test's own that the case drops). Either way it answers again at the latest
// after kThawSeconds, so a program that waits for ever still ends the case.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
  int Port() const { return port_; }
  QString Path() const { return dir_.filePath(QStringLiteral("school.fdb")); }
  QString Database() const { return Host() + u':' + dir_.filePath(QStringLiteral("school.fdb")); }
  QString Password() const { return password_; }
  void Freeze() { ::kill(pid_t(pid_), SIGSTOP); }
  void Thaw() {
    if (pid_ > 0) ::kill(pid_t(pid_), SIGCONT);
  }

 private:
  QTemporaryDir dir_;
  QString root_;
  int port_ = 0;
  QString password_;
  qint64 pid_ = 0;
};

// Runs `what` on a thread of its own `seconds` from now, unless it is destroyed first (its
// destructor waits for a `what` that has begun).
class Later {
 public:
  Later(int seconds, std::function<void()> what)
      : thread_([this, seconds, what = std::move(what)] {
          {
            std::unique_lock lock(m_);
            if (cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return cancelled_; })) return;
          }
          what();
        }) {}
  ~Later() {
    {
      const std::lock_guard lock(m_);
      cancelled_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  Later(const Later&) = delete;
  Later& operator=(const Later&) = delete;

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool cancelled_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

// A loopback port in front of a server's port that the case can drop, as a network that drops the
// packets of a port does: while dropped, nothing passes on the connections made through it (not
// even their end), and a new connection is taken but never reaches the server. When the port is
// given back, new connections pass again, and the connections the drop caught either pass again
// from where they stopped (the network came back before either side gave up) or stay dead: nothing
// more passes on them, so the server never hears that the workstation gave its connection up.
//
// One thread relays, on non-blocking sockets only: it waits in poll() alone, and a pipe wakes it
// for each change of the port and for its end. Drop returns once the thread passes nothing more,
// and the thread ends when the port is destroyed, whatever its connections hold.
class DroppingPort {
 public:
  enum class Caught { PassAgain, StayDead };

  explicit DroppingPort(int serverPort) : serverPort_(serverPort) {
    listen_ = qvtest::ListenOnLoopback(port_);
    if (listen_ < 0) return;
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0 || !NonBlocking(listen_)) {
      Close(listen_);
      return;
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~DroppingPort() {
    if (thread_.joinable()) {
      Ask(Command::End);
      thread_.join();
    }
    for (std::vector<Link>* links : {&live_, &held_, &dead_})
      for (Link& l : *links) Close(l);
    Close(listen_);
    Close(wake_[0]);
    Close(wake_[1]);
  }
  DroppingPort(const DroppingPort&) = delete;
  DroppingPort& operator=(const DroppingPort&) = delete;
  bool Usable() const { return thread_.joinable(); }
  int Port() const { return port_; }
  // Returns once nothing more passes through the port.
  void Drop() { Ask(Command::Drop); }
  void GiveBack(Caught caught) { Ask(caught == Caught::PassAgain ? Command::PassAgain : Command::KeepDead); }

 private:
  enum class Command { Drop, PassAgain, KeepDead, End };
  // A connection through the port: the program's side, the server's (-1 until it is made), and
  // what each side sent that the other has not taken yet.
  struct Link {
    int client = -1, server = -1;
    bool connecting = false;
    std::string toServer, toClient;
    bool clientEnded = false, serverEnded = false;  // the side sent its end (read 0)
    bool serverShut = false, clientShut = false;   // that end was passed on
  };
  static constexpr std::size_t kBufferMax = 1 << 20;

  static bool NonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  }
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  static void Close(Link& l) {
    Close(l.client);
    Close(l.server);
  }

  // Hands the thread a command and returns once it has carried it out.
  void Ask(Command c) {
    std::unique_lock lock(m_);
    commands_.push_back(c);
    const quint64 ticket = ++asked_;
    const char byte = 1;
    if (::write(wake_[1], &byte, 1) < 0) {
      // The pipe is full: the thread is woken already.
    }
    cv_.wait(lock, [&] { return done_ >= ticket || ended_; });
  }

  // Starts the server's side of a link (not blocking); false when it cannot be made.
  bool ConnectServer(Link& l) const {
    l.server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (l.server < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(quint16(serverPort_));
    if (::connect(l.server, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return true;
    l.connecting = errno == EINPROGRESS;
    return l.connecting;
  }

  // Carries out the commands asked; false once the thread is to end.
  bool TakeCommands() {
    {
      char drain[64];
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
    }
    const std::lock_guard lock(m_);
    bool go_on = true;
    for (const Command c : commands_) {
      switch (c) {
        case Command::Drop:
          // What was passing stops where it is.
          dropped_ = true;
          held_.insert(held_.end(), std::make_move_iterator(live_.begin()), std::make_move_iterator(live_.end()));
          live_.clear();
          break;
        case Command::PassAgain:
          dropped_ = false;
          for (Link& l : held_) {
            if (l.server < 0 && !ConnectServer(l)) {
              Close(l);
              continue;
            }
            live_.push_back(std::move(l));
          }
          held_.clear();
          break;
        case Command::KeepDead:
          dropped_ = false;
          dead_.insert(dead_.end(), std::make_move_iterator(held_.begin()), std::make_move_iterator(held_.end()));
          held_.clear();
          break;
        case Command::End: go_on = false; break;
      }
    }
    commands_.clear();
    done_ = asked_;
    cv_.notify_all();
    return go_on;
  }

  // Reads what `from` sent into `buffer`; false when the link failed.
  static bool Take(int from, std::string& buffer, bool& ended) {
    char chunk[65536];
    while (!ended && buffer.size() < kBufferMax) {
      const ssize_t n = ::recv(from, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        buffer.append(chunk, std::size_t(n));
      } else if (n == 0) {
        ended = true;
      } else {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      }
    }
    return true;
  }
  // Passes on what `buffer` holds to `to`, and the end once all of it has passed; false when the
  // link failed.
  static bool Give(int to, std::string& buffer, bool ended, bool& shut) {
    while (!buffer.empty()) {
      const ssize_t n = ::send(to, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      buffer.erase(0, std::size_t(n));
    }
    if (ended && !shut) {
      ::shutdown(to, SHUT_WR);
      shut = true;
    }
    return true;
  }

  void Run() {
    std::vector<pollfd> fds;
    std::vector<std::pair<int, int>> at;  // each live link's entries in fds: its two sides
    while (TakeCommands()) {
      fds.assign({{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}});
      at.clear();
      for (const Link& l : live_) {
        short c = 0, s = 0;
        if (!l.clientEnded && l.toServer.size() < kBufferMax) c |= POLLIN;
        if (!l.toClient.empty()) c |= POLLOUT;
        if (l.connecting) {
          s = POLLOUT;
        } else {
          if (!l.serverEnded && l.toClient.size() < kBufferMax) s |= POLLIN;
          if (!l.toServer.empty()) s |= POLLOUT;
        }
        at.emplace_back(int(fds.size()), int(fds.size()) + 1);
        fds.push_back({l.client, c, 0});
        fds.push_back({l.server, s, 0});
      }
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        break;  // nothing passes any more
      }
      // Each live link as far as it goes now; a link that fails is closed on both sides.
      std::vector<Link> still;
      for (std::size_t i = 0; i < live_.size(); ++i) {
        Link& l = live_[i];
        const short client = fds[std::size_t(at[i].first)].revents, server = fds[std::size_t(at[i].second)].revents;
        bool ok = !(client & POLLERR) && (l.connecting || !(server & POLLERR));
        if (ok && l.connecting && server) {
          int error = 0;
          socklen_t size = sizeof error;
          ok = ::getsockopt(l.server, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
          l.connecting = false;
        }
        if (ok) ok = Take(l.client, l.toServer, l.clientEnded);
        if (ok && !l.connecting) ok = Take(l.server, l.toClient, l.serverEnded);
        if (ok && !l.connecting) ok = Give(l.server, l.toServer, l.clientEnded, l.serverShut);
        if (ok) ok = Give(l.client, l.toClient, l.serverEnded, l.clientShut);
        if (ok && !(l.serverShut && l.clientShut)) {
          still.push_back(std::move(l));
        } else {
          Close(l);
        }
      }
      live_ = std::move(still);
      if (fds[1].revents & POLLIN) {
        for (;;) {
          Link l;
          l.client = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
          if (l.client < 0) break;
          if (dropped_) {
            held_.push_back(std::move(l));  // taken; passed on only if the drop's connections pass again
          } else if (ConnectServer(l)) {
            live_.push_back(std::move(l));
          } else {
            Close(l);
          }
        }
      }
    }
    const std::lock_guard lock(m_);
    ended_ = true;
    cv_.notify_all();
  }

  int serverPort_ = 0;
  int port_ = 0;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  // The thread's own while it runs (the destructor's after it ended).
  bool dropped_ = false;
  std::vector<Link> live_, held_, dead_;
  // The commands for the thread.
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Command> commands_;
  quint64 asked_ = 0, done_ = 0;
  bool ended_ = false;  // the thread carries out no more commands
  std::thread thread_;
};

// A server of the case's own that stops answering as the case says: "frozen" (its process
// stopped) or "dropped" (the network between it and the program drops the packets of its port: the
// program reaches it through a DroppingPort). Once lost, it answers again at the latest
// kThawSeconds later, so a program that waits for ever still ends the case.
class LosingServer {
 public:
  explicit LosingServer(const QString& how) : dropped_(how == u"dropped") {
    if (dropped_ && own_.Usable()) port_.emplace(own_.Port());
  }
  bool Usable() const { return own_.Usable() && (!dropped_ || port_->Usable()); }
  // The server as the program reaches it ("host/port").
  QString Host() const { return dropped_ ? QStringLiteral("127.0.0.1/%1").arg(port_->Port()) : own_.Host(); }
  // The school's database as the program reaches it, and past the port that drops.
  QString Database() const { return Host() + u':' + own_.Path(); }
  QString DirectDatabase() const { return own_.Database(); }
  QString Password() const { return own_.Password(); }
  void Lose() {
    if (dropped_)
      port_->Drop();
    else
      own_.Freeze();
    AnswerIn(kThawSeconds);
  }
  // It answers again: a frozen server goes on where it stopped; a dropped port passes new
  // connections again, and the ones the drop caught pass again or stay dead.
  void Answer(DroppingPort::Caught caught = DroppingPort::Caught::PassAgain) {
    if (dropped_)
      port_->GiveBack(caught);
    else
      own_.Thaw();
  }
  void AnswerIn(int seconds) { later_.push_back(std::make_unique<Later>(seconds, [this] { Answer(); })); }

 private:
  const bool dropped_;
  OwnServer own_;
  std::optional<DroppingPort> port_;
  std::vector<std::unique_ptr<Later>> later_;  // first to go: before the port and the server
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

  // A statement the clerk may stop, on a server that stops answering while it runs: the clerk sees
  // its own wait only (not the server watchdog's as well), and its Cancel, which the server never
  // hears, closes the connection after a few seconds; the statement fails as a lost connection and
  // the connection opens again once the server answers.
  void statementCancelled_data() { Ways(); }
  void statementCancelled() {
    QFETCH(QString, how);
    LosingServer server(how);
    if (!server.Usable()) QSKIP("no Firebird server of the case's own could be started");
    DbConnection c;
    Open(c, server);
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
      server.Lose();
      try {
        c.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS"));
      } catch (const EDatabaseError& e) {
        lost = e.IsConnectionLost();
      }
      QVERIFY(wait.Cancelled());
    }
    server.Answer();
    QVERIFY(lost);
    QCOMPARE(statementWaits.load(), 1);
    QCOMPARE(serverWaits.load(), 0);
    QVERIFY(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS")).toInt() > 0);
    c.Disconnect();
  }

  // A save waits on a server that stops answering: after a second the clerk is shown which server
  // does not answer; what happens then is the case's.
  void saveWaits_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("clerk");    // "stops" the wait, or "waits"
    QTest::addColumn<QString>("server");   // "answers" again after 3 s, or stays "lost"
    QTest::addColumn<bool>("committing");  // lost before the commit (else before the INSERT)
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("rowsAfter");  // -1: not known
    for (const auto& [how, name] : kWays) {
      const auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s, %s", what, name); };
      row("the clerk stops a save") << how << "stops" << "lost" << false
                                    << "did not answer, and the wait for it was stopped: the changes were not saved" << 0;
      row("the clerk stops a commit") << how << "stops" << "lost" << true
                                      << "it is not known whether the server saved them" << -1;
      row("the server answers again") << how << "waits" << "answers" << false << "" << 1;
      row("the server answers nothing, not even a new connection")
          << how << "waits" << "lost" << false
          << "nor to a new connection, so the program stopped waiting for it: the changes were not saved" << 0;
    }
  }
  void saveWaits() {
    QFETCH(QString, how);
    QFETCH(QString, clerk);
    QFETCH(QString, server);
    QFETCH(bool, committing);
    QFETCH(QString, said);
    QFETCH(int, rowsAfter);
    LosingServer own(how);
    if (!own.Usable()) QSKIP("no Firebird server of the case's own could be started");
    DbConnection c;
    Open(c, own);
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
        if (!committing) own.Lose();
        if (server == u"answers") own.AnswerIn(3);
        c.ExecuteNonQuery(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'KEDAH')"));
        if (committing) own.Lose();
        trx->Commit();
      } catch (const EDatabaseError& e) {
        message = e.Message();
        QVERIFY2(e.IsConnectionLost(), qPrintable(e.Message()));
      }
    }
    own.Answer();
    QCOMPARE(told.calls.load(), 1);
    {
      const QMutexLocker lock(&told.m);
      QCOMPARE(told.wait.server, own.Host());
      QCOMPARE(told.wait.committing, committing);
      QCOMPARE(told.wait.purpose, committing ? FbWait::Purpose::Commit : FbWait::Purpose::Save);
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
    // The connection is opened again by the next statement, and holds what was committed. A
    // server just thawed on a busy machine may take a while to take it: the clerk waits for it.
    FbWait::SetHandler([](const FbWait::TWait&, const std::function<bool()>& waiting) {
      while (waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return false;
    });
    const int rows = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt();
    if (rowsAfter >= 0) QCOMPARE(rows, rowsAfter);
    QVERIFY(c.Connected());
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (2, 'PERAK')"));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID = 2")).toInt(), 1);
    c.Disconnect();
  }

  // A server that stops answering while a workstation is idle, then answers again: frozen (its
  // process stopped), or its port dropped by the network (the server never hears the workstation
  // give its connection up). What was asked for is told in its own words: a read that the clerk
  // asked for could not be read, and one the clerk did not ask for (a window reading its record
  // again as it comes to the front) says nothing. The next action connects again, and waits for
  // the new connection in the same window, with Stop Waiting. Once the server answers, the
  // connection the program gave up is ended on the server, so it holds nothing and counts as
  // nobody's.
  void serverLost_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("asked");
    for (const auto& [how, name] : kWays) {
      QTest::addRow("%s, a read the clerk asked for", name) << QString::fromLatin1(how) << true;
      QTest::addRow("%s, a read the clerk did not ask for", name) << QString::fromLatin1(how) << false;
    }
  }
  void serverLost() {
    QFETCH(QString, how);
    QFETCH(bool, asked);
    LosingServer server(how);
    if (!server.Usable()) QSKIP("no Firebird server of the case's own could be started");
    DbConnection c;
    Open(c, server);
    const qint64 first = c.AttachmentId();
    QVERIFY(first > 0);
    QCOMPARE(first, c.Scalar(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong());

    struct Seen {
      QMutex m;
      QList<FbWait::Purpose> purposes;
      QList<qint64> shownAfterMs;
      QStringList servers;
    } seen;
    std::atomic<bool> stopConnect{true};
    FbWait::SetHandler([&](const FbWait::TWait& wait, const std::function<bool()>& waiting) {
      {
        const QMutexLocker lock(&seen.m);
        seen.purposes << wait.purpose;
        seen.shownAfterMs << FbShim::SteadyMs() - wait.sinceMs;
        seen.servers << wait.server;
      }
      if (wait.purpose == FbWait::Purpose::Connect && stopConnect) return true;
      while (waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return false;
    });
    server.Lose();
    QString said;
    bool aborted = false;
    try {
      std::optional<DbConnection::Unasked> unasked;
      if (!asked) unasked.emplace(c);
      c.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
      said = QStringLiteral("(read)");
    } catch (const EDatabaseError& e) {
      said = e.Message();
    } catch (const EAbort&) {
      aborted = true;
    }
    if (asked) {
      QVERIFY2(said.contains(QStringLiteral("The database server %1 did not answer, nor to a new connection, so the "
                                            "program stopped waiting for it: what was asked for could not be read. "
                                            "Nothing was changed")
                                 .arg(server.Host())),
               qPrintable(said));
      QVERIFY2(!said.contains(QStringLiteral("saved")), qPrintable(said));
    } else {
      QVERIFY2(aborted && said.isEmpty(), qPrintable(said));
    }
    {
      const QMutexLocker lock(&seen.m);
      QCOMPARE(seen.purposes, QList<FbWait::Purpose>{FbWait::Purpose::Read});
    }
    QVERIFY(!c.Connected());

    // The next action, with the server still gone: the new connection is waited for in the
    // window, and Stop Waiting gives it up at once.
    said.clear();
    try {
      c.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
    } catch (const EDatabaseError& e) {
      said = e.Message();
    }
    {
      const QMutexLocker lock(&seen.m);
      QCOMPARE(seen.purposes, (QList<FbWait::Purpose>{FbWait::Purpose::Read, FbWait::Purpose::Connect}));
      for (const qint64 ms : seen.shownAfterMs) QVERIFY2(ms >= 1000, qPrintable(QString::number(ms)));
      QCOMPARE(seen.servers, QStringList(2, server.Host()));
    }
    QVERIFY2(said.contains(QStringLiteral("The database server %1 did not answer a new connection, and the wait for it "
                                          "was stopped")
                               .arg(server.Host())),
             qPrintable(said));

    // The server answers again (the connections the dropped port caught stay dead): the next
    // action connects, and the connection given up is ended.
    stopConnect = false;
    server.Answer(DroppingPort::Caught::StayDead);
    QVERIFY(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS")).toInt() > 0);
    QVERIFY(c.AttachmentId() != first);
    DbConnection direct;
    direct.SetDatabaseName(server.DirectDatabase());
    direct.SetPassword(server.Password());
    direct.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(
        direct.Scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"), {first}).toInt(), 0,
        5000);
    QVERIFY(DbConnection::GivenUpAttachments(server.Database()).isEmpty());
    direct.Disconnect();
    c.Disconnect();
  }

 private:
  // The two ways a server stops answering, as the rows of a table.
  static constexpr std::pair<const char*, const char*> kWays[] = {{"frozen", "server frozen"},
                                                                   {"dropped", "port dropped"}};
  static void Ways() {
    QTest::addColumn<QString>("how");
    for (const auto& [how, name] : kWays) QTest::newRow(name) << QString::fromLatin1(how);
  }
  // A new school database on the server, and the connection to it as the program makes it.
  static void Open(DbConnection& c, const LosingServer& server) {
    FbClient::CreateDatabase(server.DirectDatabase(), QStringLiteral("SYSDBA"), server.Password());
    c.SetDatabaseName(server.Database());
    c.SetPassword(server.Password());
    c.Connect();
  }
};

QV_REGISTER_TEST(tst_ServerWait)
#include "tst_ServerWait.moc"
