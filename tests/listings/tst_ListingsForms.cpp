// The listings module registers its windows with the shell's form registry.
#include <QTest>

#include "listings/ListingsForms.h"
#include "tests/support/TestRegistry.h"

class TestListingsForms : public QObject {
  Q_OBJECT
 private slots:
  void registersTwice() {
    RegisterListingsForms();
    RegisterListingsForms();  // a second call (every test program's set-up) is harmless
  }
};

QV_REGISTER_TEST(TestListingsForms)
#include "tst_ListingsForms.moc"
