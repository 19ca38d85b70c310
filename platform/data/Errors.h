#pragma once
// The exceptions the dataset layer and the general functions raise.
#include <QString>
#include <stdexcept>

// The silent abort: unwinds an event or operation without a message (the handler that raised
// it has shown its own, or none is wanted).
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] inline void Abort() { throw EAbort(); }

// An error whose message is shown to the user as it stands.
class EQuorvelError : public std::runtime_error {
 public:
  explicit EQuorvelError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  QString Message() const { return message_; }

 private:
  QString message_;
};

// A text that does not read as the wanted type.
class EConvertError : public EQuorvelError {
 public:
  using EQuorvelError::EQuorvelError;
};
