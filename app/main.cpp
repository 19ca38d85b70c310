// Start-up and shut-down of the program: the settings object, the translator, the splash window,
// the title, the time clock driver, the windows the modules plug in, the main window with its
// choice of school and its login, then the message loop; at the end the database engine's own
// shutdown, bounded so that the program ends every time.
#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <memory>

#include "BuildStamp.h"
#include "app/ModuleForms.h"
#include "attendance/BioClockRun.h"
#include "framework/Application.h"
#include "framework/General.h"
#include "framework/RbFuncReg.h"
#include "framework/ServerWait.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "platform/clock/ZkClock.h"
#include "platform/db/FbClient.h"
#include "platform/db/FbEngine.h"
#include "platform/report/ReportOutputs.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/kdMain.h"
#include "shell/kdSplash.h"

namespace {
// Tells the user once (again when the folder or its group changes) that the engine's locks are
// kept in a folder of his own, and why.
void TellOwnLockFolder(const FbEngine::TLockFolder& locks) {
  if (locks.problem.isEmpty()) return;
  qv::settings::RegistryKey reg;
  const QString told = locks.path + u';' + locks.group;
  if (reg.ReadString(QStringLiteral("Default"), QStringLiteral("OwnEngineLockFolder")) == told) return;
  MessageDlg(TMsgKind::Warning, locks.problem);
  reg.WriteString(QStringLiteral("Default"), QStringLiteral("OwnEngineLockFolder"), told);
}

int Run(int argc, char** argv, const FbEngine::TLockFolder& locks) {
  // A desktop without a session bus: the first window does not wait for a try to start one.
  NoteMissingSessionBus();
  // Its notify() shows an error an event handler let escape, and the program goes on.
  TApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quorvel"));
  QApplication::setApplicationName(QStringLiteral("quorvel"));
  QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
  SetProgramArguments(QApplication::arguments().mid(1));
  // A database server that keeps a call waiting is shown in a window of a process of its own.
  InstallServerWaitWindow(QApplication::applicationFilePath());
  // So is a statement the clerk may stop (the query tool's), with its Cancel.
  InstallStatementWaitWindow(QApplication::applicationFilePath());

  // SIGTERM (a workstation shutting down) or SIGINT: the program ends as on Exit, without its
  // question, while the engine closes the database (TfrmMain::EndOnSignal); before the main window
  // is made (the first start's question of the data folder) the dialog shown is closed.
  static QPointer<TfrmMain> mainWindow;
  static bool ending = false;
  FbClient::OnTerminationSignal([] {
    QMetaObject::invokeMethod(qApp, [] {
      ending = true;
      if (mainWindow)
        mainWindow->EndOnSignal();
      else
        CloseDialogsForTheEnd(qApp);
      QCoreApplication::exit(0);
    }, Qt::QueuedConnection);
  });

  // The translator comes first, so every window can translate itself (also the settings
  // object's first-start question of the data folder); the settings object next, for the whole run.
  auto* translator = new TTranslator(&app);
  Q_UNUSED(translator);
  SysMem = new TSysMem(&app);
  if (ending) return 0;
  TellOwnLockFolder(locks);

  // The splash window closes itself once the start-up handles events again.
  auto* splash = new TfrmSplash;
  splash->show();
  splash->repaint();
  QApplication::processEvents();

  SetAppTitle(ProgramTitle(QStringLiteral(QUORVEL_BUILD)));

  // The report engine's own functions, and the factory layouts a new school is seeded with.
  InitReportEngine();

  // The network driver of the school's time clocks (the clock loading windows reach the clocks
  // through it; the comm keys are read from the ini file each time a loading starts).
  qv::clock::InstallZkClock(&ReadClockOptions);

  // The windows of the modules.
  RegisterModuleForms();

  int rc = 0;
  {
    auto main = std::make_unique<TfrmMain>();
    mainWindow = main.get();
    if (!ending && main->Startup() && !ending) {
      main->show();
      rc = QApplication::exec();
    }
  }
  // The application object's children go now: the settings object writes its registry values
  // (the translator stored the language when the program was about to quit).
  return rc;
}
}  // namespace

int main(int argc, char** argv) {
  // The window of a wait on a database server (started by the program itself): nothing else.
  if (IsServerWaitCall(argc, argv)) return RunServerWaitWindow(argc, argv);
  if (IsStatementWaitCall(argc, argv)) return RunStatementWaitWindow(argc, argv);
  // The allocator keeps the memory of a report's pages for the next (a clerk prints class after
  // class in one session).
  qv::report::KeepPageBuffers();
  // SIGTERM (a workstation shutting down) and SIGINT come to a thread of the program's own, before
  // any thread starts: whatever the engine is doing then, the program ends.
  FbEngine::CatchTerminationSignals();
  // The embedded engine keeps its locks in the program's own folder (not the one every Firebird
  // program of the computer shares); the engine reads it when it loads.
  const FbEngine::TLockFolder locks = FbEngine::UseProgramLockFolder();
  if (!locks.problem.isEmpty())
    std::fprintf(stderr, "%s\n", qPrintable(locks.problem));
  const int rc = Run(argc, argv, locks);
  // Every window and the school's connection are closed: the engine is shut down in order, and the
  // program ends even when the engine does not finish.
  FbEngine::EndProcess(rc);
}
