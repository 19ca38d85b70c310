// The main window on a desktop with a window manager (run under Xvfb and openbox by
// scripts/openbox-run.sh; skipped elsewhere): a strip across the top as tall as its menu and bars,
// the background window below it, and the windows it opened staying in front of it after real
// clicks on its status bar, its tool bar and its title bar, as the window manager stacks them.
#include <QApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "MainOnSchool.h"
#include "ShellTestUtil.h"
#include "framework/FormFuc.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {

QString runTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Where the X server has a window (not where the program believes it asked for it to go, which
// the window manager may not have done), in the program's pixels.
QRect inside(const QWidget* w) {
  const QString out = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())});
  const auto value = [&](const char* label) {
    const QRegularExpression re(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -100000;
  };
  const qreal ratio = w->devicePixelRatioF();
  return QRect(qRound(value("Absolute upper-left X") / ratio), qRound(value("Absolute upper-left Y") / ratio),
               qRound(value("Width") / ratio), qRound(value("Height") / ratio));
}

// The window with the frame the window manager gave it (its borders and title bar, as it tells
// them on the window).
QRect framed(const QWidget* w) {
  const QString out = runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
  static const QRegularExpression four(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
  const QRegularExpressionMatch m = four.match(out);
  const qreal ratio = w->devicePixelRatioF();
  const auto side = [&](int i) { return m.hasMatch() ? qRound(m.captured(i).toInt() / ratio) : 0; };
  // (left, right, top, bottom)
  return inside(w).marginsAdded(QMargins(side(1), side(3), side(2), side(4)));
}

// A window manager looks after the display (it names its window on the root window).
bool windowManagerRuns() {
  return QGuiApplication::platformName() == QLatin1String("xcb") &&
         runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
             .contains(QStringLiteral("window id"));
}

// The windows the window manager looks after, from the bottom of the stack to the top.
QList<WId> stacking() {
  const QString out =
      runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  QList<WId> ids;
  static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
  for (auto it = hex.globalMatch(out); it.hasNext();) ids << WId(it.next().captured().toULongLong(nullptr, 16));
  return ids;
}

// A real click of the mouse at a point of the screen (in the program's pixels), through the X
// server: the window manager sees it as it sees a clerk's.
void clickAt(QPoint global) {
  const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
  runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(qRound(global.x() * ratio)),
                                  QString::number(qRound(global.y() * ratio)), QStringLiteral("click"), QStringLiteral("1")});
  QTest::qWait(400);
}


}  // namespace

