#pragma once
// The embedded database engine's life in this process: the folder of its locks, chosen before the
// engine loads; calls into it that must not hold the program for ever; and its ordered shutdown
// when the program ends, bounded so that the program ends every time.
#include <QString>
#include <functional>

#include "FbClient.h"

namespace FbEngine {

// How long the engine may take to shut down when the program ends before the program ends
// without it (seconds).
inline constexpr int kShutdownSeconds = 10;
// How long a program told to end by a signal may take to close its windows and its database
// before it ends without them (seconds).
inline constexpr int kSignalGraceSeconds = 15;

// The lock folder of the embedded engine for every process of this program on this computer:
// QUORVEL_ENGINE_LOCK when set, else "quorvel-firebird" in /tmp (the same for every user, so two
// users of one workstation share the locks of the school they both open).
QString ProgramLockFolder();

// What UseProgramLockFolder did.
struct TLockFolder {
  QString path;       // the folder the engine uses
  bool shared = true; // false: the program's folder belongs to a group this user is not in, and
                      // the user's own folder is used
  int cleared = 0;    // the engine files left by processes of the program that are gone, removed
  QString group;      // the group of the program's folder when this user is not in it
  QString problem;    // why the program's folder could not be used and what to do (empty when it is)
};

// Gives the embedded engine the program's lock folder (FIREBIRD_LOCK), before the engine loads:
// made when missing with the group's rights (setgid, group-writable, nothing for others). While
// the process lives it marks the folder as in use; when no other process of the program uses the
// folder, the engine files left by processes that died in the engine (killed, a power cut) are
// removed first, so what they held holds nobody. A folder of another group this user cannot
// write is left alone and a folder of the user's own is used; so is a folder that holds engine
// files this user may not open (another account's), with `problem` naming them, whose they are
// and what mends it. A program run as root never uses the computer's folder, nor one given to a
// group (the engine run by root gives its files to the firebird account): it keeps its locks in
// the folder's name + "-root".
TLockFolder UseProgramLockFolder();

// How long an open may wait for the engine or the server before it is given up (seconds): the
// process's limit, kOpenTimeout unless set.
inline constexpr int kOpenTimeout = 30;
void SetOpenTimeout(int seconds);
int OpenTimeout();

// Attaches within `seconds` (the engine's open can wait without limit for a lock another process
// holds, or for a server that does not answer) and, when the attachment is made, runs
// whileAttached before detaching (the database stays open in the engine meanwhile). Answers the
// status of the attempt; throws EDatabaseError saying what is wrong and what to do when no
// answer came in time (an attach that answers later is detached by itself). shown: a server that
// keeps the attach waiting is shown as every wait on a server is (FbWait::ShowWait), and the clerk
// may stop waiting (EDatabaseError saying so).
FbStatus AttachWithin(const QString& connectionString, const QString& user, const QString& password, int seconds,
                      const std::function<void()>& whileAttached = {}, bool shown = false);
// The message of an open that was given up after `seconds`.
QString OpenTimeoutText(const QString& connectionString, int seconds);

// Runs `work` on a thread of its own and waits for its end at most `ms` milliseconds: true when
// it ended in time. Work that does not end goes on running on its thread (a call into the engine
// cannot be broken off), so what it uses must be its own (captured by value or shared).
bool RunBounded(std::function<void()> work, int ms);

// Shuts the engine down (every attachment and service of the process closed), waiting at most
// `seconds`: false when the engine did not finish.
bool Shutdown(int seconds = kShutdownSeconds);

// Ends the process with exit code `rc` after the engine's bounded shutdown, without the library
// clean-ups that follow the end of main (the engine's own shutdown among them, which could wait
// for ever on a lock): the program has written what it keeps before it calls this.
[[noreturn]] void EndProcess(int rc, int seconds = kShutdownSeconds);

// Receives SIGTERM and SIGINT on a thread of its own, whatever the engine does with them: called
// first in main, before any other thread, it blocks them in every thread (child processes get them
// unblocked again). When one comes, the process is bound to end within kSignalGraceSeconds (exit
// code 0), the handler of FbClient::OnTerminationSignal is told (once), and the engine is shut
// down as its own handling of the signal would, so that work waiting in it returns.
void CatchTerminationSignals();

// Ends the process with exit code `rc` `seconds` from now unless it has ended by then: the bound
// of an end that is under way (a signal was received).
void EndWithin(int seconds, int rc);

}  // namespace FbEngine
