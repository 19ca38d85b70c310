#include "FbShim.h"

#include <dlfcn.h>
#include <ibase.h>

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <vector>

namespace {

// One database of a multi-database transaction (isc_start_multiple's block).
struct TransactionBlock {
  isc_db_handle* db_ptr;
  int tpb_len;
  char* tpb_ptr;
};

QMutex& mutex() {
  static QMutex m;
  return m;
}
QHash<unsigned int, int>& timeouts() {
  static QHash<unsigned int, int> t;
  return t;
}
QSet<unsigned int>& readOnlyHandles() {
  static QSet<unsigned int> h;
  return h;
}
// The statements prepared to give no rows (an INSERT, UPDATE or DELETE, a procedure without
// outputs, a structure change): they never hold a cursor.
QSet<unsigned int>& rowlessStatements() {
  static QSet<unsigned int> h;
  return h;
}
// Which attachment a transaction and a statement belong to, for the attachments watched.
QHash<unsigned int, unsigned int>& transactionDb() {
  static QHash<unsigned int, unsigned int> h;
  return h;
}
QHash<unsigned int, unsigned int>& statementDb() {
  static QHash<unsigned int, unsigned int> h;
  return h;
}
QSet<unsigned int>& watchedDbs() {
  static QSet<unsigned int> h;
  return h;
}
QHash<unsigned int, FbShim::TStopped>& stoppedDbs() {
  static QHash<unsigned int, FbShim::TStopped> h;
  return h;
}
std::atomic<int> watchedCount{0};
// The watched call that runs now (one at a time: the program's database work is on one thread).
std::atomic<unsigned int> callDb{0};
std::atomic<qint64> callSince{0};
std::atomic<int> callKind{0};
thread_local int callDepth = 0;

// Notes a call on a watched attachment while it runs.
class CallMark {
 public:
  CallMark(unsigned int db, FbShim::CallKind kind) {
    if (!db || callDepth++ > 0) return;
    marked_ = true;
    callKind.store(int(kind));
    callSince.store(FbShim::SteadyMs());
    callDb.store(db);
  }
  ~CallMark() {
    if (marked_) callDb.store(0);
    if (callDepth > 0) --callDepth;
  }
  CallMark(const CallMark&) = delete;
  CallMark& operator=(const CallMark&) = delete;

 private:
  bool marked_ = false;
};

// The watched attachment of a transaction or a statement (0 when none is watched).
unsigned int WatchedDbOf(const isc_tr_handle* tra, const isc_stmt_handle* stmt) {
  if (watchedCount.load(std::memory_order_relaxed) == 0) return 0;
  QMutexLocker lock(&mutex());
  unsigned int db = 0;
  if (stmt && *stmt) db = statementDb().value(static_cast<unsigned int>(*stmt));
  if (!db && tra && *tra) db = transactionDb().value(static_cast<unsigned int>(*tra));
  return db && watchedDbs().contains(db) ? db : 0;
}

std::atomic<bool> used{false};
std::atomic<quint64> prepares{0}, executes{0}, fetches{0}, transactions{0};
thread_local bool inExecute = false;  // within isc_dsql_execute
thread_local int readCommitted = 0;  // ReadCommittedStart guards alive on this thread

thread_local FbShim::Failure lastFailure;

// Keeps the status of a failed call (the strings it points to live only until the next call).
void Note(const ISC_STATUS* status) {
  if (!status || status[0] != 1 || status[1] == 0) return;
  FbShim::Failure f;
  // Walk the vector for its codes: each cluster starts with isc_arg_gds and its code.
  const ISC_STATUS* p = status;
  while (*p != isc_arg_end) {
    const ISC_STATUS kind = *p++;
    switch (kind) {
      case isc_arg_gds: f.codes << static_cast<long long>(*p++); break;
      case isc_arg_cstring: p += 2; break;
      case isc_arg_end: break;
      default: ++p; break;
    }
  }
  f.sqlCode = isc_sqlcode(status);
  char buf[1024];
  const ISC_STATUS* q = status;
  QStringList lines;
  while (fb_interpret(buf, sizeof buf, &q) > 0) lines << QString::fromUtf8(buf);
  f.message = lines.join(u'\n');
  lastFailure = std::move(f);
}

template <typename Fn>
Fn Real(const char* name) {
  void* sym = dlsym(RTLD_NEXT, name);
  return reinterpret_cast<Fn>(sym);
}

}  // namespace

