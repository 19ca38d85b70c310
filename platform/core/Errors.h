#pragma once
// The exceptions every layer raises (database, datasets, general functions, windows): the bottom
// of platform/, header-only, so the database layer and the dataset layer both stand on it.
#include <QList>
#include <QString>
#include <stdexcept>

// The silent abort: unwinds an event or operation without a message (the handler that raised
// it has shown its own, or none is wanted).
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] inline void Abort() { throw EAbort(); }

// An error whose message is shown to the user as it stands. Details (for example the
// database's full text and the statement that failed) go to the details part of the message
// box, never into the message itself.
class EQuorvelError : public std::runtime_error {
 public:
  explicit EQuorvelError(const QString& message, const QString& details = {})
      : std::runtime_error(message.toStdString()), message_(message), details_(details) {}
  QString Message() const { return message_; }
  QString Details() const { return details_; }

 private:
  QString message_;
  QString details_;
};

// A text that does not read as the wanted type.
class EConvertError : public EQuorvelError {
 public:
  using EQuorvelError::EQuorvelError;
};

// Firebird status codes the program tells apart.
namespace FbCodes {
inline constexpr long long ArithExcept = 335544321;      // isc_arith_except (numeric overflow, string truncation)
inline constexpr long long Deadlock = 335544336;         // isc_deadlock: update conflict with a concurrent transaction
inline constexpr long long IoError = 335544344;          // isc_io_error: file cannot be opened
inline constexpr long long LockConflict = 335544345;     // isc_lock_conflict: lock conflict on no wait / timed out
inline constexpr long long NotValid = 335544347;         // isc_not_valid: validation error (NULL in a NOT NULL column)
inline constexpr long long NoDuplicate = 335544349;      // isc_no_dup
inline constexpr long long Unavailable = 335544375;      // isc_unavailable
inline constexpr long long UpdateConflict = 335544451;   // isc_update_conflict: changed by another transaction
inline constexpr long long ForeignKey = 335544466;       // isc_foreign_key
inline constexpr long long LoginFailed = 335544472;      // isc_login: wrong user name or password
inline constexpr long long LockTimeout = 335544510;      // isc_lock_timeout: lock wait ran out
inline constexpr long long Shutdown = 335544528;         // isc_shutdown: database shut down
inline constexpr long long ConnLost = 335544648;         // isc_conn_lost
inline constexpr long long UniqueKey = 335544665;        // isc_unique_key_violation
inline constexpr long long NetworkError = 335544721;     // isc_network_error: server unreachable
inline constexpr long long NetReadError = 335544726;     // isc_net_read_err
inline constexpr long long NetWriteError = 335544727;    // isc_net_write_err
inline constexpr long long LostDbConnection = 335544741; // isc_lost_db_connection
inline constexpr long long Cancelled = 335544794;        // isc_cancelled: operation was cancelled
inline constexpr long long AttShutdown = 335544856;      // isc_att_shutdown: connection shut down
inline constexpr long long StringTruncation = 335544914; // isc_string_truncation
inline constexpr long long ConcurrentTransaction = 335545096;  // isc_concurrent_transaction
}  // namespace FbCodes

// An error reported by the database. Message is one sentence for the user; Details the
// database's whole text and the statement. GdsCode is the first Firebird status code (for
// example FbCodes::LoginFailed) when known, else 0; Codes every code of the status vector;
// SqlCode the SQLCODE when known, else 0. Callers tell errors apart by code, never by text.
class EDatabaseError : public EQuorvelError {
 public:
  explicit EDatabaseError(const QString& message, long long gdsCode = 0, int sqlCode = 0,
                          const QString& details = {}, QList<long long> codes = {})
      : EQuorvelError(message, details), gdsCode_(gdsCode), sqlCode_(sqlCode), codes_(std::move(codes)) {
    if (codes_.isEmpty() && gdsCode_ != 0) codes_.append(gdsCode_);
  }
  long long GdsCode() const { return gdsCode_; }
  int SqlCode() const { return sqlCode_; }
  const QList<long long>& Codes() const { return codes_; }
  bool HasCode(long long code) const { return codes_.contains(code); }
  // The server or the network dropped the connection.
  bool IsConnectionLost() const {
    for (long long c : codes_)
      if (c == FbCodes::NetReadError || c == FbCodes::NetWriteError || c == FbCodes::NetworkError ||
          c == FbCodes::ConnLost || c == FbCodes::LostDbConnection || c == FbCodes::AttShutdown ||
          c == FbCodes::Shutdown)
        return true;
    return false;
  }

 private:
  long long gdsCode_;
  int sqlCode_;
  QList<long long> codes_;
};

// Another user's work stands in the way of a write: the row is locked by another transaction
// and the lock wait ran out or the other transaction committed first (Locked; GdsCode is
// Firebird's code, FbCodes::Deadlock or FbCodes::LockConflict), or the row was changed
// (Changed) or deleted (Deleted) since it was read (GdsCode FbCodes::UpdateConflict). Callers
// catch this type to show their own "changed by another user" message.
class EUpdateConflictError : public EDatabaseError {
 public:
  enum class Reason { Locked, Changed, Deleted };
  EUpdateConflictError(Reason reason, const QString& message, long long gdsCode, const QString& details = {},
                       QList<long long> codes = {})
      : EDatabaseError(message, gdsCode, 0, details, std::move(codes)), reason_(reason) {}
  Reason GetReason() const { return reason_; }

 private:
  Reason reason_;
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
