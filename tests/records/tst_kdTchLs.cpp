// The teacher listing prints to the printer chosen on its window without the print dialog,
// whatever its layout asks.
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "records/kdTchLs.h"
#include "tests/records/ListingPrintSupport.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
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
    qvtest::MessageRecorder msgs;
    TrepTchLs rep(*school_.main);
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    QTemporaryDir out;
    const auto job = recordstest::PrintWithAskingLayout(rep, QStringLiteral("Teacher Listing"), QStringLiteral("*Teacher Listing"),
                                                        out.filePath(QStringLiteral("teachers.pdf")));
    QVERIFY(job.loaded);
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join("; ")));
    QCOMPARE(job.dialogs, 0);
    QVERIFY(job.printed);
    QVERIFY(rep.ppReport.LastOutput().pageLines(0).join(u'\n').contains(QStringLiteral("CIKGU SITI")));
  }
};

QV_REGISTER_TEST(tst_kdTchLs)
#include "tst_kdTchLs.moc"
