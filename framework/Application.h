#pragma once
// TApplication: the program's application object. Every event reaches its receiver through
// notify(), which runs it under the same guard as a window's own handlers: an error that an event
// handler lets escape (a database error, a refused right, a failed rule) is shown through the
// program's message boxes and the program goes on with the next event, instead of ending.
#include <QApplication>
#include <QProcessEnvironment>
#include <functional>

// Whether the D-Bus library can reach a session bus for a program started in this environment: an
// address is given (DBUS_SESSION_BUS_ADDRESS), the user's bus socket is there ($XDG_RUNTIME_DIR/bus),
// or dbus-launch is there to start one (where the library runs it from: /usr/bin, else the PATH).
bool SessionBusReachable(const QProcessEnvironment& env);

// Called before the application object is made. Where no session bus can be reached, the D-Bus
// library is told that there is none (DBUS_SESSION_BUS_ADDRESS=disabled:): Qt's accessibility
// bridge asks for the session bus as the first window shows, and the library would otherwise fork
// the whole program to run a dbus-launch that is not there, the window waiting meanwhile. True
// when it was told.
bool NoteMissingSessionBus();

// Runs one delivery under the guard: its answer, or false after the error was shown.
bool DeliverGuarded(const std::function<bool()>& deliver);

class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
