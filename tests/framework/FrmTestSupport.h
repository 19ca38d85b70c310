#pragma once
// Helpers of the window tests: a message hook for the life of a scope, and the answer to the
// next modal dialog.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "framework/Dialogs.h"

namespace qvtest {

class MessageHookGuard {
 public:
  explicit MessageHookGuard(TMessageHook hook) { SetMessageHook(std::move(hook)); }
  ~MessageHookGuard() { SetMessageHook({}); }
  MessageHookGuard(const MessageHookGuard&) = delete;
  MessageHookGuard& operator=(const MessageHookGuard&) = delete;
};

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

}  // namespace qvtest
