// Start-up and shut-down of the program: the settings object, the translator, the splash window,
// the title, the time clock driver, the windows the modules plug in, the main window with its
// choice of school and its login, then the message loop.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/ModuleForms.h"
#include "framework/Application.h"
#include "framework/General.h"
#include "framework/RbFuncReg.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "platform/clock/ZkClock.h"
#include "platform/db/FbClient.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/kdMain.h"
#include "shell/kdSplash.h"

int main(int argc, char** argv) {
  // Its notify() shows an error an event handler let escape, and the program goes on.
  TApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quorvel"));
  QApplication::setApplicationName(QStringLiteral("quorvel"));
  QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
  SetProgramArguments(QApplication::arguments().mid(1));

  // The settings object comes first of all and lives for the whole run; the translator next, so
  // every window can translate itself.
  SysMem = new TSysMem(&app);
  auto* translator = new TTranslator(&app);
  Q_UNUSED(translator);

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
    // question, while the engine closes the database. Nobody may be there to answer: from now on
    // every message goes to the error output and is answered No (or OK), so a window that meets
    // the closed database on its way out cannot hold the program open. An open dialog (the login,
    // a message) is closed first; the main window closes its windows and the school; the program
    // ends whatever that closing met.
    static bool ending = false;
    FbClient::OnTerminationSignal([window = QPointer<TfrmMain>(main.get())] {
      QMetaObject::invokeMethod(qApp, [window] {
        ending = true;
        SetMessageHook([](TMsgKind, const QString& text, QMessageBox::StandardButtons buttons) {
          std::fprintf(stderr, "%s\n", qPrintable(text));
          return buttons.testFlag(QMessageBox::No)       ? QMessageBox::No
                 : buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                         : QMessageBox::Ok;
        });
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
        try {
          if (window && window->isVisible()) window->CloseWithoutAsking();
        } catch (const std::exception& e) {
          std::fprintf(stderr, "%s\n", e.what());
        }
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
