#pragma once
// Operating-system services: child processes, the program's version and the per-school
// "Company Version", file copies, the server part of a database path, the taskbar, and raw
// printing of text to a printer.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

// What became of a child process. A program is started with an argument vector, never through
// a shell, so blanks and quotes in a path or argument reach it unchanged.
struct TRunResult {
  bool Started = false;
  bool TimedOut = false;  // it was still running at the time limit, and was killed
  bool Crashed = false;
  int ExitCode = -1;
  QString Error;  // why it failed, for the user
  bool Ok() const { return Started && !TimedOut && !Crashed && ExitCode == 0; }
};

// Makes a child process end with this program, however the program ends (killed included): set
// on the QProcess before it starts. A child whose program is gone before it runs ends at once;
// `more` runs in the child as well (a process group of its own, say).
void EndWithThisProgram(QProcess& p, std::function<void()> more = {});

// Starts Program with Arguments. With wait, waits up to timeoutMs (-1: no limit) for its end.
// Without wait the program is started detached and only Started is meaningful. The variables of
// `environment` are added to (or replace) the program's own in the child's environment only:
// the way to hand a child a secret, which an argument would show to every user of the machine.
TRunResult RunProgram(const QString& program, const QStringList& arguments, bool wait,
                      int timeoutMs = -1, const QString& workingDir = {},
                      const QProcessEnvironment& environment = {});

// Starts Program with Arguments in a process group of its own and waits up to timeoutMs for it.
// A time-out is a failure (the process is ended), as is a non-zero exit status.
TRunResult RunAndWait(const QString& program, const QStringList& arguments, int timeoutMs = -1,
                      const QString& workingDir = {});

// The node script host: ini [Default] NodePath when set, else "node" found on PATH ("" if none).
QString NodeProgram();
// Runs "node <script> -- <args...>" and waits (timeoutMs, -1 for no limit). A missing script host
// is reported as a failure with a message, never ignored. workingDir: the script's folder of
// work (empty: the program's own).
TRunResult RunNodeScript(const QString& script, const QStringList& args, int timeoutMs = -1,
                         const QString& workingDir = {});

// The nine texts of a program's version information.
struct TVersionInfo {
  QString CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright,
      OriginalFilename, ProductName, ProductVersion, Comments;
};
// This program's own version information (Linux files carry no version resource: a file other
// than the running program leaves Info unchanged).
void ReadVersionInfo(const QString& fileName, TVersionInfo& info);
QString ProgramFileVersion();

// ini [Company Version] of the open school (SysMem->CompanyName) against the program's version.
bool IsCompanyVersionChanged();
void SaveCompanyVersion();

// Copies the ";"-separated Source files to Dest (a folder, or a file name for one source); a
// name already taken at Dest gets " (2)", " (3)" ... before its extension.
bool CopyFilesWithShell(const QString& source, const QString& dest);

// The server part of a database path: "host" of "host:path", "host/port" of "host/port:path",
// "SRV1" of "\\SRV1\share\file"; empty for a local path ("/data/x.fdb", "C:\data\x.fdb").
QString ExtractServerName(const QString& path);

// The taskbar: state bit 0 = auto-hide (never known here, so 0); edge 0 left, 1 top, 2 right,
// 3 bottom, -1 none, read from the screen's available area.
int GetTaskbarState();
int GetTaskbarEdge();

// Raw printing (the text mode of the reports): ESC "M" SI, then each line followed by LF CR,
// sent to the printer through the print spooler ("lp -o raw"). An empty printer name means the
// default printer.
QByteArray RawPrintBytes(const QStringList& lines);
void PrintLinesRaw(const QString& printer, const QString& title, const QStringList& lines);
void PrintTextFile(const QString& printer, const QString& title, const QString& fileName);
// The name of the default printer ("" when there is none).
QString DefaultPrinterName();
