/*
 * Talks to the Firebird client library directly to create, attach to and drop databases and to run
 * the server's services; attachments are listed and ended by SQL on the monitoring tables. Each
 * library call gets its settings as a byte block and answers in a status vector, which becomes
 * either an FbStatus or a thrown EDatabaseError. A service request is started and its output then
 * read on the same service attachment until the service has finished. An attach that must not
 * block for ever runs on a detached thread that shares its result with the waiting caller.
 * Termination signals reach the program's handler once, through state kept under one mutex.
 */
#include "FbClient.h"

#include <ibase.h>
#include <pthread.h>
#include <signal.h>

#include <QByteArray>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <memory>
#include <mutex>
#include <vector>

#include "Connection.h"
#include "FbEngine.h"
#include "FbShim.h"
#include "StatementPulse.h"
#include "FbWait.h"

namespace {

// A database or service parameter block.
class ParamBlock {
 public:
  // The first byte says how the rest is read: a version for an attach block, the action code for a
  // service request.
  explicit ParamBlock(char version) { buf_.push_back(version); }
  void Byte(char tag) { buf_.push_back(tag); }
  void String(char tag, const QByteArray& value) {
    buf_.push_back(tag);
    // The length has one byte here, so at most 255 bytes of the value go in, and the length
    // written is that of the shortened value.
    buf_.push_back(static_cast<char>(qMin<qsizetype>(value.size(), 255)));
    buf_.insert(buf_.end(), value.begin(), value.begin() + qMin<qsizetype>(value.size(), 255));
  }
  void Int(char tag, int value) {
    buf_.push_back(tag);
    buf_.push_back(4);
    AppendInt(value);
  }
  // Service blocks carry strings with a two-byte length and integers without a length byte.
  void SvcString(char tag, const QByteArray& value) {
    buf_.push_back(tag);
    // Two length bytes, the low one first: a path of 300 bytes (0x012C) is announced as 2C 01. A
    // path must therefore stay below 65536 bytes.
    const auto n = static_cast<unsigned short>(value.size());
    buf_.push_back(static_cast<char>(n & 0xff));
    buf_.push_back(static_cast<char>(n >> 8));
    buf_.insert(buf_.end(), value.begin(), value.end());
  }
  void SvcInt(char tag, int value) {
    buf_.push_back(tag);
    AppendInt(value);
  }
  const char* data() const { return buf_.data(); }
  // The library takes block lengths as a short, so a block has to stay under 32768 bytes.
  short size() const { return static_cast<short>(buf_.size()); }

