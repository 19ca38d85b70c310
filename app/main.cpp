// Start-up and shut-down of the program: the settings object, the translator, the splash window,
// the title, the time clock driver, the windows the modules plug in, the main window with its
// choice of school and its login, then the message loop.
#include <QApplication>
#include <QPointer>
#include <memory>

#include "app/ModuleForms.h"
#include "framework/Application.h"
#include "framework/General.h"
#include "framework/RbFuncReg.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "platform/clock/ZkClock.h"
#include "platform/db/FbClient.h"
#include "shell/kdMain.h"
#include "shell/kdSplash.h"

int main(int argc, char** argv) {
  // Its notify() shows an error an event handler let escape, and the program goes on.
  TApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quorvel"));
  QApplication::setApplicationName(QStringLiteral("quorvel"));
  QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
  SetProgramArguments(QApplication::arguments().mid(1));

  // The translator comes first, so every window can translate itself (also the settings
  // object's first-start question of the data folder); the settings object next, for the whole run.
  auto* translator = new TTranslator(&app);
  Q_UNUSED(translator);
  SysMem = new TSysMem(&app);

  // The splash window closes itself once the start-up handles events again.
  auto* splash = new TfrmSplash;
  splash->show();
  splash->repaint();
  QApplication::processEvents();

  SetAppTitle(DefaultAppTitle);

  // The report engine's own functions, and the factory layouts a new school is seeded with.
  InitReportEngine();

  // The network driver of the school's time clocks (the clock loading windows reach the clocks
  // through it; the comm key is read from the ini file each time a clock is connected).
  qv::clock::InstallZkClock();

  // The windows of the modules.
  RegisterModuleForms();

  int rc = 0;
  {
    auto main = std::make_unique<TfrmMain>();
    // SIGTERM (a workstation shutting down) or SIGINT: the program ends as on Exit, without its
    // question, while the engine closes the database (TfrmMain::EndOnSignal).
    static bool ending = false;
    FbClient::OnTerminationSignal([window = QPointer<TfrmMain>(main.get())] {
      QMetaObject::invokeMethod(qApp, [window] {
        ending = true;
        if (window) window->EndOnSignal();
        QCoreApplication::exit(0);
      }, Qt::QueuedConnection);
    });
    if (main->Startup() && !ending) {
      main->show();
      rc = QApplication::exec();
    }
  }
  // The application object's children go now: the settings object writes its registry values
  // (the translator stored the language when the program was about to quit).
  return rc;
}
