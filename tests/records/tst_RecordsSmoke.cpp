/*
 * Calls RegisterRecordsForms once and passes as long as that call does not throw.
 */
#include <QTest>

#include "records/RecordsForms.h"
#include "tests/support/TestRegistry.h"

class tst_RecordsSmoke : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void registers() { RegisterRecordsForms(); }
};

QV_REGISTER_TEST(tst_RecordsSmoke)
#include "tst_RecordsSmoke.moc"
