#pragma once
// Answers the program's message boxes in tests and keeps their texts. Installed for its lifetime:
//   std::optional<qvtest::MessageRecorder> msgs;
//   void init() { msgs.emplace(); }   void cleanup() { msgs.reset(); }
#include <QStringList>

#include "framework/Dialogs.h"

namespace qvtest {

class MessageRecorder {
 public:
  explicit MessageRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer) {
    SetMessageHook([this](TMsgKind, const QString& text, QMessageBox::StandardButtons buttons) {
      Texts << text;
      return buttons.testFlag(answer_) ? answer_ : QMessageBox::Ok;
    });
  }
  ~MessageRecorder() { SetMessageHook({}); }
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;
  void SetAnswer(QMessageBox::StandardButton answer) { answer_ = answer; }

  QStringList Texts;

 private:
  QMessageBox::StandardButton answer_;
};

}  // namespace qvtest
