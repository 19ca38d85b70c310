// The parent report prints to the printer chosen on its window without the print dialog,
// whatever its layout asks.
#include <QTest>

#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "records/kdPrtLs.h"
#include "tests/records/ListingPrintSupport.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/TestRegistry.h"

class tst_kdPrtLs : public QObject {
  Q_OBJECT
  recordstest::School school_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("prtls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school_.main->db;
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Parent (IcNo, Name) VALUES ('P1', 'PAK MAT')"));
    db.ExecuteNonQuery(QStringLiteral(
        "INSERT INTO Student (Code, Name, Class, SeqNo, GYear, GIcNo, FIcNo) VALUES ('S1', 'ALI', '3A', 1, 0, 'P1', 'P1')"));
    SeedReportLayouts(db, QString());  // the factory layouts, as "Load Default" gives them
    SysMem->Supervisor = true;
    school_.main->Session = SysMem->Session();
  }

  void printsWithoutTheDialog() {
    recordstest::CheckPrintsWithoutTheDialog<TrepPrtLs>(*school_.main, QStringLiteral("Parent Report"),
                                                        QStringLiteral("*Parent Listing"), QStringLiteral("PAK MAT"));
  }
};

QV_REGISTER_TEST(tst_kdPrtLs)
#include "tst_kdPrtLs.moc"
