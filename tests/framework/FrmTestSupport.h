#pragma once
// Helpers of the window tests: a message hook for the life of a scope, and the answer to the
// next modal dialog.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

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

}  // namespace qvtest
