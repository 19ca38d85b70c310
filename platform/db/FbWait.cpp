/*
 * Polls for a database call that has run too long, has the wait shown, and stops the call when the
 * clerk asks or the server gives no answer. Watch registers a connection and starts the one
 * detached watchdog thread, which takes a call from FbShim::CurrentCall and stays with it until it
 * ends. Settings made on other threads reach it through one mutex-guarded state and two atomics.
 * The mutex is held just to read or change that state, not while a handler, probe or sleep runs.
 */
#include "FbWait.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "FbShim.h"

namespace {

struct TWatched {
  QString server;
  std::function<bool()> probe;
  std::function<bool()> saving;
};

struct TState {
  QMutex m;
  QHash<unsigned int, TWatched> watched;
  QSet<unsigned int> attended;
  QSet<unsigned int> closing;
  FbWait::Handler handler;
  bool running = false;
};
TState& State() {
  static TState s;
  return s;
}
std::atomic<int> showAfter{FbWait::kShowAfterSeconds};
std::atomic<int> giveUp{FbWait::kGiveUpSeconds};

// Whether the server answered the new connection: not yet asked, asking, answered, or not.
struct TProbe {
  std::atomic<int> state{0};  // 0 asking, 1 answered, 2 no answer
};

// The start moment tells a new call on the same connection from the one being waited on.
bool SameCall(const FbShim::TCall& a, const FbShim::TCall& b) { return a.db == b.db && a.sinceMs == b.sinceMs; }

// One call that waits, from the moment it is seen until it ends.
void Attend(const FbShim::TCall& call) {
  TWatched watched;
  FbWait::Handler handler;
  {
    TState& s = State();
    const QMutexLocker lock(&s.m);
    // The connection may have been forgotten since the call was seen; the watchdog then simply
    // polls again.
    if (!s.watched.contains(call.db)) return;
    watched = s.watched.value(call.db);
    // An attended connection leaves the handler empty, so nothing is shown, while the probe and
    // the give-up limit below still apply.
    if (!s.attended.contains(call.db)) handler = s.handler;
  }
  // Shared with the detached probe thread, which may still be asking after this function has
  // returned.
  auto probe = std::make_shared<TProbe>();
  // Without a probe, or when it throws, the server counts as not answering, so the time limit
  // alone decides.
  if (watched.probe)
    std::thread([probe, ask = watched.probe] {
      bool answered = false;
      try {
        answered = ask();
      } catch (...) {
      }
      probe->state.store(answered ? 1 : 2);
    }).detach();
  else
    probe->state.store(2);
  bool givenUp = false;
  // Also records the give-up. With the default 45 s, a probe that fails at 13 s ends the wait at
  // 45 s, counted from the start of the call; a probe still asking at 45 s keeps it going until
  // its result is in.
  const auto waiting = [&] {
    if (!SameCall(FbShim::CurrentCall(), call)) return false;
    if (probe->state.load() == 2 && FbShim::SteadyMs() - call.sinceMs >= qint64(giveUp.load()) * 1000) {
      givenUp = true;
      return false;
    }
    return true;
  };
  FbWait::TWait wait;
  wait.server = watched.server;
  wait.sinceMs = call.sinceMs;
  wait.committing = call.kind == FbShim::CallKind::Commit;
  // Stays true when there is no callback or it throws, so an unknown purpose is shown as a save or
  // commit, not as a read.
  bool saving = true;
  if (watched.saving) {
    try {
      saving = watched.saving();
    } catch (...) {
    }
  }
  wait.purpose = !saving ? FbWait::Purpose::Read : wait.committing ? FbWait::Purpose::Commit : FbWait::Purpose::Save;
  bool stop = false;
  if (handler) {
    try {
      stop = handler(wait, waiting);
    } catch (...) {
      stop = false;
    }
  }
  while (!stop && !givenUp && waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Checked again because the call may have ended while the handler was returning; a stop must not
  // hit the next call on the connection.
  if ((stop || givenUp) && SameCall(FbShim::CurrentCall(), call))
    FbShim::StopCall(call.db, call.kind, stop ? FbShim::StopReason::Clerk : FbShim::StopReason::NoAnswer);
  // The same call is attended once.
  while (SameCall(FbShim::CurrentCall(), call)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// A call on a connection being closed that waits: given up without a word.
void GiveUp(const FbShim::TCall& call) {
  if (SameCall(FbShim::CurrentCall(), call)) FbShim::StopCall(call.db, call.kind, FbShim::StopReason::NoAnswer);
  while (SameCall(FbShim::CurrentCall(), call)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void Watchdog() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const FbShim::TCall call = FbShim::CurrentCall();
    if (!call.db) continue;
    bool closing = false;
    {
      TState& s = State();
      const QMutexLocker lock(&s.m);
      closing = s.closing.contains(call.db);
    }
    const qint64 waited = FbShim::SteadyMs() - call.sinceMs;
    if (closing && waited >= FbWait::kClosingMs)
      GiveUp(call);
    else if (!closing && waited >= qint64(showAfter.load()) * 1000)
      Attend(call);
  }
}

}  // namespace

namespace FbWait {

void SetHandler(Handler handler) {
  TState& s = State();
  const QMutexLocker lock(&s.m);
  s.handler = std::move(handler);
}

void Watch(unsigned int dbHandle, const QString& server, std::function<bool()> probe, std::function<bool()> saving) {
  TState& s = State();
  {
    const QMutexLocker lock(&s.m);
    s.watched.insert(dbHandle, TWatched{server, std::move(probe), std::move(saving)});
    // Tested and set under the lock, so simultaneous first calls start one thread.
    if (!s.running) {
      s.running = true;
      std::thread(Watchdog).detach();
    }
  }
  // Done after the entry is stored, so a call reported as watched finds its server and probe;
  // Forget goes the opposite way.
  FbShim::SetWatched(dbHandle, true);
}

void Forget(unsigned int dbHandle) {
  FbShim::SetWatched(dbHandle, false);
  TState& s = State();
  const QMutexLocker lock(&s.m);
  s.watched.remove(dbHandle);
  s.closing.remove(dbHandle);
}

void SetClosing(unsigned int dbHandle, bool closing) {
  TState& s = State();
  const QMutexLocker lock(&s.m);
  if (closing)
    s.closing.insert(dbHandle);
  else
    s.closing.remove(dbHandle);
}

void SetAttended(unsigned int dbHandle, bool attended) {
  TState& s = State();
  const QMutexLocker lock(&s.m);
  if (attended)
    s.attended.insert(dbHandle);
  else
    s.attended.remove(dbHandle);
}

void SetLimits(int show, int give) {
  // Negative values restore the default as well.
  showAfter.store(show > 0 ? show : kShowAfterSeconds);
  giveUp.store(give > 0 ? give : kGiveUpSeconds);
}

int ShowAfterSeconds() { return showAfter.load(); }

bool ShowWait(const TWait& wait, const std::function<bool()>& waiting) {
  while (waiting() && FbShim::SteadyMs() - wait.sinceMs < qint64(showAfter.load()) * 1000)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!waiting()) return false;
  Handler handler;
  {
    TState& s = State();
    const QMutexLocker lock(&s.m);
    // Copied so that the lock is free while the handler runs, which can last as long as the wait.
    handler = s.handler;
  }
  if (!handler) return false;
  try {
    return handler(wait, waiting);
  } catch (...) {
    return false;
  }
}

}  // namespace FbWait
