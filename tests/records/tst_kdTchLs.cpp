// The teacher listing prints to the printer chosen on its window without the print dialog,
// whatever its layout asks.
#include <QTest>

#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "records/kdTchLs.h"
#include "tests/records/ListingPrintSupport.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/TestRegistry.h"

class tst_kdTchLs : public QObject {
  Q_OBJECT
  recordstest::School school_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("tchls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_.main->db->ExecuteNonQuery(
        QStringLiteral("INSERT INTO Teacher (Code, Name, TchType) VALUES ('T01', 'CIKGU SITI', 'G')"));
    SeedReportLayouts(*school_.main->db, QString());  // the factory layouts, as "Load Default" gives them
    SysMem->Supervisor = true;
    school_.main->Session = SysMem->Session();
  }

  void printsWithoutTheDialog() {
    recordstest::CheckPrintsWithoutTheDialog<TrepTchLs>(*school_.main, QStringLiteral("Teacher Listing"),
                                                        QStringLiteral("*Teacher Listing"), QStringLiteral("CIKGU SITI"));
  }
};

QV_REGISTER_TEST(tst_kdTchLs)
#include "tst_kdTchLs.moc"
