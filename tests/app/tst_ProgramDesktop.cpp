// The program itself on a desktop with a window manager (run under Xvfb and openbox by
// scripts/openbox-run.sh; skipped elsewhere), started as a clerk starts it on a school its
// settings open at start: the splash, the Login window, the name and password typed, then the
// main window. Where the X server has its windows, not where the program believes it put them:
// the main window's frame at the screen's top-left with its title bar on the screen, the
// background window from just below the frame to the screen's foot, and two windows opened from
// the tool bar by real clicks below the strip, within the screen and in front of the main window
// after real clicks on its status bar, a tool bar button and its title bar.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <csignal>

#include "framework/PasswordHash.h"
#include "platform/db/Connection.h"
#include "shell/kdMain.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XWindows.h"

// (A namespace of its own: the test programs are compiled in batches of files.)
namespace desktoptest {
const QString kUser = QStringLiteral("CLERK"), kPassword = QStringLiteral("Kerani-123");

// A copy of the template school in dir ("SK.fdb", owner-only) with a supervisor to log in as,
// and the settings ("cfg") that open it at start; false when there is no template.
bool PrepareLoginSchool(const QTemporaryDir& dir) {
  const QString made = qvtest::School::TemplateFile();
  if (made.isEmpty()) return false;
  const QString db = QFileInfo(dir.filePath(QStringLiteral("SK.fdb"))).absoluteFilePath();
  if (!QFile::copy(made, db)) return false;
  QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  try {
    // Detached before the program attaches: the program's engine keeps its locks elsewhere.
    DbConnection c;
    c.SetDatabaseName(db);
    c.Connect();
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES (?, ?, ?, 1, '')"),
                      {kUser, kUser, PasswordHash::Hash(kPassword)});
    c.Disconnect();
  } catch (const EQuorvelError& e) {
    qWarning("no supervisor: %s", qPrintable(e.Message()));
    return false;
  }
  const QDir cfg(dir.filePath(QStringLiteral("cfg")));
  if (!QDir().mkpath(cfg.path())) return false;
  QFile ini(cfg.filePath(QStringLiteral("quorvel.ini"))), registry(cfg.filePath(QStringLiteral("registry.ini")));
  if (!ini.open(QIODevice::WriteOnly) || !registry.open(QIODevice::WriteOnly)) return false;
  ini.write(QStringLiteral("[Company%20List]\nSK=\"%1;%2\"\n\n[Company%20Version]\nSK=%3\n\n[Default]\nCompanyName=SK\n")
                .arg(dir.path(), db, QStringLiteral(QUORVEL_VERSION))
                .toUtf8());
  registry.write(QStringLiteral("[Default]\nDefaultDrive=%1\n").arg(dir.path()).toUtf8());
  return true;
}

// Where the main window's controls are, from its inside's top-left: the same main window laid out
// in this process at the screen's width (not put on the screen), a supervisor logged in.
struct TStripPlaces {
  QPoint Student, Attendance, Language, StatusBar;
  int Height = 0;
};
TStripPlaces StripPlaces() {
  qvtest::School school;
  if (!school.Create(QStringLiteral("strip.fdb"))) return {};
  qvtest::MenuWindow menu(school);
  TfrmMain& main = menu.Main();
  main.setAttribute(Qt::WA_DontShowOnScreen);
  main.Background()->setAttribute(Qt::WA_DontShowOnScreen);
  main.show();
  QTest::qWait(100);
  const auto centre = [&](const char* button) {
    const QToolButton* b = main.ToolButton(QLatin1String(button));
    return b ? b->mapTo(&main, b->rect().center()) : QPoint();
  };
  TStripPlaces p{centre("tBtnStu"), centre("tBtnAttend"), centre("tBtnLang"), main.statusBar()->geometry().center(),
                 main.height()};
  main.hide();
  return p;
}

// The program's windows the window manager looks after, from the bottom of the stack to the top.
QList<qvtest::x11::TClient> ProgramWindows(const QProcess& program) {
  QList<qvtest::x11::TClient> own;
  for (const qvtest::x11::TClient& c : qvtest::x11::Clients())
    if (c.Pid == program.processId()) own << c;
  return own;
}

QString Titles(const QList<qvtest::x11::TClient>& windows) {
  QStringList t;
  for (const qvtest::x11::TClient& c : windows) t << QLatin1Char('"') + c.Title + QLatin1Char('"');
  return t.join(QStringLiteral(", "));
}

