#pragma once
// Answers the program's message boxes in tests and keeps their texts. Installed for its lifetime:
//   std::optional<qvtest::MessageRecorder> msgs;
//   void init() { msgs.emplace(); }   void cleanup() { msgs.reset(); }
// A box is answered by Hook when set (it sees the kind and the buttons), else by Answer when set,
// else with `answer` when the box offers it (Yes by default), else OK.
//   qvtest::MessageRecorder msgs([&](TMsgKind, const QString& text, QMessageBox::StandardButtons) {
//     return text.startsWith(u"Delete") ? QMessageBox::No : QMessageBox::Ok; });
#include <QStringList>
#include <functional>

#include "platform/widgets/MsgDlg.h"

namespace qvtest {

class MessageRecorder {
 public:
  explicit MessageRecorder(QMessageBox::StandardButton answer = QMessageBox::Yes) : answer_(answer) {
    SetMessageHook([this](TMsgKind kind, const QString& text, QMessageBox::StandardButtons buttons) {
      Texts << text;
      (kind == TMsgKind::Error ? errors : others) << text;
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

  QStringList Texts;          // every box, in order
  QStringList errors, others;  // the error boxes, and all the others
  std::function<QMessageBox::StandardButton(const QString&)> Answer;
  TMessageHook Hook;

 private:
  QMessageBox::StandardButton answer_;
};

}  // namespace qvtest
