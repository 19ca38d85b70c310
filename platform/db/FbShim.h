#pragma once
// Two things QtSql's QIBASE driver cannot do, done underneath it: the driver's calls into the
// Firebird client library pass through this layer, which
//   - starts every transaction the driver starts (explicit ones and the one of each
//     statement outside a transaction) with a bounded lock wait (isc_tpb_lock_timeout), so a
//     row locked by another workstation is refused after a few seconds instead of waiting
//     without limit;
//   - keeps the status vector of the last failed call of this thread, so an error carries
//     Firebird's real status codes (QIBASE reports only the SQLCODE and the text).
#include <QList>
#include <QString>

namespace FbShim {

// The lock wait of transactions started on an attachment (the driver's database handle), in
// seconds; 0 = do not wait, below 0 = wait without limit. Handles without their own value use
// the default.
inline constexpr int kDefaultLockTimeout = 10;
void SetLockTimeout(unsigned int dbHandle, int seconds);
void ForgetHandle(unsigned int dbHandle);
int LockTimeout(unsigned int dbHandle);

// Read-only attachments: every transaction started on the handle is read-only (isc_tpb_read), so
// the server refuses any write, structure change included, whatever the statement. Forgotten
// with the handle.
void SetReadOnly(unsigned int dbHandle, bool readOnly);
bool ReadOnly(unsigned int dbHandle);

// While one lives on a thread, a transaction the driver starts there with no parameters of its
// own (the one of a statement prepared outside a transaction) is read-only and read committed:
// the engine starts such a transaction as already committed, so ending it writes nothing, and a
// statement kept in it sees every commit as it runs.
class ReadCommittedStart {
 public:
  ReadCommittedStart();
  ~ReadCommittedStart();
  ReadCommittedStart(const ReadCommittedStart&) = delete;
  ReadCommittedStart& operator=(const ReadCommittedStart&) = delete;
};
// How many transactions were started through the layer in this process so far.
quint64 TransactionCount();

// The last failure seen on this thread: every status code in order and Firebird's text.
struct Failure {
  QList<long long> codes;
  QString message;
  long long sqlCode = 0;
  bool empty() const { return codes.isEmpty(); }
};
Failure LastFailure();
void ClearFailure();

// How many statements were prepared and run (executed) through the layer in this process so far:
// what a test reads before and after some work to see how many statements it took.
quint64 PrepareCount();
quint64 ExecuteCount();
// And how many rows were fetched.
quint64 FetchCount();

// Calls that wait on a database server. An attachment to a server is watched (SetWatched): while a
// call on it runs (a statement prepared, run or fetched, a transaction started, committed or rolled
// back, a statement let go, the connection detached), the call is noted with the moment it began, so that another thread
// sees how long the server has kept it waiting (CurrentCall) and can stop the wait (StopCall): the
// client library then closes its side of the connection, the call returns with a network error,
// and the server rolls back what the connection had not committed.
enum class CallKind { None, Statement, Commit, Other };
struct TCall {
  unsigned int db = 0;  // 0: no watched call runs
  qint64 sinceMs = 0;   // when it began (SteadyMs)
  CallKind kind = CallKind::None;
};
void SetWatched(unsigned int dbHandle, bool watched);
TCall CurrentCall();
qint64 SteadyMs();
// Why a call was stopped: by the clerk, or given up by the program (the server answered nothing,
// not even a new connection).
enum class StopReason { None, Clerk, NoAnswer };
void StopCall(unsigned int dbHandle, CallKind kind, StopReason why);
// What stopped the last call on the attachment (once: the reason is forgotten when read), and
// the kind of that call.
struct TStopped {
  StopReason why = StopReason::None;
  CallKind kind = CallKind::None;
};
TStopped TakeStopped(unsigned int dbHandle);

// Whether the layer is in place (the program's own definitions of the client calls are the
// ones the driver uses).
bool Active();

}  // namespace FbShim