namespace FbShim {

void SetLockTimeout(unsigned int dbHandle, int seconds) {
  QMutexLocker lock(&mutex());
  timeouts().insert(dbHandle, seconds);
}

void ForgetHandle(unsigned int dbHandle) {
  QMutexLocker lock(&mutex());
  timeouts().remove(dbHandle);
  readOnlyHandles().remove(dbHandle);
  watchedDbs().remove(dbHandle);
  watchedCount.store(int(watchedDbs().size()));
  stoppedDbs().remove(dbHandle);
  for (auto* map : {&transactionDb(), &statementDb()})
    map->removeIf([dbHandle](const auto& it) { return it.value() == dbHandle; });
}

void SetReadOnly(unsigned int dbHandle, bool readOnly) {
  QMutexLocker lock(&mutex());
  if (readOnly)
    readOnlyHandles().insert(dbHandle);
  else
    readOnlyHandles().remove(dbHandle);
}

bool ReadOnly(unsigned int dbHandle) {
  QMutexLocker lock(&mutex());
  return readOnlyHandles().contains(dbHandle);
}

int LockTimeout(unsigned int dbHandle) {
  QMutexLocker lock(&mutex());
  return timeouts().value(dbHandle, kDefaultLockTimeout);
}

void SetWatched(unsigned int dbHandle, bool watched) {
  QMutexLocker lock(&mutex());
  if (watched)
    watchedDbs().insert(dbHandle);
  else
    watchedDbs().remove(dbHandle);
  watchedCount.store(int(watchedDbs().size()));
}

qint64 SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TCall CurrentCall() {
  TCall c;
  c.db = callDb.load();
  if (!c.db) return c;
  c.sinceMs = callSince.load();
  c.kind = CallKind(callKind.load());
  return c;
}

void StopCall(unsigned int dbHandle, CallKind kind, StopReason why) {
  {
    QMutexLocker lock(&mutex());
    stoppedDbs().insert(dbHandle, TStopped{why, kind});
  }
  // The client library closes its side of the connection: the call waiting on it returns.
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = dbHandle;
  fb_cancel_operation(status, &db, fb_cancel_abort);
}

TStopped TakeStopped(unsigned int dbHandle) {
  QMutexLocker lock(&mutex());
  return stoppedDbs().take(dbHandle);
}

Failure LastFailure() { return lastFailure; }
void ClearFailure() { lastFailure = Failure(); }
bool Active() { return used.load(); }
quint64 PrepareCount() { return prepares.load(); }
quint64 ExecuteCount() { return executes.load(); }
quint64 FetchCount() { return fetches.load(); }
quint64 TransactionCount() { return transactions.load(); }

ReadCommittedStart::ReadCommittedStart() { ++readCommitted; }
ReadCommittedStart::~ReadCommittedStart() { --readCommitted; }

}  // namespace FbShim

