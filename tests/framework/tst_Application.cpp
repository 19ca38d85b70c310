// The application's catch-all: an error escaping an event handler is shown through the program's
// message boxes (as a window's guard shows it) and the delivery answers false; the program goes on.
#include <QEvent>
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
};

QV_REGISTER_TEST(tst_Application)
#include "tst_Application.moc"
