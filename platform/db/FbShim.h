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

// Whether the layer is in place (the program's own definitions of the client calls are the
// ones the driver uses).
bool Active();

}  // namespace FbShim