namespace {

// Whether a database name reaches a server ("host:path", "host/port:path", "inet://...", "xnet://...",
// "\\\\host\\path") rather than naming a file (or an alias) for the engine of this process.
bool NamesServer(const char* name, short length) {
  const QByteArray n = length > 0 ? QByteArray(name, length) : QByteArray(name);
  if (n.startsWith("\\\\") || n.contains("://")) return true;
  const qsizetype colon = n.indexOf(':');
  return colon > 1 && !n.startsWith('/');
}

// The parameter block of an attach or create, made to use the engine of this process only for a
// database that names a file: without it the client library goes on to a server on this computer
// (its loopback provider) when the engine cannot open the file, and waits for that server, where
// the engine's own answer (no such file, in use by another program) is the one to give.
std::vector<char> EngineOnly(short length, const char* dpb) {
  std::vector<char> out;
  if (length > 0 && dpb) out.assign(dpb, dpb + length);
  if (out.empty()) out.push_back(isc_dpb_version1);
  if (out.front() != isc_dpb_version1) return {};  // a block of another version is left as it is
  for (std::size_t i = 1; i + 1 < out.size();) {
    if (out[i] == isc_dpb_config) return {};  // the caller chose its own configuration
    i += 2 + static_cast<unsigned char>(out[i + 1]);
  }
  static const QByteArray kEngine = QByteArrayLiteral("Providers=Engine12");
  out.push_back(isc_dpb_config);
  out.push_back(static_cast<char>(kEngine.size()));
  out.insert(out.end(), kEngine.begin(), kEngine.end());
  return out;
}

}  // namespace

// ---- The client calls the driver makes, defined here so that they come first (the link
// exports them; see platform/db/CMakeLists.txt) and forwarded to the client library.
extern "C" {

ISC_STATUS isc_start_transaction(ISC_STATUS* status, isc_tr_handle* tra, short count, ...) {
  used.store(true);
  transactions.fetch_add(1, std::memory_order_relaxed);
  std::vector<TransactionBlock> teb(count > 0 ? count : 0);
  std::vector<std::vector<char>> tpbs(teb.size());
  va_list ap;
  va_start(ap, count);
  for (int i = 0; i < count; ++i) {
    teb[i].db_ptr = va_arg(ap, isc_db_handle*);
    teb[i].tpb_len = va_arg(ap, int);
    teb[i].tpb_ptr = va_arg(ap, char*);
    if (readCommitted > 0 && teb[i].tpb_len == 0 && teb[i].db_ptr) {
      tpbs[i] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
      teb[i].tpb_len = static_cast<int>(tpbs[i].size());
      teb[i].tpb_ptr = tpbs[i].data();
    } else if (teb[i].db_ptr && FbShim::ReadOnly(static_cast<unsigned int>(*teb[i].db_ptr))) {
      // A read-only attachment gets read-only transactions only, whatever was asked.
      tpbs[i] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
      teb[i].tpb_len = static_cast<int>(tpbs[i].size());
      teb[i].tpb_ptr = tpbs[i].data();
    } else if (teb[i].tpb_len == 0 && teb[i].db_ptr) {
      // The driver's default (snapshot, write, wait), with the lock wait bounded.
      std::vector<char>& tpb = tpbs[i];
      tpb = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency};
      const int seconds = FbShim::LockTimeout(static_cast<unsigned int>(*teb[i].db_ptr));
      if (seconds == 0) {
        tpb.push_back(isc_tpb_nowait);
      } else {
        tpb.push_back(isc_tpb_wait);
        if (seconds > 0) {
          tpb.push_back(isc_tpb_lock_timeout);
          tpb.push_back(4);
          for (int b = 0; b < 4; ++b) tpb.push_back(static_cast<char>((seconds >> (8 * b)) & 0xff));
        }
      }
      teb[i].tpb_len = static_cast<int>(tpb.size());
      teb[i].tpb_ptr = tpb.data();
    }
  }
  va_end(ap);
  unsigned int db = 0;
  if (count > 0 && teb[0].db_ptr && watchedCount.load(std::memory_order_relaxed) > 0) {
    QMutexLocker lock(&mutex());
    if (watchedDbs().contains(static_cast<unsigned int>(*teb[0].db_ptr))) db = static_cast<unsigned int>(*teb[0].db_ptr);
  }
  const CallMark mark(db, FbShim::CallKind::Other);
  const ISC_STATUS rc = isc_start_multiple(status, tra, count, teb.data());
  Note(status);
  if (db && rc == 0 && tra && *tra) {
    QMutexLocker lock(&mutex());
    transactionDb().insert(static_cast<unsigned int>(*tra), db);
  }
  return rc;
}

