#include "ServerWait.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Translat.h"
#include "platform/db/FbShim.h"
#include "platform/db/FbWait.h"
#include "platform/db/StatementWait.h"
#include "WaitDlg.h"

extern char** environ;

namespace {

constexpr auto kSwitch = "--server-wait";
constexpr auto kStatementSwitch = "--statement-wait";

// Starts a window's process: the program with `args` (with no signal blocked: the program blocks
// SIGTERM in its threads).
pid_t StartWindow(const QByteArray& program, const QList<QByteArray>& args) {
  std::vector<char*> argv{const_cast<char*>(program.constData())};
  for (const QByteArray& a : args) argv.push_back(const_cast<char*>(a.constData()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  // The window's process keeps none of the program's files and connections.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.constData(), &files, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : 0;
}

// Shows the window of `args` until the wait ends (false) or the clerk stops it (true).
bool ShowWait(const QByteArray& program, const QList<QByteArray>& args, const std::function<bool()>& waiting) {
  const pid_t pid = StartWindow(program, args);
  if (!pid) {
    while (waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return false;
  }
  bool running = true, stop = false;
  while (waiting()) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      running = false;
      // Stopped by the clerk (the button or the window closed); a window that could not be shown
      // (no display) stops nothing.
      stop = WIFEXITED(status) && WEXITSTATUS(status) == kStopWaiting;
      if (stop) break;
      while (waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (running) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 30 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::kill(pid, 0) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  return stop;
}

// What the wait is for, as the window's process is told it.
QByteArray PurposeWord(FbWait::Purpose purpose) {
  switch (purpose) {
    case FbWait::Purpose::Read: return "read";
    case FbWait::Purpose::Commit: return "commit";
    case FbWait::Purpose::Connect: return "connect";
    case FbWait::Purpose::Save: break;
  }
  return "save";
}

}  // namespace

QString ServerWaitWhy(const QString& purpose) {
  if (purpose == u"read")
    return QStringLiteral("What was asked for is not read until the server answers; nothing is changed. Stop waiting to "
                          "go on working.");
  if (purpose == u"connect")
    return QStringLiteral("The program waits for the server to take a new connection; nothing is changed until it "
                          "does. Stop waiting to go on working: the window keeps what was typed.");
  return QStringLiteral("The change is not saved until the server answers. Stop waiting to go on working: the window "
                        "keeps what was typed.");
}

void InstallServerWaitWindow(const QString& program) {
  const QByteArray file = QFile::encodeName(program);
  FbWait::SetHandler([file](const FbWait::TWait& wait, const std::function<bool()>& waiting) {
    return ShowWait(file,
                    {kSwitch, wait.server.toUtf8(), QByteArray::number((FbShim::SteadyMs() - wait.sinceMs) / 1000),
                     PurposeWord(wait.purpose)},
                    waiting);
  });
}

bool IsServerWaitCall(int argc, char** argv) { return argc >= 4 && std::strcmp(argv[1], kSwitch) == 0; }

void InstallStatementWaitWindow(const QString& program) {
  const QByteArray file = QFile::encodeName(program);
  StatementWait::SetHandler([file](const QString& what, const std::function<bool()>& waiting) {
    return ShowWait(file, {kStatementSwitch, what.toUtf8()}, waiting);
  });
}

bool IsStatementWaitCall(int argc, char** argv) { return argc >= 3 && std::strcmp(argv[1], kStatementSwitch) == 0; }

std::unique_ptr<TfrmWaitDlg> MakeStatementWaitWindow(const QString& what) {
  auto window = std::make_unique<TfrmWaitDlg>();
  window->SetWaitText(what);
  window->ShowCancel();
  return window;
}

int RunStatementWaitWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quorvel"));
  QApplication::setApplicationName(QStringLiteral("quorvel"));
  // The dictionary and the language of the program (the window is translated as it is shown); the
  // process writes nothing back (the translator is left to the end of the process).
  new TTranslator;
  const std::unique_ptr<TfrmWaitDlg> window = MakeStatementWaitWindow(QString::fromUtf8(argv[2]));
  // Cancel, Esc and the window closed all stop the statement; the program ends the process itself
  // when the statement ends.
  QObject::connect(window->btnCancel, &QPushButton::clicked, &app, [] { QCoreApplication::exit(kStopWaiting); });
  QObject::connect(window.get(), &QDialog::finished, &app, [] { QCoreApplication::exit(kStopWaiting); });
  window->show();
  return QApplication::exec();
}

int RunServerWaitWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quorvel"));
  QApplication::setApplicationName(QStringLiteral("quorvel"));
  const QString server = QString::fromUtf8(argv[2]);
  const qint64 waitedBefore = QByteArray(argv[3]).toLongLong();
  // The dictionary and the language of the program; the process writes nothing back (the
  // translator is left to the end of the process).
  auto* translator = new TTranslator;
  const auto tr = [translator](const char* text) { return translator->Tr(QString::fromUtf8(text)); };

  QDialog window;
  window.setWindowFlag(Qt::WindowStaysOnTopHint);
  window.setWindowTitle(tr("Database Server Not Answering"));
  auto* icon = new QLabel;
  icon->setPixmap(window.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  auto* what = new QLabel(tr("The database server does not answer.") + QStringLiteral("\n") + server);
  auto* seconds = new QLabel;
  const QString purpose = argc >= 5 ? QString::fromUtf8(argv[4]) : QStringLiteral("save");
  auto* why = new QLabel(translator->Tr(ServerWaitWhy(purpose)));
  why->setWordWrap(true);
  auto* stop = new QPushButton(tr("Stop Waiting"));
  QObject::connect(stop, &QPushButton::clicked, &window, &QDialog::reject);
  auto* text = new QVBoxLayout;
  text->addWidget(what);
  text->addWidget(seconds);
  text->addWidget(why);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(stop);
  auto* layout = new QVBoxLayout(&window);
  layout->addLayout(top);
  layout->addLayout(buttons);
  window.setMinimumWidth(420);

  QElapsedTimer clock;
  clock.start();
  const QString secondsText = tr("Seconds waited:");
  const auto tick = [&] { seconds->setText(secondsText + u' ' + QString::number(waitedBefore + clock.elapsed() / 1000)); };
  tick();
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &window, tick);
  timer.start(500);
  // Stop Waiting and the window closed both stop the wait; the program ends the process itself
  // when the server answers.
  window.exec();
  return kStopWaiting;
}
