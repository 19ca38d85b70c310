#pragma once
// The window of a wait on a database server that does not answer. While a call waits on the
// server the program's own thread is inside the client library and draws nothing, so the window
// is shown by a small process of its own: the program started again with --server-wait, which
// shows which server does not answer, for how long, and a button to stop waiting. The watchdog of
// the server connections (FbWait) starts it after a few seconds of waiting and ends it when the
// call ends; a click on Stop Waiting (or closing the window) stops the call: the save fails as not
// saved and the clerk's window keeps what was typed.
#include <QString>
#include <memory>

class TfrmWaitDlg;

// Makes FbWait show its waits through `program` (the program's own file).
void InstallServerWaitWindow(const QString& program);

// The process of the window: argv = program, "--server-wait", server, seconds waited so far, and
// what waits ("read", "save", "commit" or "connect").
// Exit code kStopWaiting when the clerk stops waiting.
inline constexpr int kStopWaiting = 3;
bool IsServerWaitCall(int argc, char** argv);
// The window's words for what is not done while it waits (English), by what waits.
QString ServerWaitWhy(const QString& purpose);
int RunServerWaitWindow(int argc, char** argv);

// The window of a statement the clerk may stop (StatementWait): the wait window saying what is
// waited for, with Cancel, shown the same way from a process of its own, since the program's own
// thread is inside the engine while the statement runs. Cancel (or Esc, or the window closed) ends
// the process with kStopWaiting and the statement is stopped; the program ends the process when
// the statement ends.
void InstallStatementWaitWindow(const QString& program);
// argv = program, "--statement-wait", what is waited for (English).
bool IsStatementWaitCall(int argc, char** argv);
int RunStatementWaitWindow(int argc, char** argv);
// The window that process shows.
std::unique_ptr<TfrmWaitDlg> MakeStatementWaitWindow(const QString& what);