ISC_STATUS isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle* tra) {
  static const auto real = Real<ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*)>("isc_rollback_transaction");
  const unsigned int handle = tra ? static_cast<unsigned int>(*tra) : 0;
  const CallMark mark(WatchedDbOf(tra, nullptr), FbShim::CallKind::Other);
  const ISC_STATUS rc = real(status, tra);
  if (handle && watchedCount.load(std::memory_order_relaxed) > 0) {
    QMutexLocker lock(&mutex());
    transactionDb().remove(handle);
  }
  return rc;
}

ISC_STATUS isc_dsql_allocate_statement(ISC_STATUS* status, isc_db_handle* db, isc_stmt_handle* stmt) {
  static const auto real =
      Real<ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*, isc_stmt_handle*)>("isc_dsql_allocate_statement");
  const ISC_STATUS rc = real(status, db, stmt);
  if (rc == 0 && db && stmt && *stmt && watchedCount.load(std::memory_order_relaxed) > 0) {
    QMutexLocker lock(&mutex());
    if (watchedDbs().contains(static_cast<unsigned int>(*db)))
      statementDb().insert(static_cast<unsigned int>(*stmt), static_cast<unsigned int>(*db));
  }
  return rc;
}

ISC_STATUS isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* tra) {
  static const auto real = Real<ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*)>("isc_commit_transaction");
  const unsigned int handle = tra ? static_cast<unsigned int>(*tra) : 0;
  const CallMark mark(WatchedDbOf(tra, nullptr), FbShim::CallKind::Commit);
  const ISC_STATUS rc = real(status, tra);
  Note(status);
  if (rc == 0 && handle && watchedCount.load(std::memory_order_relaxed) > 0) {
    QMutexLocker lock(&mutex());
    transactionDb().remove(handle);
  }
  return rc;
}

ISC_STATUS isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* tra, isc_stmt_handle* stmt, unsigned short len,
                            const ISC_SCHAR* sql, unsigned short dialect, XSQLDA* da) {
  static const auto real = Real<ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short,
                                               const ISC_SCHAR*, unsigned short, XSQLDA*)>("isc_dsql_prepare");
  prepares.fetch_add(1, std::memory_order_relaxed);
  const CallMark mark(WatchedDbOf(tra, stmt), FbShim::CallKind::Statement);
  const ISC_STATUS rc = real(status, tra, stmt, len, sql, dialect, da);
  Note(status);
  if (stmt) {
    QMutexLocker lock(&mutex());
    if (rc == 0 && da && da->sqld == 0) rowlessStatements().insert(static_cast<unsigned int>(*stmt));
    else rowlessStatements().remove(static_cast<unsigned int>(*stmt));
  }
  return rc;
}

// The driver closes a statement's cursor before it runs the statement again, and takes the
// error a statement without rows answers ("Attempt to reclose a closed cursor") as nothing; the
// client library looks the error's text up in its message file each time. A statement known
// never to hold a cursor is not asked to close one.
ISC_STATUS isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle* stmt, unsigned short option) {
  static const auto real =
      Real<ISC_STATUS (*)(ISC_STATUS*, isc_stmt_handle*, unsigned short)>("isc_dsql_free_statement");
  if (stmt) {
    QMutexLocker lock(&mutex());
    if (option == DSQL_close && rowlessStatements().contains(static_cast<unsigned int>(*stmt))) {
      if (status) {
        status[0] = isc_arg_gds;
        status[1] = 0;
        status[2] = isc_arg_end;
      }
      return 0;
    }
    if (option != DSQL_close) rowlessStatements().remove(static_cast<unsigned int>(*stmt));
  }
  const unsigned int handle = stmt ? static_cast<unsigned int>(*stmt) : 0;
  const CallMark mark(WatchedDbOf(nullptr, stmt), FbShim::CallKind::Other);
  const ISC_STATUS rc = real(status, stmt, option);
  if (option == DSQL_drop && handle && watchedCount.load(std::memory_order_relaxed) > 0) {
    QMutexLocker lock(&mutex());
    statementDb().remove(handle);
  }
  return rc;
}

