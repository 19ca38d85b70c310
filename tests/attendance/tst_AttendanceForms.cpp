// The attendance module registers its windows with the shell's form registry.
#include <QTest>

#include "attendance/AttendanceForms.h"
#include "tests/support/TestRegistry.h"

class TestAttendanceForms : public QObject {
  Q_OBJECT
 private slots:
  void registersTwice() {
    RegisterAttendanceForms();
    RegisterAttendanceForms();  // a second call (every test program's set-up) is harmless
  }
};

QV_REGISTER_TEST(TestAttendanceForms)
#include "tst_AttendanceForms.moc"
