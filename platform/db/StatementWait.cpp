#include "StatementWait.h"

#include <ibase.h>

#include <QMutex>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Connection.h"
#include "FbShim.h"
#include "FbWait.h"

namespace {

QMutex statementHandlerLock;
StatementWait::Handler& StatementHandler() {
  static StatementWait::Handler h;
  return h;
}
std::atomic<int> statementShowAfter{StatementWait::kShowAfterMs};

}  // namespace

struct StatementWait::TState {
  std::mutex m;
  std::condition_variable cv;
  unsigned int db = 0;
  bool remote = false;
  QString what;
  bool running = true;    // the work has not ended
  bool cancelled = false;  // the clerk cancelled and the engine was asked to stop
};

namespace {

// The wait's thread: shows the wait once the work runs long, and stops the work on Cancel.
void AttendStatement(const std::shared_ptr<StatementWait::TState>& s, const StatementWait::Handler& handler, int afterMs) {
  {
    std::unique_lock lock(s->m);
    if (s->cv.wait_for(lock, std::chrono::milliseconds(afterMs), [&] { return !s->running; })) return;
  }
  const auto waiting = [s] {
    const std::lock_guard lock(s->m);
    return s->running;
  };
  bool cancel = false;
  if (handler) {
    try {
      cancel = handler(s->what, waiting);
    } catch (...) {
      cancel = false;
    }
  }
  std::unique_lock lock(s->m);
  if (!cancel || !s->running) return;
  s->cancelled = true;
  // The engine stops the request at its next check; a call on no request is refused there too.
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = s->db;
  fb_cancel_operation(status, &db, fb_cancel_raise);
  if (!s->remote) return;
  // A server that does not act on the cancel: the connection is closed, as for a stopped wait.
  if (s->cv.wait_for(lock, std::chrono::seconds(StatementWait::kGraceSeconds), [&] { return !s->running; })) return;
  FbShim::StopCall(s->db, FbShim::CallKind::Statement, FbShim::StopReason::Clerk);
}

}  // namespace

void StatementWait::SetHandler(Handler handler) {
  const QMutexLocker lock(&statementHandlerLock);
  StatementHandler() = std::move(handler);
}

void StatementWait::SetShowAfter(int ms) { statementShowAfter.store(ms > 0 ? ms : kShowAfterMs); }

StatementWait::StatementWait(DbConnection& connection, const QString& what)
    : connection_(connection), state_(std::make_shared<TState>()) {
  state_->db = connection.AttachmentHandle();
  state_->remote = connection.Target().IsRemote();
  state_->what = what;
  if (!state_->db) return;  // not connected yet: nothing runs that could be stopped
  Handler handler;
  {
    const QMutexLocker lock(&statementHandlerLock);
    handler = StatementHandler();
  }
  if (state_->remote) FbWait::SetAttended(state_->db, true);
  thread_ = std::thread(AttendStatement, state_, std::move(handler), statementShowAfter.load());
}

StatementWait::~StatementWait() {
  bool cancelled = false;
  {
    const std::lock_guard lock(state_->m);
    state_->running = false;
    cancelled = state_->cancelled;
  }
  state_->cv.notify_all();
  if (thread_.joinable()) thread_.join();
  if (!state_->db) return;
  if (state_->remote) FbWait::SetAttended(state_->db, false);
  // A cancel that reached the engine after the work's last call would stop the next statement on
  // the connection: it is let go (disabling the cancel forgets one not yet met).
  if (cancelled && connection_.AttachmentHandle() == state_->db) {
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = state_->db;
    fb_cancel_operation(status, &db, fb_cancel_disable);
    fb_cancel_operation(status, &db, fb_cancel_enable);
  }
}

bool StatementWait::Cancelled() const {
  const std::lock_guard lock(state_->m);
  return state_->cancelled;
}
