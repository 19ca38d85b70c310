// The main window on a desktop with a window manager (run under Xvfb and openbox by
// scripts/openbox-run.sh; skipped elsewhere): a strip across the top as tall as its menu and bars,
// the background window below it, and the windows it opened staying in front of it after real
// clicks on its status bar, its tool bar and its title bar, as the window manager stacks them.
#include <QApplication>
#include <QPixmap>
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
#include "tests/support/XWindows.h"

class tst_WindowStack : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    if (!qvtest::x11::WindowManagerRuns()) QSKIP("needs an X display with a window manager (scripts/openbox-run.sh)");
    RegisterShellForms();
  }
  void init() { shelltest::ResetSettings(); }
  void cleanup() { SysMem = nullptr; }

  // The main window is a strip across the top of the screen, exactly as tall as its menu, tool
  // bar and status bar; the background window fills the rest below it, at the bottom of the stack.
  // Two windows opened from the menu open below the strip and stay in front of the main window
  // after a click on its status bar, on a tool bar button (Language) and on its title bar.
  void windowsStayInFrontOfTheMainWindow() {
    using namespace qvtest::x11;
    qvtest::MainOnSchool s;
    QVERIFY2(s.Make("stack.fdb"), qPrintable(qvtest::FbTestDb::SkipReason()));
    TfrmMain& main = *s.main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Framed by the window manager, then placed again at the top.
    QVERIFY(QTest::qWaitFor([&] { return Framed(&main) != Inside(&main); }, 5000));
    const QRect avail = main.screen()->availableGeometry();
    QVERIFY(QTest::qWaitFor([&] { return Framed(&main).topLeft() == avail.topLeft(); }, 3000));
    QCOMPARE(main.height(), main.StripHeight());
    QCOMPARE(main.height(), main.menuBar()->height() + main.CoolBar()->height() + main.statusBar()->height());
    QCOMPARE(Framed(&main).width(), avail.width());
    QVERIFY2(Framed(&main).height() < avail.height() / 3, qPrintable(QString::number(Framed(&main).height())));
    QWidget* bg = main.Background();
    QVERIFY(QTest::qWaitFor([&] { return bg->isVisible() && Inside(bg).top() == Framed(&main).bottom() + 1; }, 3000));
    QCOMPARE(Inside(bg).bottom(), avail.bottom());
    QCOMPARE(Inside(bg).width(), avail.width());
    // Moved by the window manager so that its title bar is above the screen (as openbox does with a
    // window placed by its inside before it was framed): it goes back to the top, whole.
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(main.winId()),
                                        QStringLiteral("0"), QStringLiteral("0")});
    QVERIFY2(QTest::qWaitFor([&] { return Framed(&main).topLeft() == avail.topLeft(); }, 3000),
             qPrintable(QStringLiteral("the main window framed at %1,%2").arg(Framed(&main).x()).arg(Framed(&main).y())));
    QVERIFY(QTest::qWaitFor([&] { return Inside(bg).top() == Framed(&main).bottom() + 1; }, 3000));

    s.main->RunMenuItem("frmHDay");
    s.main->RunMenuItem("frmTblRace");
    QList<QWidget*> opened{FindFormByName("frmHDay"), FindFormByName("frmTblRace")};
    for (QWidget* w : opened) {
      QVERIFY(w);
      QVERIFY(QTest::qWaitForWindowExposed(w));
      QVERIFY(QTest::qWaitFor([&] { return Framed(w) != Inside(w); }, 5000));
    }
    QTest::qWait(300);
    for (QWidget* w : opened) {
      const auto where = [&] {
        const QRect f = Framed(w), m = Framed(&main);
        return QStringLiteral("%1 framed at %2,%3 %4x%5; the main window framed at %6,%7 %8x%9")
            .arg(w->objectName())
            .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
            .arg(m.x()).arg(m.y()).arg(m.width()).arg(m.height());
      };
      QVERIFY2(Framed(w).top() > Framed(&main).bottom(), qPrintable(where()));
      QVERIFY2(avail.contains(Framed(w)), qPrintable(where()));
    }

    const auto inFront = [&](const QString& click) {
      const QList<WId> stack = Stacking();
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
    ClickAt(main.statusBar()->mapToGlobal(main.statusBar()->rect().center()));
    QCOMPARE(inFront(QStringLiteral("status bar")), QString());
    QToolButton* lang = main.ToolButton(QStringLiteral("tBtnLang"));
    ClickAt(lang->mapToGlobal(lang->rect().center()));
    QCOMPARE(inFront(QStringLiteral("Language button")), QString());
    ClickAt(QPoint(Framed(&main).center().x(), Framed(&main).top() + (Inside(&main).top() - Framed(&main).top()) / 2));
    QCOMPARE(inFront(QStringLiteral("title bar")), QString());
    ClickAt(bg->geometry().bottomRight() - QPoint(5, 5));
    QCOMPARE(inFront(QStringLiteral("background")), QString());
    // With QUORVEL_SCREENSHOTS set to a folder: the screen as the clerk sees it now.
    if (const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS"); !folder.isEmpty())
      QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/window-stack.png"));

    // Hiding the tool bar shrinks the strip, and the background moves up to meet it.
    const int before = main.height();
    s.main->MenuItem("mniToolbar")->trigger();
    QVERIFY(QTest::qWaitFor([&] { return main.height() < before && main.height() == main.StripHeight(); }, 3000));
    QVERIFY(QTest::qWaitFor([&] { return Inside(bg).top() == Framed(&main).bottom() + 1; }, 3000));
    s.main->MenuItem("mniToolbar")->trigger();
    QVERIFY(QTest::qWaitFor([&] { return main.height() == before; }, 3000));
  }
};

QV_REGISTER_TEST(tst_WindowStack)
#include "tst_WindowStack.moc"
