// Start-up and shut-down wiring of the program.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "framework/General.h"
#include "framework/SysMems.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quorvel"));
  QApplication::setApplicationName(QStringLiteral("quorvel"));
  QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
  SetProgramArguments(QApplication::arguments().mid(1));

  // The settings object comes first of all and lives for the whole run.
  SysMem = new TSysMem(&app);

  SetAppTitle(DefaultAppTitle);
  QApplication::setApplicationDisplayName(AppTitleWithoutVersion());

  QMainWindow main;
  main.setObjectName(QStringLiteral("frmMain"));
  main.setWindowTitle(AppTitleWithoutVersion());
  auto* label = new QLabel(AppTitle(), &main);
  label->setAlignment(Qt::AlignCenter);
  main.setCentralWidget(label);
  main.resize(800, 600);
  main.show();
  const int rc = QApplication::exec();
  delete SysMem;
  return rc;
}
