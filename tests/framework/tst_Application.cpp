// The application's catch-all: an error escaping an event handler is shown through the program's
// message boxes (as a window's guard shows it) and the delivery answers false; the program goes on.
// The start on a desktop without a D-Bus session bus.
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "framework/Application.h"
#include "framework/FormFuc.h"
#include "platform/core/Errors.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

namespace {
// An object whose handler of user events throws what it was given.
class Thrower : public QObject {
 public:
  std::function<void()> Throw;
  int Handled = 0;
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    ++Handled;
    if (Throw) Throw();
    return true;
  }
};
}  // namespace

class tst_Application : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { InstallWidgetMessages(); }

  void guardedDelivery_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("others");
    QTest::newRow("database error") << 0 << QStringList{"deadlock"} << QStringList{};
    QTest::newRow("refused right") << 1 << QStringList{} << QStringList{"You have no rights to edit record !"};
    QTest::newRow("silent abort") << 2 << QStringList{} << QStringList{};
    QTest::newRow("standard exception") << 3 << QStringList{"bad things"} << QStringList{};
    QTest::newRow("anything else") << 4 << QStringList{"An unexpected error occurred."} << QStringList{};
  }
  void guardedDelivery() {
    QFETCH(int, kind);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, others);
    qvtest::MessageRecorder msgs;
    Thrower t;
    t.Throw = [kind] {
      switch (kind) {
        case 0: throw EDatabaseError(QStringLiteral("deadlock"), 335544336);
        case 1: throw ERightsError(QStringLiteral("You have no rights to edit record !"));
        case 2: Abort();
        case 3: throw std::runtime_error("bad things");
        default: throw 42;
      }
    };
    QEvent e(QEvent::User);
    QVERIFY(!DeliverGuarded([&] { return QCoreApplication::instance()->notify(&t, &e); }));
    QCOMPARE(msgs.errors, errors);
    QCOMPARE(msgs.others, others);
    // The program goes on: the next event is delivered as usual.
    t.Throw = nullptr;
    QVERIFY(DeliverGuarded([&] { return QCoreApplication::instance()->notify(&t, &e); }));
    QCOMPARE(t.Handled, 2);
  }

  // A session bus is reachable when one is named, when the user's bus socket is there, or when
  // dbus-launch can start one: only a desktop with none of them is told that there is none, so
  // that the first window does not wait for the D-Bus library to fork the program in vain.
  void sessionBusReachable_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("busSocket");
    QTest::addColumn<int>("launcher");  // 0 none, 1 an executable dbus-launch on the PATH, 2 one that is not executable
    QTest::addColumn<bool>("reachable");
    QTest::newRow("address given") << "unix:path=/run/user/1000/bus" << false << 0 << true;
    QTest::newRow("user's bus socket") << "" << true << 0 << true;
    QTest::newRow("dbus-launch on the PATH") << "" << false << 1 << true;
    QTest::newRow("dbus-launch not executable") << "" << false << 2 << false;
    QTest::newRow("none") << "" << false << 0 << false;
  }
  void sessionBusReachable() {
    QFETCH(QString, address);
    QFETCH(bool, busSocket);
    QFETCH(int, launcher);
    QFETCH(bool, reachable);
    const QFileInfo system(QStringLiteral("/usr/bin/dbus-launch"));
    if (!reachable && system.isFile() && system.isExecutable())
      QSKIP("this computer has /usr/bin/dbus-launch: a session bus can always be started here");
    QTemporaryDir runtime, bin;
    if (busSocket) QVERIFY(QFile(runtime.filePath(QStringLiteral("bus"))).open(QIODevice::WriteOnly));
    if (launcher > 0) {
      QFile script(bin.filePath(QStringLiteral("dbus-launch")));
      QVERIFY(script.open(QIODevice::WriteOnly));
      script.write("#!/bin/sh\nexit 1\n");
      script.close();
      QVERIFY(script.setPermissions(launcher == 1 ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  : QFile::ReadOwner | QFile::WriteOwner));
    }
    QProcessEnvironment env;
    if (!address.isEmpty()) env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("PATH"), bin.path() + QStringLiteral(":/nonexistent"));
    QCOMPARE(SessionBusReachable(env), reachable);

    // The program's own environment: told only where none is reachable, and then the D-Bus
    // library reads the address it cannot use.
    const QByteArray keep[] = {qgetenv("DBUS_SESSION_BUS_ADDRESS"), qgetenv("XDG_RUNTIME_DIR"), qgetenv("PATH")};
    const char* names[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH"};
    for (int i = 0; i < 3; ++i) qputenv(names[i], env.value(QString::fromLatin1(names[i])).toLocal8Bit());
    if (address.isEmpty()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const bool told = NoteMissingSessionBus();
    const QByteArray after = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    for (int i = 0; i < 3; ++i) {
      if (keep[i].isNull())
        qunsetenv(names[i]);
      else
        qputenv(names[i], keep[i]);
    }
    QCOMPARE(told, !reachable);
    QCOMPARE(after, reachable ? address.toLocal8Bit() : QByteArray("disabled:"));
  }
};

QV_REGISTER_TEST(tst_Application)
#include "tst_Application.moc"
