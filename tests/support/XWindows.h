#pragma once
// Windows on an X display as the X server and the window manager have them (not where a program
// believes it asked for them to go, which the window manager may not have done), read with the
// X tools (xwininfo, xprop, xdotool) through argument vectors, and real clicks of the mouse. For
// the tests run under Xvfb and openbox (scripts/openbox-run.sh); the windows may be this
// process's own or another's. Header only.
//
// Places and sizes are in a program's pixels: the server's divided by `ratio` (the window's
// device pixel ratio; 1 for another process's window at the normal scale).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace qvtest::x11 {

// What the tool printed (its standard output); empty when it did not end within 10 seconds.
inline QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Where the X server has the window (its inside, without the frame).
inline QRect Inside(WId id, qreal ratio = 1.0) {
  const QString out = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
  const auto value = [&](const char* label) {
    const QRegularExpression re(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -100000;
  };
  return QRect(qRound(value("Absolute upper-left X") / ratio), qRound(value("Absolute upper-left Y") / ratio),
               qRound(value("Width") / ratio), qRound(value("Height") / ratio));
}
inline QRect Inside(const QWidget* w) { return Inside(w->winId(), w->devicePixelRatioF()); }

// The window with the frame the window manager gave it (its borders and title bar, as it tells
// them on the window).
inline QRect Framed(WId id, qreal ratio = 1.0) {
  const QString out = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_FRAME_EXTENTS")});
  static const QRegularExpression four(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
  const QRegularExpressionMatch m = four.match(out);
  const auto side = [&](int i) { return m.hasMatch() ? qRound(m.captured(i).toInt() / ratio) : 0; };
  // (left, right, top, bottom)
  return Inside(id, ratio).marginsAdded(QMargins(side(1), side(3), side(2), side(4)));
}
inline QRect Framed(const QWidget* w) { return Framed(w->winId(), w->devicePixelRatioF()); }

// Waits until the window's frame has stayed where it is for quietMs (the program and the window
// manager have done placing it: a first place that is right can be undone by a move the program
// makes later), at most timeoutMs; the frame then.
inline QRect SettledFrame(WId id, qreal ratio = 1.0, int quietMs = 1500, int timeoutMs = 10000) {
  QRect last = Framed(id, ratio);
  QElapsedTimer quiet, all;
  quiet.start();
  all.start();
  while (quiet.elapsed() < quietMs && all.elapsed() < timeoutMs) {
    QTest::qWait(100);
    const QRect now = Framed(id, ratio);
    if (now != last) {
      last = now;
      quiet.restart();
    }
  }
  return last;
}

// A window manager looks after the display this process shows its windows on (it names its
// window on the root window).
inline bool WindowManagerRuns() {
  return QGuiApplication::platformName() == QLatin1String("xcb") &&
         RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
             .contains(QStringLiteral("window id"));
}

// The windows the window manager looks after, from the bottom of the stack to the top.
inline QList<WId> Stacking() {
  const QString out =
      RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  QList<WId> ids;
  static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
  for (auto it = hex.globalMatch(out); it.hasNext();) ids << WId(it.next().captured().toULongLong(nullptr, 16));
  return ids;
}

// A window the window manager looks after: its process, its title and whether it keeps below the
// other windows.
struct TClient {
  WId Id = 0;
  qint64 Pid = 0;
  QString Title;
  bool Below = false;
};

// The windows the window manager looks after, from the bottom of the stack to the top.
inline QList<TClient> Clients() {
  QList<TClient> clients;
  static const QRegularExpression pid(QStringLiteral("^_NET_WM_PID = (\\d+)$"), QRegularExpression::MultilineOption);
  static const QRegularExpression title(QStringLiteral("^_NET_WM_NAME = \"(.*)\"$"), QRegularExpression::MultilineOption);
  for (WId id : Stacking()) {
    const QString out = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("-notype"),
                                                          QStringLiteral("_NET_WM_PID"), QStringLiteral("_NET_WM_NAME"),
                                                          QStringLiteral("_NET_WM_STATE")});
    TClient c;
    c.Id = id;
    c.Pid = pid.match(out).captured(1).toLongLong();
    c.Title = title.match(out).captured(1);
    c.Below = out.contains(QStringLiteral("_NET_WM_STATE_BELOW"));
    clients << c;
  }
  return clients;
}

// A real click of the mouse at a point of the screen (in this program's pixels), through the X
// server: the window manager sees it as it sees a clerk's. This process handles its events for a
// moment after it.
inline void ClickAt(QPoint global) {
  const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
  RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(qRound(global.x() * ratio)),
                                      QString::number(qRound(global.y() * ratio)), QStringLiteral("click"), QStringLiteral("1")});
  QTest::qWait(400);
}

}  // namespace qvtest::x11
