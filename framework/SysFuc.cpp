/*
 * Gives the program its operating-system services, with child processes at the centre. The two
 * calls that run a program and wait tie the child to this program before it starts, then pass it
 * to one shared helper that turns its end into a TRunResult; the Node script runner builds on the
 * second of them. Printing works in layers: a file is read into lines, the lines become printer
 * bytes, and the bytes go to the spooler's standard input. The waiting calls block the calling
 * thread until the child ends or its time limit passes.
 */
#include "SysFuc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/widgets/MsgDlg.h"
#include "General.h"
#include "SysMems.h"
#include "platform/settings/SettingsStore.h"

namespace {
void ErrorBox(const QString& text) { ShowError(text); }

// Expects a process that has already started, and turns its end into a result whose Error is
// filled for each kind of failure.
TRunResult Finish(QProcess& p, int timeoutMs) {
  TRunResult r;
  r.Started = true;
  if (!p.waitForFinished(timeoutMs)) {
    // waitForFinished also returns false when the process has already ended, so only one that is
    // still running counts as timed out.
    if (p.state() != QProcess::NotRunning) {
      r.TimedOut = true;
      p.kill();
      // Waiting after the kill lets the child be collected before the caller destroys the
      // QProcess; the limit keeps this from blocking forever.
      p.waitForFinished(5000);
      r.Error = QStringLiteral("%1 did not finish in time.").arg(p.program());
      return r;
    }
  }
  // An exit code means something only after a normal exit, so the crash is tested before the code
  // is.
  r.Crashed = p.exitStatus() == QProcess::CrashExit;
  r.ExitCode = p.exitCode();
  if (r.Crashed)
    r.Error = QStringLiteral("%1 ended abnormally.").arg(p.program());
  else if (r.ExitCode != 0)
    r.Error = QStringLiteral("%1 ended with exit status %2.").arg(p.program()).arg(r.ExitCode);
  return r;
}
}  // namespace

void EndWithThisProgram(QProcess& p, std::function<void()> more) {
  // Read before the fork, while this is still the parent's own number; the child compares it with
  // getppid() later.
  const pid_t parent = ::getpid();
  // A QProcess holds one modifier and a second call replaces the first, which is why extra work
  // for the child comes in through `more`. It runs between fork and exec, so it should make only
  // plain system calls, with no locks or memory allocation.
  p.setChildProcessModifier([parent, more = std::move(more)] {
    // The signal comes when the thread that started the child ends (children are started by the
    // thread that waits for them). A program killed between the fork and this line is no longer
    // the parent: the child ends before it runs.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    if (more) more();
  });
}

TRunResult RunProgram(const QString& program, const QStringList& arguments, bool wait, int timeoutMs,
                      const QString& workingDir, const QProcessEnvironment& environment) {
  TRunResult r;
  QProcess p;
  if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
  if (!environment.isEmpty()) {
    // setProcessEnvironment replaces the whole environment, so the program's own variables are
    // copied first and the given ones laid over them. Without this the child would lose PATH and
    // the rest.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(environment);
    p.setProcessEnvironment(env);
  }
  if (!wait) {
    p.setProgram(program);
    p.setArguments(arguments);
    // A detached child is not tied to this program and may outlive it. Its real exit status is
    // never known, so 0 is entered below to make Ok() true for a successful start.
    r.Started = p.startDetached();
    if (!r.Started) r.Error = QStringLiteral("Unable to start %1.").arg(program);
    r.ExitCode = r.Started ? 0 : -1;
    return r;
  }
  // The child writes straight to this program's own output and error streams, so nothing has to be
  // read from it while waiting.
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  EndWithThisProgram(p);
  p.start(program, arguments);
  // On this path Started stays false and ExitCode stays -1, so Ok() is false.
  if (!p.waitForStarted()) {
    r.Error = QStringLiteral("Unable to start %1: %2").arg(program, p.errorString());
    return r;
  }
  return Finish(p, timeoutMs);
}

TRunResult RunAndWait(const QString& program, const QStringList& arguments, int timeoutMs, const QString& workingDir) {
  QProcess p;
  if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  // A process group of its own, so a console signal to the program does not reach it.
  EndWithThisProgram(p, [] { ::setpgid(0, 0); });
  p.start(program, arguments);
  if (!p.waitForStarted()) {
    TRunResult r;
    r.Error = QStringLiteral("Unable to start %1: %2").arg(program, p.errorString());
    return r;
  }
  return Finish(p, timeoutMs);
}