// Waits for a window of the program that fits `match`; 0 when none came within ms.
template <class Match>
WId WaitForWindow(const QProcess& program, Match match, int ms) {
  WId found = 0;
  (void)QTest::qWaitFor(
      [&] {
        for (const qvtest::x11::TClient& c : ProgramWindows(program))
          if (match(c)) found = c.Id;
        return found != 0 || program.state() != QProcess::Running;
      },
      ms);
  return found;
}

bool Xdo(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }
}  // namespace desktoptest

class tst_ProgramDesktop : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    if (!qvtest::x11::WindowManagerRuns()) QSKIP("needs an X display with a window manager (scripts/openbox-run.sh)");
    if (qvtest::School::TemplateFile().isEmpty()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
  }

  void mainWindowAndModuleWindowsWhereTheServerHasThem() {
    using namespace qvtest::x11;
    using namespace desktoptest;
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const TStripPlaces places = StripPlaces();
    QVERIFY2(places.Height > 0, "the main window could not be laid out in the test");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(PrepareLoginSchool(dir));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QUORVEL_CONFIG_DIR"), dir.filePath(QStringLiteral("cfg")));
    env.insert(QStringLiteral("QUORVEL_ENGINE_LOCK"), dir.filePath(QStringLiteral("engine-locks")));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(QUORVEL_PROGRAM), {});
    QVERIFY(program.waitForStarted(10000));
    // Ended whatever the test meets: as a workstation shutting down ends it, else killed.
    const auto end = qScopeGuard([&] {
      if (program.state() == QProcess::NotRunning) return;
      ::kill(pid_t(program.processId()), SIGTERM);
      if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
      }
    });

    // The clerk's login, typed.
    const WId login = WaitForWindow(program, [](const TClient& c) { return c.Title == u"Login"; }, 60000);
    QVERIFY2(login, qPrintable(QStringLiteral("no Login window; the program's windows: ") + Titles(ProgramWindows(program))));
    // (Listed by the window manager a moment before it can take the focus.)
    const QStringList focus{QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(login)};
    QVERIFY2(QTest::qWaitFor([&] { return Xdo(focus); }, 10000), "the Login window did not take the focus");
    QVERIFY(Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), kUser}));
    QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY(Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), kPassword}));
    QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Return")}));
    const WId main = WaitForWindow(program, [](const TClient& c) { return c.Title.endsWith(QStringLiteral(" - SK")); }, 30000);
    QVERIFY2(main, qPrintable(QStringLiteral("no main window after the login; the program's windows: ") +
                              Titles(ProgramWindows(program))));
    const WId bg = WaitForWindow(program, [](const TClient& c) { return c.Below; }, 10000);
    QVERIFY2(bg, qPrintable(QStringLiteral("no background window; the program's windows: ") + Titles(ProgramWindows(program))));

    // The main window: framed by the window manager, its frame at the screen's top-left (its title
    // bar on the screen), across the screen, as tall as its menu and bars.
    QVERIFY(QTest::qWaitFor([&] { return Framed(main, ratio) != Inside(main, ratio); }, 5000));
    const auto mainAt = [&] {
      const QRect f = Framed(main, ratio), i = Inside(main, ratio);
      return QStringLiteral("the main window framed at %1,%2 %3x%4, its inside at %5,%6 %7x%8")
          .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
          .arg(i.x()).arg(i.y()).arg(i.width()).arg(i.height());
    };
    // (Where it stays once the program has done placing it: it places the window again a moment after
    // the window manager framed it.)
    QVERIFY2(SettledFrame(main, ratio).topLeft() == avail.topLeft(), qPrintable(mainAt()));
    QVERIFY2(Inside(main, ratio).top() > Framed(main, ratio).top(), qPrintable(mainAt()));
    QVERIFY2(Framed(main, ratio).width() == avail.width(), qPrintable(mainAt()));
    QVERIFY2(Inside(main, ratio).height() == places.Height,
             qPrintable(mainAt() + QStringLiteral("; a strip is %1 high").arg(places.Height)));
    // The background: from just below the main window's frame to the screen's foot.
    const auto bgAt = [&] {
      const QRect b = Inside(bg, ratio);
      return QStringLiteral("the background at %1,%2 %3x%4; ").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height()) + mainAt();
    };
    QVERIFY2(SettledFrame(bg, ratio).top() == Framed(main, ratio).bottom() + 1, qPrintable(bgAt()));
    QVERIFY2(Inside(bg, ratio).bottom() == avail.bottom() && Inside(bg, ratio).left() == avail.left() &&
                 Inside(bg, ratio).width() == avail.width(),
             qPrintable(bgAt()));

    // Two windows opened by clicks on the tool bar.
    QList<WId> opened;
    for (const auto& [place, title] :
         {std::pair{places.Student, QStringLiteral("Student")}, std::pair{places.Attendance, QStringLiteral("Attendance")}}) {
      QList<WId> before;
      for (const TClient& c : ProgramWindows(program)) before << c.Id;
      ClickAt(Inside(main, ratio).topLeft() + place);
      const WId w = WaitForWindow(program, [&](const TClient& c) { return !before.contains(c.Id); }, 20000);
      QVERIFY2(w, qPrintable(QStringLiteral("the %1 button opened nothing; the program's windows: ").arg(title) +
                             Titles(ProgramWindows(program))));
      const QList<TClient> windows = ProgramWindows(program);
      const bool titled =
          std::any_of(windows.begin(), windows.end(), [&](const TClient& c) { return c.Id == w && c.Title.contains(title); });
      QVERIFY2(titled, qPrintable(QStringLiteral("the %1 button opened another window; the program's windows: ").arg(title) +
                                  Titles(windows)));
      QVERIFY(QTest::qWaitFor([&] { return Framed(w, ratio) != Inside(w, ratio); }, 5000));
      opened << w;
    }
    for (WId w : opened) {
      SettledFrame(w, ratio);
      const auto where = [&] {
        const QRect f = Framed(w, ratio);
        return QStringLiteral("a window framed at %1,%2 %3x%4; ").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height()) + mainAt();
      };
      QVERIFY2(Framed(w, ratio).top() > Framed(main, ratio).bottom(), qPrintable(where()));
      QVERIFY2(avail.contains(Framed(w, ratio)), qPrintable(where()));
    }

    // In front of the main window, the background behind it, after each click.
    const auto inFront = [&](const QString& click) {
      const QList<WId> stack = Stacking();
      const qsizetype mainIndex = stack.indexOf(main), bgIndex = stack.indexOf(bg);
      QStringList wrong;
      if (mainIndex < 0) wrong << QStringLiteral("the main window is not in the stack");
      if (bgIndex > mainIndex) wrong << QStringLiteral("the background is above the main window");
      for (int i = 0; i < opened.size(); ++i)
        if (stack.indexOf(opened[i]) < mainIndex) wrong << QStringLiteral("window %1 is behind the main window").arg(i + 1);
      return wrong.isEmpty() ? QString() : click + QStringLiteral(": ") + wrong.join(QStringLiteral("; "));
    };
    QCOMPARE(inFront(QStringLiteral("opened")), QString());
    ClickAt(Inside(main, ratio).topLeft() + places.StatusBar);
    QCOMPARE(inFront(QStringLiteral("status bar")), QString());
    ClickAt(Inside(main, ratio).topLeft() + places.Language);
    QCOMPARE(inFront(QStringLiteral("Language button")), QString());
    // The strip in the other language still at the top, the background below it.
    QVERIFY2(SettledFrame(main, ratio).topLeft() == avail.topLeft(), qPrintable(mainAt()));
    QVERIFY2(SettledFrame(bg, ratio).top() == Framed(main, ratio).bottom() + 1, qPrintable(bgAt()));
    const QRect f = Framed(main, ratio);
    ClickAt(QPoint(f.center().x(), f.top() + (Inside(main, ratio).top() - f.top()) / 2));
    QCOMPARE(inFront(QStringLiteral("title bar")), QString());
    ClickAt(Inside(bg, ratio).bottomRight() - QPoint(5, 5));
    QCOMPARE(inFront(QStringLiteral("background")), QString());
    // With QUORVEL_SCREENSHOTS set to a folder: the screen as the clerk sees it now.
    if (const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS"); !folder.isEmpty())
      QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/program-desktop.png"));
    QVERIFY2(program.state() == QProcess::Running, "the program ended on its own");
  }
};

QV_REGISTER_TEST(tst_ProgramDesktop)
#include "tst_ProgramDesktop.moc"
