#pragma once
// TApplication: the program's application object. Every event reaches its receiver through
// notify(), which runs it under the same guard as a window's own handlers: an error that an event
// handler lets escape (a database error, a refused right, a failed rule) is shown through the
// program's message boxes and the program goes on with the next event, instead of ending.
#include <QApplication>
#include <functional>

// Runs one delivery under the guard: its answer, or false after the error was shown.
bool DeliverGuarded(const std::function<bool()>& deliver);

class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