class tst_WindowStack : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    if (!windowManagerRuns()) QSKIP("needs an X display with a window manager (scripts/openbox-run.sh)");
    RegisterShellForms();
  }
  void init() { shelltest::ResetSettings(); }
  void cleanup() { SysMem = nullptr; }

  // The main window is a strip across the top of the screen, exactly as tall as its menu, tool
  // bar and status bar; the background window fills the rest below it, at the bottom of the stack.
  // Two windows opened from the menu open below the strip and stay in front of the main window
  // after a click on its status bar, on a tool bar button (Language) and on its title bar.
  void windowsStayInFrontOfTheMainWindow() {
    qvtest::MainOnSchool s;
    QVERIFY2(s.Make("stack.fdb"), qPrintable(qvtest::FbTestDb::SkipReason()));
    TfrmMain& main = *s.main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Framed by the window manager, then placed again at the top.
    QVERIFY(QTest::qWaitFor([&] { return framed(&main) != inside(&main); }, 5000));
    const QRect avail = main.screen()->availableGeometry();
    QVERIFY(QTest::qWaitFor([&] { return framed(&main).topLeft() == avail.topLeft(); }, 3000));
    QCOMPARE(main.height(), main.StripHeight());
    QCOMPARE(main.height(), main.menuBar()->height() + main.CoolBar()->height() + main.statusBar()->height());
    QCOMPARE(framed(&main).width(), avail.width());
    QVERIFY2(framed(&main).height() < avail.height() / 3, qPrintable(QString::number(framed(&main).height())));
    QWidget* bg = main.Background();
    QVERIFY(QTest::qWaitFor([&] { return bg->isVisible() && inside(bg).top() == framed(&main).bottom() + 1; }, 3000));
    QCOMPARE(inside(bg).bottom(), avail.bottom());
    QCOMPARE(inside(bg).width(), avail.width());
    // Moved by the window manager so that its title bar is above the screen (as openbox does with a
    // window placed by its inside before it was framed): it goes back to the top, whole.
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(main.winId()),
                                        QStringLiteral("0"), QStringLiteral("0")});
    QVERIFY2(QTest::qWaitFor([&] { return framed(&main).topLeft() == avail.topLeft(); }, 3000),
             qPrintable(QStringLiteral("the main window framed at %1,%2").arg(framed(&main).x()).arg(framed(&main).y())));
    QVERIFY(QTest::qWaitFor([&] { return inside(bg).top() == framed(&main).bottom() + 1; }, 3000));

    s.main->RunMenuItem("frmHDay");
    s.main->RunMenuItem("frmTblRace");
    QList<QWidget*> opened{FindFormByName("frmHDay"), FindFormByName("frmTblRace")};
    for (QWidget* w : opened) {
      QVERIFY(w);
      QVERIFY(QTest::qWaitForWindowExposed(w));
      QVERIFY(QTest::qWaitFor([&] { return framed(w) != inside(w); }, 5000));
    }
    QTest::qWait(300);
    for (QWidget* w : opened) {
      const auto where = [&] {
        const QRect f = framed(w), m = framed(&main);
        return QStringLiteral("%1 framed at %2,%3 %4x%5; the main window framed at %6,%7 %8x%9")
            .arg(w->objectName())
            .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
            .arg(m.x()).arg(m.y()).arg(m.width()).arg(m.height());
      };
      QVERIFY2(framed(w).top() > framed(&main).bottom(), qPrintable(where()));
      QVERIFY2(avail.contains(framed(w)), qPrintable(where()));
    }

    const auto inFront = [&](const QString& click) {
      const QList<WId> stack = stacking();
      const qsizetype mainAt = stack.indexOf(main.winId()), bgAt = stack.indexOf(bg->winId());
      QStringList wrong;
      if (mainAt < 0) wrong << QStringLiteral("the main window is not in the stack");
      if (bgAt > mainAt) wrong << QStringLiteral("the background is above the main window");
      for (QWidget* w : opened) {
        const qsizetype at = stack.indexOf(w->winId());
        if (at < mainAt || !w->isVisible()) wrong << QStringLiteral("%1 is behind the main window").arg(w->objectName());
      }
      return wrong.isEmpty() ? QString() : click + QStringLiteral(": ") + wrong.join(QStringLiteral("; "));
    };
    QCOMPARE(inFront(QStringLiteral("opened")), QString());
    clickAt(main.statusBar()->mapToGlobal(main.statusBar()->rect().center()));
    QCOMPARE(inFront(QStringLiteral("status bar")), QString());
    QToolButton* lang = main.ToolButton(QStringLiteral("tBtnLang"));
    clickAt(lang->mapToGlobal(lang->rect().center()));
    QCOMPARE(inFront(QStringLiteral("Language button")), QString());
    clickAt(QPoint(framed(&main).center().x(), framed(&main).top() + (inside(&main).top() - framed(&main).top()) / 2));
    QCOMPARE(inFront(QStringLiteral("title bar")), QString());
    clickAt(bg->geometry().bottomRight() - QPoint(5, 5));
    QCOMPARE(inFront(QStringLiteral("background")), QString());
    // With QUORVEL_SCREENSHOTS set to a folder: the screen as the clerk sees it now.
    if (const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS"); !folder.isEmpty())
      QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/window-stack.png"));

    // Hiding the tool bar shrinks the strip, and the background moves up to meet it.
    const int before = main.height();
    s.main->MenuItem("mniToolbar")->trigger();
    QVERIFY(QTest::qWaitFor([&] { return main.height() < before && main.height() == main.StripHeight(); }, 3000));
    QVERIFY(QTest::qWaitFor([&] { return inside(bg).top() == framed(&main).bottom() + 1; }, 3000));
    s.main->MenuItem("mniToolbar")->trigger();
    QVERIFY(QTest::qWaitFor([&] { return main.height() == before; }, 3000));
  }
};

QV_REGISTER_TEST(tst_WindowStack)
#include "tst_WindowStack.moc"
