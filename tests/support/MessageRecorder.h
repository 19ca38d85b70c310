#pragma once
// Answers the program's message boxes in tests and keeps their texts. Installed for its lifetime:
//   std::optional<qvtest::MessageRecorder> msgs;
//   void init() { msgs.emplace(); }   void cleanup() { msgs.reset(); }
// A box is answered by Hook when set (it sees the kind and the buttons), else by Answer when set,
// else with `answer` when the box offers it (Yes by default), else OK.
//   qvtest::MessageRecorder msgs([&](TMsgKind, const QString& text, QMessageBox::StandardButtons) {
//     return text.startsWith(u"Delete") ? QMessageBox::No : QMessageBox::Ok; });
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "platform/widgets/MsgDlg.h"

namespace qvtest {

class MessageRecorder {
 public:
  explicit MessageRecorder(QMessageBox::StandardButton answer = QMessageBox::Yes) : answer_(answer) {
    SetMessageHook([this](TMsgKind kind, const QString& text, QMessageBox::StandardButtons buttons) {
      Texts << text;
      (kind == TMsgKind::Error ? errors : others) << text;
      if (TakeFocus && Texts.size() <= TakeFocus) ShowBox();
      if (Hook) return Hook(kind, text, buttons);
      if (Answer) return Answer(text);
      if (buttons.testFlag(answer_)) return answer_;
      return QMessageBox::Ok;
    });
  }
  explicit MessageRecorder(TMessageHook hook) : MessageRecorder() { Hook = std::move(hook); }
  ~MessageRecorder() { SetMessageHook({}); }
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;
  void SetAnswer(QMessageBox::StandardButton answer) { answer_ = answer; }

  // With TakeFocus n, the first n boxes are real windows, shown modal over the window that asked
  // until they have the focus, then closed as OK closes them: the window loses the focus to each
  // and takes it back after it, as on a screen. (A bound, so a box told again and again ends.)
  int TakeFocus = 0;
  QStringList Texts;          // every box, in order
  QStringList errors, others;  // the error boxes, and all the others
  std::function<QMessageBox::StandardButton(const QString&)> Answer;
  TMessageHook Hook;

 private:
  static void ShowBox() {
    const QPointer<QWidget> back = QApplication::activeWindow();
    QDialog box(back);
    box.setObjectName(QStringLiteral("qvtestBox"));
    box.resize(200, 80);
    QElapsedTimer since;
    since.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &box, [&] {
      if (QApplication::activeWindow() == &box || since.elapsed() > 5000) box.accept();
    });
    poll.start(10);
    box.exec();
    // The window system gives the window its activation back once the box is gone.
    if (back) QTimer::singleShot(0, back, [back] { back->activateWindow(); });
  }
  QMessageBox::StandardButton answer_;
};

}  // namespace qvtest