 private:
  // Writes the lowest byte first whatever the byte order of the machine: a page size of 8192
  // (0x2000) becomes 00 20 00 00.
  void AppendInt(int value) {
    for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  }
  std::vector<char> buf_;
};

// Only a vector that begins with 1 and a nonzero code is a failure. Anything else gives a default
// FbStatus, whose failed() is false and whose message is empty.
FbStatus StatusOf(const ISC_STATUS* status) {
  FbStatus st;
  if (status[0] == 1 && status[1] != 0) {
    st.gdsCode = status[1];
    // Walks the vector entry by entry. Most kinds are followed by one value, but a counted string
    // by two (length and pointer); skipping only one there would take the pointer for the next
    // kind.
    for (const ISC_STATUS* c = status; *c != isc_arg_end;) {
      const ISC_STATUS kind = *c++;
      if (kind == isc_arg_gds) st.codes << static_cast<long long>(*c++);
      else if (kind == isc_arg_cstring) c += 2;
      else ++c;
    }
    // fb_interpret moves the pointer on at each call and returns 0 after the last message, so it
    // gets a pointer of its own and `status` keeps pointing at the start.
    const ISC_STATUS* p = status;
    char buf[1024];
    QStringList lines;
    while (fb_interpret(buf, sizeof buf, &p) > 0) lines << QString::fromUtf8(buf);
    st.message = lines.join(u'\n');
  }
  return st;
}

// Call it straight after the library call, before the vector is used again. The SQL code is
// computed from the raw vector, since FbStatus does not keep it.
void ThrowIfFailed(const ISC_STATUS* status) {
  const FbStatus st = StatusOf(status);
  if (st.failed()) throw EDatabaseError(st.message, st.gdsCode, static_cast<int>(isc_sqlcode(status)), {}, st.codes);
}

ParamBlock AttachBlock(const QString& user, const QString& password) {
  ParamBlock dpb(isc_dpb_version1);
  // An empty user or password is left out of the block altogether, not sent as an item of length
  // zero.
  if (!user.isEmpty()) dpb.String(isc_dpb_user_name, user.toUtf8());
  if (!password.isEmpty()) dpb.String(isc_dpb_password, password.toUtf8());
  dpb.String(isc_dpb_lc_ctype, "UTF8");
  return dpb;
}

// A service manager attachment, detached on scope exit.
class Service {
 public:
  // The service name carries the host in front: "srv/3051" gives "srv/3051:service_mgr", an empty
  // host plain "service_mgr". When the attach fails the constructor throws, so the destructor does
  // not run.
  Service(const QString& host, const QString& user, const QString& password) {
    const QByteArray name = (host.isEmpty() ? QString() : host + u':').toUtf8() + "service_mgr";
    ParamBlock spb(isc_spb_version);
    // A service block opens with two bytes, the marker isc_spb_version and then the version
    // itself, before any item.
    spb.Byte(isc_spb_current_version);
    if (!user.isEmpty()) spb.String(isc_spb_user_name, user.toUtf8());
    if (!password.isEmpty()) spb.String(isc_spb_password, password.toUtf8());
    ISC_STATUS_ARRAY status{};
    isc_service_attach(status, 0, name.constData(), &handle_, spb.size(), spb.data());
    ThrowIfFailed(status);
  }
  ~Service() {
    if (handle_) {
      // The outcome of the detach is dropped: a destructor may run while an exception is under way
      // and must not throw another.
      ISC_STATUS_ARRAY status{};
      isc_service_detach(status, &handle_);
    }
  }
  // Returns once the service has begun, not when it is done. ReadLines on the same object then
  // waits for the end and collects the output.
  void Start(const ParamBlock& request) {
    ISC_STATUS_ARRAY status{};
    isc_service_start(status, &handle_, nullptr, request.size(), const_cast<char*>(request.data()));
    ThrowIfFailed(status);
  }
  // Reads the service's output line by line until it ends; each line is also handed to onLine.
  QStringList ReadLines(const std::function<void(const QString&)>& onLine = {}) {
    QStringList lines;
    char request = isc_info_svc_line;
    std::vector<char> buf(16384);
    // A progress window over the work is drawn while the service works. The service cannot be
    // stopped: a Cancel heard meanwhile is raised once it has finished.
    std::exception_ptr stopped;
    // Keeps the first exception only and lets the loop go on, so the output is still read to its
    // end. Later beats continue, and what they throw is dropped.
    const auto pulse = [&] {
      try {
        StatementPulse::Beat();
      } catch (...) {
        if (!stopped) stopped = std::current_exception();
      }
    };
    for (;;) {
      pulse();
      ISC_STATUS_ARRAY status{};
      isc_service_query(status, &handle_, nullptr, 0, nullptr, 1, &request,
                        static_cast<unsigned short>(buf.size()), buf.data());
      // A failed query leaves at once, and its error then takes the place of an exception held in
      // `stopped`.
      ThrowIfFailed(status);
      // The answer is the item byte, a two-byte length with the low byte first, then the text from
      // offset 3. For a line of five characters the length bytes are 05 00.
      const int len = buf[0] == isc_info_svc_line ? isc_vax_integer(buf.data() + 1, 2) : 0;
      // No line ends the output only once the service has finished: on a busy machine the engine
      // may answer with none while the service still works (its last lines would be lost).
      if (len == 0) {
        if (Running()) {
          // Without the pause this would query the server in a tight loop. The next turn starts
          // with another beat, so the progress window stays alive while no lines come.
          QThread::msleep(10);
          continue;
        }
        break;
      }
      lines << QString::fromUtf8(buf.data() + 3, len);
      // Runs on the calling thread between two queries. An exception from it is not held back like
      // a Cancel: it ends the reading at once.
      if (onLine) onLine(lines.last());
    }
    // Raised only after the last line is read; the caller then gets the exception and not the
    // lines.
    if (stopped) std::rethrow_exception(stopped);
    return lines;
  }
  // Whether the service started last still works.
  bool Running() {
    char item = isc_info_svc_running;
    char buf[16]{};
    ISC_STATUS_ARRAY status{};
    isc_service_query(status, &handle_, nullptr, 0, nullptr, 1, &item, sizeof buf, buf);
    // A query that fails counts as "not running", so that ReadLines ends its loop instead of
    // polling a lost service for ever.
    if (status[0] == 1 && status[1] != 0) return false;
    // Unlike a text answer, this one has no length: the four bytes of the number follow the item
    // byte directly.
    return buf[0] == isc_info_svc_running && isc_vax_integer(buf + 1, 4) != 0;
  }
  QString QueryString(char item) {
    std::vector<char> buf(1024);
    ISC_STATUS_ARRAY status{};
    isc_service_query(status, &handle_, nullptr, 0, nullptr, 1, &item, static_cast<unsigned short>(buf.size()),
                      buf.data());
    ThrowIfFailed(status);
    // An answer that starts with another item holds no value for this one, and the result is an
    // empty string.
    if (buf[0] != item) return {};
    const int len = isc_vax_integer(buf.data() + 1, 2);
    return QString::fromUtf8(buf.data() + 3, len);
  }