ISC_STATUS isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* tra, isc_stmt_handle* stmt, unsigned short version,
                            const XSQLDA* da) {
  static const auto real = Real<ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short,
                                               const XSQLDA*)>("isc_dsql_execute");
  executes.fetch_add(1, std::memory_order_relaxed);
  // The client library may run the statement through isc_dsql_execute2, which passes through here
  // too: one statement run is counted once.
  const bool outer = !inExecute;
  inExecute = true;
  const CallMark mark(WatchedDbOf(tra, stmt), FbShim::CallKind::Statement);
  const ISC_STATUS rc = real(status, tra, stmt, version, da);
  if (outer) inExecute = false;
  Note(status);
  return rc;
}

ISC_STATUS isc_dsql_execute2(ISC_STATUS* status, isc_tr_handle* tra, isc_stmt_handle* stmt, unsigned short version,
                             const XSQLDA* in, const XSQLDA* out) {
  static const auto real = Real<ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short,
                                               const XSQLDA*, const XSQLDA*)>("isc_dsql_execute2");
  if (!inExecute) executes.fetch_add(1, std::memory_order_relaxed);
  const CallMark mark(WatchedDbOf(tra, stmt), FbShim::CallKind::Statement);
  const ISC_STATUS rc = real(status, tra, stmt, version, in, out);
  Note(status);
  return rc;
}

ISC_STATUS isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle* stmt, unsigned short version, const XSQLDA* da) {
  static const auto real =
      Real<ISC_STATUS (*)(ISC_STATUS*, isc_stmt_handle*, unsigned short, const XSQLDA*)>("isc_dsql_fetch");
  const CallMark mark(WatchedDbOf(nullptr, stmt), FbShim::CallKind::Statement);
  const ISC_STATUS rc = real(status, stmt, version, da);
  if (rc == 0) fetches.fetch_add(1, std::memory_order_relaxed);
  if (rc != 100) Note(status);
  return rc;
}

ISC_STATUS isc_attach_database(ISC_STATUS* status, short nameLength, const ISC_SCHAR* name, isc_db_handle* db,
                               short dpbLength, const ISC_SCHAR* dpb) {
  static const auto real = Real<ISC_STATUS (*)(ISC_STATUS*, short, const ISC_SCHAR*, isc_db_handle*, short,
                                               const ISC_SCHAR*)>("isc_attach_database");
  if (name && !NamesServer(name, nameLength))
    if (const std::vector<char> own = EngineOnly(dpbLength, dpb); !own.empty())
      return real(status, nameLength, name, db, static_cast<short>(own.size()), own.data());
  return real(status, nameLength, name, db, dpbLength, dpb);
}

// A detach sends the server a last request and waits for its answer: on a watched attachment it is
// noted as every other call is, so a server that does not answer it can be given up.
ISC_STATUS isc_detach_database(ISC_STATUS* status, isc_db_handle* db) {
  static const auto real = Real<ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*)>("isc_detach_database");
  unsigned int watched = 0;
  if (db && *db && watchedCount.load(std::memory_order_relaxed) > 0) {
    QMutexLocker lock(&mutex());
    if (watchedDbs().contains(static_cast<unsigned int>(*db))) watched = static_cast<unsigned int>(*db);
  }
  const CallMark mark(watched, FbShim::CallKind::Other);
  return real(status, db);
}

ISC_STATUS isc_create_database(ISC_STATUS* status, short nameLength, const ISC_SCHAR* name, isc_db_handle* db,
                               short dpbLength, const ISC_SCHAR* dpb, short type) {
  static const auto real = Real<ISC_STATUS (*)(ISC_STATUS*, short, const ISC_SCHAR*, isc_db_handle*, short,
                                               const ISC_SCHAR*, short)>("isc_create_database");
  if (name && !NamesServer(name, nameLength))
    if (const std::vector<char> own = EngineOnly(dpbLength, dpb); !own.empty())
      return real(status, nameLength, name, db, static_cast<short>(own.size()), own.data(), type);
  return real(status, nameLength, name, db, dpbLength, dpb, type);
}

}  // extern "C"
