#pragma once
// Helpers of the window tests: a message hook for the life of a scope, the answer to the next
// modal dialog, a window's control by name, and the progress windows shown.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "framework/ProgressDlg.h"
#include "framework/WaitDlg.h"
#include "platform/widgets/MsgDlg.h"
#include "tests/support/MessageRecorder.h"

namespace qvtest {

// A message hook for the life of a scope: the one recorder, answering through the given hook.
using MessageHookGuard = MessageRecorder;

// Runs act on the next modal widget once it is up (polled from the event loop).
inline void OnNextModal(std::function<void(QWidget*)> act, int tries = 200) {
  QTimer::singleShot(10, [act = std::move(act), tries]() mutable {
    if (QWidget* w = QApplication::activeModalWidget()) {
      act(w);
    } else if (tries > 0) {
      OnNextModal(std::move(act), tries - 1);
    }
  });
}

// Runs act on the next modal widget of type W (others met first are waited out: a dialog that
// opens another one from its own handler).
template <class W>
void OnNextModalOf(std::function<void(W*)> act, int tries = 1000) {
  QTimer::singleShot(10, [act = std::move(act), tries]() mutable {
    if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
      act(w);
    } else if (tries > 0) {
      OnNextModalOf<W>(std::move(act), tries - 1);
    }
  });
}

// The control of a window by its object name (a failed lookup fails the test at its use).
template <class W>
W* Child(const QObject* window, const char* name) {
  W* w = window->findChild<W*>(QLatin1String(name));
  if (!w) qWarning("no control %s", name);
  return w;
}

// Keeps the titles of the progress windows shown while it lives.
class ProgressWatch : public QObject {
 public:
  ProgressWatch() { qApp->installEventFilter(this); }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }
  QStringList shown;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* f = qobject_cast<TfrmProgress*>(o)) shown << f->windowTitle();
    return false;
  }
};

// A clerk who presses Cancel while long work runs: on the progress window (once its lower line
// begins with `at`, when given) or on a "Please Wait..." window offering Cancel. Only a Cancel
// that can be pressed (shown and enabled) is pressed, as with a mouse; presses counts them. The
// press timer is due at once, so it runs whenever the work lets events through.
class CancelClerk {
 public:
  explicit CancelClerk(QString at = {}) : at_(std::move(at)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start();
  }
  int presses = 0;
  QStringList pressedAt;  // the progress window's lower line at each press

 private:
  void look() {
    if (TfrmProgress* p = TProgressDlg::Current(); p && p->isVisible() && p->btnCancel->isVisible() && p->btnCancel->isEnabled()) {
      if (!at_.isEmpty() && !p->Label2->text().startsWith(at_)) return;
      pressedAt << p->Label2->text();
      p->btnCancel->click();
      ++presses;
      return;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* wait = qobject_cast<TfrmWaitDlg*>(w);
      if (!wait || !wait->isVisible() || !wait->btnCancel->isVisible() || !wait->btnCancel->isEnabled()) continue;
      pressedAt << wait->lblWhat->text();
      wait->btnCancel->click();
      ++presses;
    }
  }
  QString at_;
  QTimer timer_;
};

}  // namespace qvtest
