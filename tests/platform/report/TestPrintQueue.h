#pragma once
// A print queue of the test's own on this machine's CUPS scheduler: a raw queue to a port of the
// loopback nobody listens on (a job it takes waits there; nothing reaches paper), taking or
// refusing jobs as the test makes it, removed with its jobs when the test ends. It is made with the
// print system's own commands (lpadmin, cupsreject, cupsaccept, cancel, lpstat), which need the
// scheduler running and the rights of its administrators (root, or the group lpadmin).
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace rptest {

class TestPrintQueue {
 public:
  explicit TestPrintQueue(const QString& tag = QStringLiteral("q")) {
    name_ = QStringLiteral("quorvel_test_%1_%2").arg(tag).arg(QCoreApplication::applicationPid());
    QString out;
    if (!Run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out) || !out.contains(QStringLiteral("scheduler is running"))) {
      skip_ = QStringLiteral("no CUPS scheduler runs on this machine (scripts/test.sh starts one where it is installed)");
      return;
    }
    if (!Run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name_, QStringLiteral("-v"), QStringLiteral("socket://127.0.0.1:9"), QStringLiteral("-E")}, &out)) {
      skip_ = QStringLiteral("lpadmin cannot make a queue here (the test needs the rights of the print system's administrators): ") + out;
      return;
    }
    made_ = true;
  }
  ~TestPrintQueue() {
    if (!made_) return;
    Run(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("-x"), name_});
    Run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name_});
  }
  TestPrintQueue(const TestPrintQueue&) = delete;
  TestPrintQueue& operator=(const TestPrintQueue&) = delete;

  // Why there is no queue; empty when there is one.
  const QString& skipReason() const { return skip_; }
  const QString& name() const { return name_; }
  // The queue refuses jobs from now on (with the reason, or CUPS's own), or takes them again.
  bool reject(const QString& reason = {}) {
    QStringList args;
    if (!reason.isEmpty()) args << QStringLiteral("-r") << reason;
    return Run(QStringLiteral("cupsreject"), args << name_);
  }
  bool accept() { return Run(QStringLiteral("cupsaccept"), {name_}); }
  // The queue stops printing (cupsdisable): it still takes jobs, which wait.
  bool stop() { return Run(QStringLiteral("cupsdisable"), {name_}); }
  // The jobs the queue was given, waiting or done.
  int jobs() const {
    QString out;
    Run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), name_}, &out);
    int n = 0;
    for (const QString& line : out.split(u'\n')) n += line.startsWith(name_ + u'-') ? 1 : 0;
    return n;
  }

 private:
  static bool Run(const QString& program, const QStringList& args, QString* out = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ran = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out) *out = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(5000);
    }
    return ran;
  }
  QString name_, skip_;
  bool made_ = false;
};

}  // namespace rptest
