// The results module registers its windows with the shell's form registry.
#include <QTest>

#include "results/ResultsForms.h"
#include "tests/support/TestRegistry.h"

class TestResultsForms : public QObject {
  Q_OBJECT
 private slots:
  void registersTwice() {
    RegisterResultsForms();
    RegisterResultsForms();  // a second call (every test program's set-up) is harmless
  }
};

QV_REGISTER_TEST(TestResultsForms)
#include "tst_ResultsForms.moc"