 private:
  // 0 means not attached; the destructor detaches only when it is set.
  isc_svc_handle handle_ = 0;
};

// Read or replace the handler only while holding Termination().m: it is set on the program's
// thread and read on the one that reports a signal.
std::function<void()>& TerminationHandler() {
  static std::function<void()> handler;
  return handler;
}

// Whether a signal asked the program to end, and whether the program's handler was told.
struct TerminationState {
  std::mutex m;
  // Neither flag is ever reset: a handler registered after `told` is set is stored but not called
  // for a later signal.
  bool signalled = false, told = false;
};
TerminationState& Termination() {
  static TerminationState state;
  return state;
}

// Tells the program once that a signal asks it to end (as soon as it has a handler).
void NotifyTermination(bool signal) {
  // The handler is copied under the lock and called after its release, so it may itself call
  // OnTerminationSignal without blocking on the mutex.
  std::function<void()> handler;
  {
    TerminationState& t = Termination();
    const std::lock_guard lock(t.m);
    // A signal is remembered even with no handler yet. Example: a signal sets `signalled` and
    // returns; the later registration calls this with false, finds `signalled` true and `told`
    // false, and runs the handler then.
    t.signalled = t.signalled || signal;
    if (!t.signalled || t.told || !TerminationHandler()) return;
    t.told = true;
    handler = TerminationHandler();
  }
  handler();
}

// The engine asks before it shuts down: for a signal, the program is told to end. The shutdown
// goes on (the engine closes its attachments cleanly; held back, it left the program's own
// detach spinning).
int ConfirmShutdown(const int reason, const int mask, void*) {
  if (reason == fb_shutrsn_signal && (mask & fb_shut_confirmation)) NotifyTermination(true);
  return 0;
}

// One set for blocking, waiting and unblocking: a signal waited for but not blocked would still
// act in its default way.
sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

namespace FbClient {

bool OnTerminationSignal(std::function<void()> onSignal) {
  {
    // The lock ends with this block because NotifyTermination takes the same mutex, which is not
    // recursive.
    const std::lock_guard lock(Termination().m);
    TerminationHandler() = std::move(onSignal);
  }
  NotifyTermination(false);  // a signal that came before

  ISC_STATUS_ARRAY status{};
  fb_shutdown_callback(status, ConfirmShutdown, fb_shut_confirmation, nullptr);
  return status[1] == 0;
}

void CreateDatabase(const QString& connectionString, const QString& user, const QString& password,
                    int pageSize, bool overwrite) {
  ParamBlock dpb = AttachBlock(user, password);
  // Sent only on request: without this item the engine refuses to create a database over an
  // existing file.
  if (overwrite) dpb.Int(isc_dpb_overwrite, 1);
  dpb.Int(isc_dpb_page_size, pageSize);
  dpb.String(isc_dpb_set_db_charset, "UTF8");
  dpb.Int(isc_dpb_sql_dialect, 3);
  const QByteArray name = DbTarget::Parse(connectionString).ToString().toUtf8();
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  isc_create_database(status, 0, name.constData(), &db, dpb.size(), dpb.data(), 0);
  ThrowIfFailed(status);
  // Creating a database also leaves it attached, so the handle has to be given back here.
  isc_detach_database(status, &db);
  ThrowIfFailed(status);
}

// A refused attach comes back as a status, but a server that gives no answer within the time
// allowed makes AttachWithin throw EDatabaseError.
FbStatus ProbeAttach(const QString& connectionString, const QString& user, const QString& password) {
  return FbEngine::AttachWithin(connectionString, user, password, FbEngine::OpenTimeout());
}

// Attaches with `dpb` and ends the attachment with `end` (detach or drop); throws on a failure.
static void AttachThen(const QString& connectionString, const ParamBlock& dpb,
                       ISC_STATUS (*end)(ISC_STATUS*, isc_db_handle*)) {
  const QByteArray name = DbTarget::Parse(connectionString).ToString().toUtf8();
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  isc_attach_database(status, 0, name.constData(), &db, dpb.size(), dpb.data());
  ThrowIfFailed(status);
  end(status, &db);
  ThrowIfFailed(status);
}

// The setting travels as an attach parameter and the engine applies it while attaching, so
// detaching at once is enough.
void SetForcedWrites(const QString& connectionString, const QString& user, const QString& password, bool on) {
  ParamBlock dpb = AttachBlock(user, password);
  // The value is one byte, 1 or 0. "Off" is thus an item of length 1 holding a zero byte, not an
  // empty item.
  dpb.String(isc_dpb_force_write, QByteArray(1, on ? char(1) : char(0)));
  AttachThen(connectionString, dpb, isc_detach_database);
}

// Dropping works on an open attachment, so the database must first accept this user; a successful
// drop ends the attachment too.
void DropDatabase(const QString& connectionString, const QString& user, const QString& password) {
  AttachThen(connectionString, AttachBlock(user, password), isc_drop_database);
}

QString ServerVersion(const QString& host, const QString& user, const QString& password) {
  Service svc(host, user, password);
  return svc.QueryString(isc_info_svc_server_version);
}

QStringList Backup(const QString& host, const QString& user, const QString& password,
                   const QString& databasePath, const QString& backupFile) {
  Service svc(host, user, password);
  ParamBlock req(isc_action_svc_backup);
  req.SvcString(isc_spb_dbname, databasePath.toUtf8());
  req.SvcString(isc_spb_bkp_file, backupFile.toUtf8());
  // Asks for progress lines, which ReadLines then collects until the backup is finished.
  req.Byte(isc_spb_verbose);
  svc.Start(req);
  return svc.ReadLines();
}

// Compares after an optional "gbak:" prefix (five characters) and spaces: "gbak: ERROR:no file"
// becomes "ERROR:no file" and counts, while "gbak:restoring table ERRORS" does not, as the word
// must come first.
bool IsErrorLine(const QString& line) {
  QString l = line.trimmed();
  if (l.startsWith(QStringLiteral("gbak:"), Qt::CaseInsensitive)) l = l.mid(5).trimmed();
  return l.startsWith(QStringLiteral("ERROR"), Qt::CaseInsensitive);
}

QString BackupMessageInWords(const QString& message) {
  struct Said {
    const char* engine;  // a text of the engine or its backup program
    const char* words;   // what the office is told instead ("" drops the line)
  };
  static const char* const kFull =
      "The disk the backup is written to is full. Free some space on it, or choose a folder on another disk, and "
      "try again.";
  static const char* const kNoBackup =
      "The archive holds no backup of a school database that this program can read (another kind of file, or a "
      "damaged one). Choose another backup.";
  // Matched anywhere in a line and without regard to case. The first entry with words wins, so a
  // text that is part of another belongs after it.
  static const Said kSaid[] = {
      {"free disk space exhausted", kFull},
      {"No space left on device", kFull},
      {"expected backup description record", kNoBackup},
      {"Invalid metadata detected", kNoBackup},
      {"FIX_FSS_METADATA", kNoBackup},
      {"Exiting before completion due to errors", ""},
  };
  QStringList out;
  for (const QString& line : message.split(u'\n')) {
    QString said = line;
    for (const Said& s : kSaid)
      if (line.contains(QLatin1String(s.engine), Qt::CaseInsensitive)) {
        said = QString::fromLatin1(s.words);
        if (!said.isEmpty()) break;
      }
    // Empty words for a line that had text mean "drop it". A line that was blank from the start
    // passes through.
    if (said.isEmpty() && !line.isEmpty()) continue;
    // Several engine texts share the same words, so a full disk reported by two lines is told
    // once. Repeated untranslated lines are merged too; blank ones are exempt.
    if (!said.isEmpty() && out.contains(said)) continue;
    out << said;
  }
  return out.join(u'\n').trimmed();
}

QStringList Restore(const QString& host, const QString& user, const QString& password,
                    const QString& backupFile, const QString& databasePath, bool replace, int pageSize,
                    const std::function<void(const QString&)>& onLine) {
  Service svc(host, user, password);
  ParamBlock req(isc_action_svc_restore);
  req.SvcString(isc_spb_bkp_file, backupFile.toUtf8());
  req.SvcString(isc_spb_dbname, databasePath.toUtf8());
  // Exactly one of the two modes is sent. With "create" the service does not overwrite an existing
  // database.
  req.SvcInt(isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
  req.SvcInt(isc_spb_res_page_size, pageSize);
  req.Byte(isc_spb_verbose);
  svc.Start(req);
  // The whole output is read before it is searched for errors, so the exception carries each line,
  // also those after the error. A Cancel leaves from here, before that search.
  const QStringList lines = svc.ReadLines(onLine);
  // A failed restore reports itself in the output ("gbak: ERROR:..." or, for a backup that ends
  // early, "ERROR: Backup incomplete"); the service call itself succeeds.
  if (std::any_of(lines.begin(), lines.end(), IsErrorLine)) throw EDatabaseError(lines.join(u'\n'));
  return lines;
}

QStringList Validate(const QString& host, const QString& user, const QString& password, const QString& databasePath) {
  Service svc(host, user, password);
  ParamBlock req(isc_action_svc_validate);
  req.SvcString(isc_spb_dbname, databasePath.toUtf8());
  svc.Start(req);
  return svc.ReadLines();
}

QList<FbAttachment> Attachments(DbConnection& connection) {
  // MAXVALUE gives NULL if one argument is NULL, hence the fallback to the attachment's own time
  // when it has no transaction or active statement. Attached at 10:00, last transaction 10:05,
  // last statement 10:04, asked at 10:06: idle for 60 seconds.
  QList<FbAttachment> out;
  // How long each has been idle: since the latest of its making, its transactions' and its
  // statements' starts.
  QSqlQuery q = connection.Execute(QStringLiteral(
      "SELECT a.MON$ATTACHMENT_ID, TRIM(a.MON$USER), a.MON$REMOTE_ADDRESS, a.MON$REMOTE_PROCESS, "
      "CASE WHEN a.MON$ATTACHMENT_ID = CURRENT_CONNECTION THEN 1 ELSE 0 END, a.MON$REMOTE_HOST, a.MON$REMOTE_OS_USER, "
      "a.MON$REMOTE_PID, "
      "(SELECT FIRST 1 v.MON$VARIABLE_VALUE FROM MON$CONTEXT_VARIABLES v "
      " WHERE v.MON$ATTACHMENT_ID = a.MON$ATTACHMENT_ID AND v.MON$VARIABLE_NAME = 'QUORVEL_LOGIN'), "
      "DATEDIFF(SECOND FROM MAXVALUE(a.MON$TIMESTAMP, "
      " COALESCE((SELECT MAX(t.MON$TIMESTAMP) FROM MON$TRANSACTIONS t WHERE t.MON$ATTACHMENT_ID = a.MON$ATTACHMENT_ID), "
      "          a.MON$TIMESTAMP), "
      " COALESCE((SELECT MAX(s.MON$TIMESTAMP) FROM MON$STATEMENTS s WHERE s.MON$ATTACHMENT_ID = a.MON$ATTACHMENT_ID "
      "           AND s.MON$STATE <> 0), a.MON$TIMESTAMP)) TO CURRENT_TIMESTAMP) "
      "FROM MON$ATTACHMENTS a WHERE a.MON$SYSTEM_FLAG = 0 ORDER BY a.MON$ATTACHMENT_ID"));
  while (q.next()) {
    FbAttachment a;
    // The numbers follow the order of the select list: a column put in the middle shifts those
    // after it. NULL columns arrive as empty strings or 0.
    a.id = q.value(0).toLongLong();
    a.user = q.value(1).toString();
    a.remoteAddress = q.value(2).toString().trimmed();
    a.remoteProcess = q.value(3).toString().trimmed();
    a.current = q.value(4).toInt() == 1;
    a.remoteHost = q.value(5).toString().trimmed();
    a.osUser = q.value(6).toString().trimmed();
    a.remotePid = q.value(7).toLongLong();
    a.login = q.value(8).toString().trimmed();
    // A start time later than the query's own clock would give a negative number; it is shown as
    // 0.
    a.idleSeconds = std::max<long long>(0, q.value(9).toLongLong());
    out << a;
  }
  return out;
}

// Runs one deletion per id and adds up the rows reported, so the answer can be lower than the
// number of ids. An empty list runs nothing and gives 0.
int EndAttachments(DbConnection& connection, const QList<long long>& ids) {
  int ended = 0;
  for (const long long id : ids)
    ended += connection.ExecuteNonQuery(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"), {id});
  return ended;
}

// Counts the rows of the same query, so the engine's system attachments are left out here too.
int AttachmentCount(DbConnection& connection) { return static_cast<int>(Attachments(connection).size()); }

// Keeps the first appearance of each name: SYSDBA, CLERK, SYSDBA gives SYSDBA, CLERK.
QStringList AttachedUsers(DbConnection& connection) {
  QStringList users;
  for (const FbAttachment& a : Attachments(connection))
    if (!users.contains(a.user)) users << a.user;
  return users;
}

}  // namespace FbClient

// The engine's bounded attach lives here, beside the parameter blocks it is made of.
namespace FbEngine {

// The attach call itself blocks, so it runs on its own thread while this one waits. A refusal is
// returned as a status; running out of time or a stopped wait throws. After a successful attach
// `whileAttached` runs on the caller's thread, and the attachment is closed before returning.
FbStatus AttachWithin(const QString& connectionString, const QString& user, const QString& password, int seconds,
                      const std::function<void()>& whileAttached, bool shown) {
  // Shared with the attaching thread, which may outlive this call when the engine does not answer.
  struct Attempt {
    std::mutex m;
    std::condition_variable cv;
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    // Both flags change under `m`, and at most one is set. That decides who must detach `db`: the
    // caller after `done`, the thread after `abandoned`.
    bool done = false, abandoned = false;
  };
  auto attempt = std::make_shared<Attempt>();
  const ParamBlock dpb = AttachBlock(user, password);
  const DbTarget target = DbTarget::Parse(connectionString);
  const QByteArray name = target.ToString().toUtf8();
  const qint64 since = FbShim::SteadyMs();
  // Captures copies only: the caller may have thrown and left while the attach still blocks, and a
  // reference to its locals would then dangle.
  std::thread([attempt, dpb, name] {
    // The call fills locals and the lock is taken afterwards; holding it during the attach would
    // block the caller past its deadline.
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_attach_database(status, 0, name.constData(), &db, dpb.size(), dpb.data());
    const std::lock_guard lock(attempt->m);
    // The caller has given up, so nobody else will close an attachment that comes this late.
    if (attempt->abandoned) {
      if (db) isc_detach_database(status, &db);
      return;
    }
    std::copy(std::begin(status), std::end(status), std::begin(attempt->status));
    attempt->db = db;
    attempt->done = true;
    attempt->cv.notify_all();
  }).detach();
  // One deadline serves both waits below, so the shown wait does not add time: with 30 seconds
  // allowed and the window due after 3, at most 27 are left for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const auto waitUntil = [&](std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(attempt->m);
    // Testing `done` covers an answer that came before the wait began as well as wake-ups without
    // cause.
    return attempt->cv.wait_until(lock, std::min(until, deadline), [&] { return attempt->done; });
  };
  bool stopped = false;
  // A server that keeps a new connection waiting is shown to the clerk as every wait on it is,
  // with a way to stop waiting.
  if (shown && target.IsRemote() &&
      !waitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(FbWait::ShowAfterSeconds()))) {
    FbWait::TWait wait;
    wait.server = target.host + (target.port > 0 ? u'/' + QString::number(target.port) : QString());
    // Counted from before the thread started, so the time shown includes the seconds that passed
    // before the window appeared.
    wait.sinceMs = since;
    wait.purpose = FbWait::Purpose::Connect;
    // The condition holds while the attach is pending and time is left. It takes the lock anew at
    // each call, so the thread can store its result in between.
    stopped = FbWait::ShowWait(wait, [&] {
      const std::lock_guard lock(attempt->m);
      return !attempt->done && std::chrono::steady_clock::now() < deadline;
    });
  }
  if (!stopped) waitUntil(deadline);
  {
    const std::lock_guard lock(attempt->m);
    // Looked at again under the lock: an answer that arrived just as the wait was stopped or ran
    // out is still used. Otherwise `abandoned` is set before the lock is released, so the thread
    // cannot miss it.
    if (!attempt->done) {
      attempt->abandoned = true;
      if (stopped)
        throw EDatabaseError(QStringLiteral("The database server %1 did not answer a new connection, and the wait for it "
                                            "was stopped, so %2 was not opened.")
                                 .arg(target.host + (target.port > 0 ? u'/' + QString::number(target.port) : QString()),
                                      target.path),
                             FbCodes::NetworkError);
      throw EDatabaseError(OpenTimeoutText(connectionString, seconds), target.IsRemote() ? FbCodes::NetworkError : 0);
    }
  }
  // Needs no lock: the thread writes nothing to the attempt after setting `done`.
  FbStatus st = StatusOf(attempt->status);
  if (attempt->db) {
    // Detaches even when `whileAttached` throws. The detach has its own vector, and the status
    // returned was taken before it.
    const auto detach = qScopeGuard([&] {
      ISC_STATUS_ARRAY s2{};
      isc_detach_database(s2, &attempt->db);
    });
    if (whileAttached) whileAttached();
  }
  return st;
}

QString OpenTimeoutText(const QString& connectionString, int seconds) {
  // A port is named only when it is above 0: host "srv" with port 3051 reads "srv/3051", without
  // one just "srv". A local database has no server to name, so it gets the second text.
  const DbTarget target = DbTarget::Parse(connectionString);
  if (target.IsRemote())
    return QStringLiteral("The database server %1 did not answer within %2 seconds, so %3 was not opened. Check that "
                          "the server computer is on, that its Firebird service runs and that this workstation "
                          "reaches it over the network, then open the school again.")
        .arg(target.host + (target.port > 0 ? u'/' + QString::number(target.port) : QString()))
        .arg(seconds)
        .arg(target.path);
  return QStringLiteral("The database %1 did not open within %2 seconds: the database engine of this computer is held "
                        "by another Quorvel program that no longer answers, or by one that was ended while it worked. "
                        "Close every Quorvel window on this computer, end any Quorvel program that is left (or "
                        "restart the computer), then open the school again.")
      .arg(target.path)
      .arg(seconds);
}

// Call this before the program starts other threads: they inherit the blocked signals from the
// calling one, whereas a thread already running could still be hit by a signal.
void CatchTerminationSignals() {
  const sigset_t set = TerminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // A child process inherits the blocked mask, also across exec, but not the waiting thread, so
  // SIGTERM could not end it. The set is built anew because the handler is a plain function and
  // cannot capture.
  pthread_atfork(nullptr, nullptr, [] {
    const sigset_t child = TerminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &child, nullptr);
  });
  std::thread([set] {
    int signal = 0;
    // A nonzero result means no signal was taken, so it waits again. After one signal the thread
    // goes on and ends; later ones stay blocked.
    while (sigwait(&set, &signal) != 0) {
    }
    EndWithin(kSignalGraceSeconds, 0);
    // The program hears of the signal before its database goes away. The shutdown then asks
    // ConfirmShutdown for the same reason, and `told` keeps the handler from running twice.
    NotifyTermination(true);
    fb_shutdown(0, fb_shutrsn_signal);
  }).detach();
}

}  // namespace FbEngine
