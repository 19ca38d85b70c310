#pragma once
// A statement the clerk may stop. Work that runs one long statement on the program's thread (the
// query tool's typed statement) draws nothing and hears no button while the engine works. While a
// StatementWait lives, a thread of its own waits kShowAfterMs and, if the work still runs then,
// tells the handler what is waited for: the program shows a wait window with Cancel from a process
// of its own, as it does for a server that does not answer (framework/ServerWait). Cancel asks the
// engine to stop what runs on the connection (fb_cancel_operation, fb_cancel_raise): the statement
// fails with the engine's "operation was cancelled", what it changed is undone, and the connection
// stays open for the next statement, on the embedded engine and on a server alike. A server that
// does not act on the cancel within kGraceSeconds (it is frozen, the network dropped) has the
// connection closed instead, as a stopped wait on a silent server does (FbWait): the statement
// fails as a lost connection and the next statement connects again.
//
// While one lives on a server connection, the server watchdog (FbWait) shows no window of its own
// for that connection (this wait already offers to stop it); it still gives up a server that
// answers nothing at all.
#include <QString>
#include <functional>
#include <memory>
#include <thread>

class DbConnection;

class StatementWait {
 public:
  static constexpr int kShowAfterMs = 1000;
  static constexpr int kGraceSeconds = 3;
  // Shows the wait (`what`: what is waited for, in English) and returns true when the clerk
  // cancels; returns false (its window closed) as soon as waiting() answers false. Runs on the
  // wait's own thread.
  using Handler = std::function<bool(const QString& what, const std::function<bool()>& waiting)>;
  static void SetHandler(Handler handler);
  // The moment the wait is shown (milliseconds; 0 restores kShowAfterMs), for tests.
  static void SetShowAfter(int ms);

  StatementWait(DbConnection& connection, const QString& what);
  ~StatementWait();
  StatementWait(const StatementWait&) = delete;
  StatementWait& operator=(const StatementWait&) = delete;
  // Whether the clerk cancelled: a failure of the work since then is the cancel's doing.
  bool Cancelled() const;

  struct TState;

 private:
  DbConnection& connection_;
  std::shared_ptr<TState> state_;
  std::thread thread_;
};