QString NodeProgram() {
  qv::settings::IniFile ini;
  const QString configured = ini.ReadString(QStringLiteral("Default"), QStringLiteral("NodePath")).trimmed();
  // A configured path is taken as it stands, without a search on PATH; a wrong one shows up later
  // as a failed start.
  if (!configured.isEmpty()) return configured;
  QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  if (node.isEmpty()) node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
  return node;
}

TRunResult RunNodeScript(const QString& script, const QStringList& args, int timeoutMs, const QString& workingDir) {
  const QString node = NodeProgram();
  if (node.isEmpty()) {
    TRunResult r;
    r.Error = QStringLiteral("Node.js was not found. Install it or set its path in the ini file ([Default] NodePath).");
    return r;
  }
  // Since "--" comes after the script, node passes it on to the script: "x.js" with "a" and "b"
  // runs as "node x.js -- a b".
  return RunAndWait(node, QStringList{script, QStringLiteral("--")} + args, timeoutMs, workingDir);
}

QString ProgramFileVersion() { return QStringLiteral(QUORVEL_VERSION); }

void ReadVersionInfo(const QString& fileName, TVersionInfo& info) {
  const QString self = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
  // Canonical paths resolve symbolic links, so the program named through a link still counts as
  // itself. An empty name means the running program.
  if (!fileName.isEmpty() && QFileInfo(fileName).canonicalFilePath() != QFileInfo(self).canonicalFilePath()) return;
  info.CompanyName = QStringLiteral("Quorvel");
  info.FileDescription = QStringLiteral("Quorvel school administration");
  info.FileVersion = ProgramFileVersion();
  info.InternalName = QStringLiteral("quorvel");
  info.LegalCopyright = QString();
  info.OriginalFilename = QStringLiteral("quorvel");
  info.ProductName = QStringLiteral("Quorvel");
  info.ProductVersion = ProgramFileVersion();
  info.Comments = QString();
}

bool IsCompanyVersionChanged() {
  qv::settings::IniFile ini;
  const QString stored = ini.ReadString(QStringLiteral("Company Version"), SysMem ? SysMem->CompanyName : QString());
  // The versions are compared for equality only, so an older program counts as a change just as a
  // newer one does.
  return stored.compare(ProgramFileVersion(), Qt::CaseInsensitive) != 0;
}

void SaveCompanyVersion() {
  qv::settings::IniFile ini;
  ini.WriteString(QStringLiteral("Company Version"), SysMem ? SysMem->CompanyName : QString(), ProgramFileVersion());
}

bool CopyFilesWithShell(const QString& source, const QString& dest) {
  const QStringList sources = source.split(u';', Qt::SkipEmptyParts);
  if (sources.isEmpty()) return false;
  // Several sources cannot share one file name, so dest is then treated as a folder and created if
  // needed.
  const bool destIsDir = QFileInfo(dest).isDir() || sources.size() > 1;
  if (destIsDir) QDir().mkpath(dest);
  for (const QString& src : sources) {
    const QFileInfo si(src);
    // The first source that is not a plain file ends the copying; files copied before it stay at
    // dest.
    if (!si.isFile()) return false;
    QString target = destIsDir ? QDir(dest).filePath(si.fileName()) : dest;
    // QFile::copy refuses to overwrite, so a free name is looked for first. Only the last suffix
    // is kept apart: "a.tar.gz" becomes "a.tar (2).gz", then "a.tar (3).gz".
    if (QFileInfo::exists(target)) {
      const QFileInfo ti(target);
      const QString base = ti.completeBaseName(), suffix = ti.suffix();
      for (int n = 2;; ++n) {
        const QString name = base + QStringLiteral(" (%1)").arg(n) + (suffix.isEmpty() ? QString() : u'.' + suffix);
        target = ti.dir().filePath(name);
        if (!QFileInfo::exists(target)) break;
      }
    }
    if (!QFile::copy(src, target)) return false;
  }
  return true;
}

