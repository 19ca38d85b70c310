#pragma once
// The exceptions the database and dataset layers and the general functions raise.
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

// An error reported by the database: the message is the database's own text. GdsCode is the
// Firebird status code (for example 335544472, wrong user name or password) when known, else 0;
// SqlCode the SQLCODE when known, else 0.
class EDatabaseError : public EQuorvelError {
 public:
  explicit EDatabaseError(const QString& message, long long gdsCode = 0, int sqlCode = 0)
      : EQuorvelError(message), gdsCode_(gdsCode), sqlCode_(sqlCode) {}
  long long GdsCode() const { return gdsCode_; }
  int SqlCode() const { return sqlCode_; }

 private:
  long long gdsCode_;
  int sqlCode_;
};

// A misuse of a dataset (wrong state, unknown field, read-only field, empty dataset ...).
class EDatasetError : public EQuorvelError {
 public:
  using EQuorvelError::EQuorvelError;
};

// The user lacks the per-form right for an insert, edit, delete or print.
class ERightsError : public EQuorvelError {
 public:
  using EQuorvelError::EQuorvelError;
};
