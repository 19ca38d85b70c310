/*
 * Keeps an exception thrown in an event handler from passing out through Qt's event loop: notify()
 * delivers each event inside DeliverGuarded, which reports the error and answers false. The
 * session bus check stands apart and looks only at the environment and the file system.
 */
#include "Application.h"

#include <QDir>
#include <QFileInfo>

#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

bool DeliverGuarded(const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (...) {
    try {
      qv::widgets::ReportCurrentException();
    } catch (...) {  // not one of the program's errors
      MessageDlg(TMsgKind::Error, QStringLiteral("An unexpected error occurred."));
    }
    return false;
  }
}

bool SessionBusReachable(const QProcessEnvironment& env) {
  if (!env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty()) return true;
  if (const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR")); !runtime.isEmpty())
    if (QFileInfo::exists(runtime + QStringLiteral("/bus"))) return true;
  QStringList folders{QStringLiteral("/usr/bin")};
  // Empty PATH entries are dropped because QDir takes an empty name as the current folder.
  folders << env.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
  for (const QString& folder : folders) {
    const QFileInfo launcher(QDir(folder).filePath(QStringLiteral("dbus-launch")));
    if (launcher.isFile() && launcher.isExecutable()) return true;
  }
  return false;
}

// A second call answers false, since the "disabled:" set by the first counts as a given address.
bool NoteMissingSessionBus() {
  if (SessionBusReachable(QProcessEnvironment::systemEnvironment())) return false;
  return qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}
