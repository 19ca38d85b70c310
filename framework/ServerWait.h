#pragma once
// The window of a wait on a database server that does not answer. While a call waits on the
// server the program's own thread is inside the client library and draws nothing, so the window
// is shown by a small process of its own: the program started again with --server-wait, which
// shows which server does not answer, for how long, and a button to stop waiting. The watchdog of
// the server connections (FbWait) starts it after a few seconds of waiting and ends it when the
// call ends; a click on Stop Waiting (or closing the window) stops the call: the save fails as not
// saved and the clerk's window keeps what was typed.
#include <QString>

// Makes FbWait show its waits through `program` (the program's own file).
void InstallServerWaitWindow(const QString& program);

// The process of the window: argv = program, "--server-wait", server, seconds waited so far.
// Exit code kStopWaiting when the clerk stops waiting.
inline constexpr int kStopWaiting = 3;
bool IsServerWaitCall(int argc, char** argv);
int RunServerWaitWindow(int argc, char** argv);
