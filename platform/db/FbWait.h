#pragma once
// A database server that does not answer never holds the program without a word. A watchdog thread
// looks at the call on a server connection that runs (FbShim::CurrentCall): once it has waited
// ShowAfterSeconds, the wait handler is told (the program shows a window saying that the server
// does not answer, with a button to stop waiting) and, meanwhile, the watchdog asks the server for
// a new connection. The wait ends when the call ends, when the clerk stops it, or when the server
// answered nothing for GiveUpSeconds, not even the new connection (a network that dropped, a server
// that is frozen or gone): the call is then stopped (FbShim::StopCall), so it fails as a lost
// connection, nothing it had not committed is kept, and the next action opens the connection again.
//
// The call itself stays on the thread that made it: the watchdog shows nothing itself (the handler
// runs on the watchdog's thread, and shows its window from a process of its own), and a server
// that is merely slow (a long statement, a row another workstation holds) answers the new
// connection, so its wait is never given up by the program, only by the clerk.
#include <QString>
#include <functional>

namespace FbWait {

inline constexpr int kShowAfterSeconds = 3;
inline constexpr int kGiveUpSeconds = 45;
// How long the new connection that asks whether the server answers at all may take.
inline constexpr int kProbeSeconds = 10;

// What a wait is for, so the clerk is told what waits: a read (nothing is changed), a save, its
// commit, or a new connection to the server.
enum class Purpose { Read, Save, Commit, Connect };

// A call that waits: on which server, since when (FbShim::SteadyMs), and whether it commits.
struct TWait {
  QString server;
  qint64 sinceMs = 0;
  bool committing = false;
  Purpose purpose = Purpose::Save;
};

// Shows the wait and returns true when the clerk stops waiting; returns false (its window closed)
// as soon as waiting() answers false. Runs on the watchdog's thread.
using Handler = std::function<bool(const TWait& wait, const std::function<bool()>& waiting)>;
void SetHandler(Handler handler);

// A connection to a server (its attachment handle) is watched while it is open; probe makes a new
// connection to the same server within kProbeSeconds and answers whether the server answered;
// saving (called on the watchdog's thread) answers whether the connection's call is part of a
// save (else it reads).
void Watch(unsigned int dbHandle, const QString& server, std::function<bool()> probe,
           std::function<bool()> saving = {});
void Forget(unsigned int dbHandle);

// While attended, a call on the connection shows no window of its own: the work that runs it shows
// a wait of its own with a way to stop it (StatementWait). A server that answers nothing, not even
// a new connection, is still given up.
void SetAttended(unsigned int dbHandle, bool attended);

// While closing, the connection is being closed (the school closes, the program ends) and nothing
// run on it is needed any more: a call on it that waits kClosingMs is given up at once, without the
// window and without asking the server for a new connection (StopReason::NoAnswer).
inline constexpr int kClosingMs = 2000;
void SetClosing(unsigned int dbHandle, bool closing);

// The watchdog's limits (seconds), for tests; 0 restores the default.
void SetLimits(int showAfter, int giveUp);
int ShowAfterSeconds();

// A wait on a server outside a call on a watched connection (a new connection being made), on the
// thread that waits: once it has waited ShowAfterSeconds (counted from wait.sinceMs) the handler
// shows it, until waiting() answers false. True when the clerk stopped waiting.
bool ShowWait(const TWait& wait, const std::function<bool()>& waiting);

}  // namespace FbWait