QString ExtractServerName(const QString& path) {
  const QString p = path.trimmed();
  if (p.startsWith(QStringLiteral("\\\\"))) {
    // \\server\share\...: the text between the leading "\\" and the share's "\".
    const qsizetype end = p.indexOf(u'\\', 2);
    // For "\\SRV1\share" end is 6, so the four characters from position 2 are taken: "SRV1".
    // Without a share the rest of the text is the server.
    return end < 0 ? p.mid(2) : p.mid(2, end - 2);
  }
  // host:path or host/port:path; a drive letter ("C:") is a local path.
  static const QRegularExpression re(QStringLiteral("^([A-Za-z0-9_.\\-\\[\\]]+(?:/\\d+)?):(.+)$"));
  // "db1/3050:/data/x.fdb" captures "db1/3050"; a path without a colon does not match and counts
  // as local.
  const auto m = re.match(p);
  if (!m.hasMatch()) return {};
  const QString host = m.captured(1);
  if (host.size() == 1 && host[0].isLetter()) return {};
  return host;
}

int GetTaskbarState() { return 0; }

int GetTaskbarEdge() {
  // Screens exist only under a QGuiApplication, so a console run answers -1.
  const QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  if (!s) return -1;
  const QRect full = s->geometry(), avail = s->availableGeometry();
  int edge = -1;
  // Each test overrides the one before: where several sides are reserved, right wins over bottom,
  // bottom over left, left over top. A full bottom of 1079 against an available 1039 gives 3.
  if (avail.top() > full.top()) edge = 1;
  if (avail.left() > full.left()) edge = 0;
  if (avail.bottom() < full.bottom()) edge = 3;
  if (avail.right() < full.right()) edge = 2;
  return edge;
}

QByteArray RawPrintBytes(const QStringList& lines) {
  // The prefix is read up to the first zero byte, so it must not contain one.
  QByteArray out("\x1B" "M" "\x0F");
  for (const QString& line : lines) {
    out += line.toLatin1();
    out += "\x0A\x0D";
  }
  return out;
}

QString DefaultPrinterName() {
  QProcess p;
  p.start(QStringLiteral("lpstat"), {QStringLiteral("-d")});
  // A missing or slow lpstat gives the same empty answer as having no default printer.
  if (!p.waitForStarted(3000) || !p.waitForFinished(5000)) return {};
  // "system default destination: NAME"
  const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  const qsizetype colon = out.lastIndexOf(u':');
  if (colon < 0 || !out.contains(QStringLiteral("default destination"))) return {};
  return out.mid(colon + 1).trimmed();
}

void PrintLinesRaw(const QString& printer, const QString& title, const QStringList& lines) {
  QString name = printer.trimmed();
  if (name.isEmpty()) name = DefaultPrinterName();
  if (name.isEmpty()) {
    ErrorBox(QStringLiteral("No default printer found."));
    return;
  }
  QProcess lp;
  // The final "-" makes lp read the document from its standard input.
  lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), name, QStringLiteral("-t"), title,
                                  QStringLiteral("-o"), QStringLiteral("raw"), QStringLiteral("-")});
  if (!lp.waitForStarted(5000)) {
    ErrorBox(QStringLiteral("The printer ") + name + QStringLiteral(" is not available."));
    return;
  }
  const QByteArray data = RawPrintBytes(lines);
  const bool written = lp.write(data) == data.size();
  // Closing the channel marks the end of the document, after any bytes still queued; lp would
  // otherwise keep waiting for more.
  lp.closeWriteChannel();
  const bool finished = lp.waitForFinished(30000);
  // Success needs all the bytes accepted and a normal end with status 0 within 30 seconds. A
  // failure here goes on to Abort() after the message, whereas the earlier checks just return.
  if (!written || !finished || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
    if (!finished) lp.kill();
    ErrorBox(QStringLiteral("Error printing the document ") + title);
    Abort();
  }
}

void PrintTextFile(const QString& printer, const QString& title, const QString& fileName) {
  QFile f(fileName);
  if (!f.exists() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    ErrorBox(QStringLiteral("File ") + fileName + QStringLiteral(" not found !"));
    return;
  }
  QStringList lines;
  // Line ends are dropped here because RawPrintBytes adds its own.
  QTextStream in(&f);
  while (!in.atEnd()) lines << in.readLine();
  PrintLinesRaw(printer, title, lines);
}
