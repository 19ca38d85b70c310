// Table Maintenance (Nilam): the activity codes in the code-table window; a code still used by a
// reading-partner record cannot be deleted, and can once those records are gone.
#include <QTest>
#include <memory>

#include "framework/SysMems.h"
#include "platform/data/Dataset.h"
#include "platform/widgets/DBGrid.h"
#include "reading/ReadingForms.h"
#include "reading/kdTblNlm.h"
#include "shell/FormRegistry.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace readtest;

// Opens the activity code window through the form registry and tries to delete one code twice,
// with and without a partner record that uses it. The refusal is checked by its message, and the
// rows left are counted by SQL in the table itself, not in the window's dataset.
class tst_kdTblNlm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void activityInUse() {
    READ_SCHOOL(school, "tblnlm.fdb");
    RegisterReadingForms();
    SysMem->ServiceUser = true;
    // Starts from an empty table, so the counts of 1 and 0 below speak of code 01 alone.
    Exec(main, QStringLiteral("DELETE FROM Activity"));
    Exec(main, QStringLiteral("INSERT INTO Activity (Code, Description, Marks) VALUES ('01', 'Bercerita', 5)"));
    Exec(main, QStringLiteral("INSERT INTO ReadRk (TchID, Doc_Date, Activity, ItemNo, StuID) VALUES ('T01', ?, '01', 1, 'S01')"),
         {QDate(2025, 3, 3)});
    const FormFactory make = FindFormClass(QStringLiteral("frmTblNlm"), main);
    QVERIFY(make);
    std::unique_ptr<TfrmTblNlm> w(qobject_cast<TfrmTblNlm*>(make(nullptr)));
    QVERIFY(w);
    // The unique_ptr owns the window; if closing deleted it too, it would be freed twice.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(w->windowTitle(), QStringLiteral("Table Maintenance (Nilam)"));
    QCOMPARE(w->Grid()->ColumnTitle(2), QStringLiteral("Desc.(Chinese)"));
    QCOMPARE(w->Grid()->ColumnTitle(3), QStringLiteral("Marks"));
    QVERIFY(!w->sBtnPrint->isHidden());
    Dataset* ds = w->MasterDataSet();
    QVERIFY(ds->Locate(QStringLiteral("Code"), QStringLiteral("01")));
    QCOMPARE(Refusal([&] { ds->Delete(); }), QStringLiteral("Cannot Delete ! Activity code 01 already in used."));
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM Activity")), 1);
    Exec(main, QStringLiteral("DELETE FROM ReadRk"));
    // Delete acts on the current row, so the code is located again instead of relying on the
    // position after the refused attempt.
    QVERIFY(ds->Locate(QStringLiteral("Code"), QStringLiteral("01")));
    ds->Delete();
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM Activity")), 0);
  }
};

QV_REGISTER_TEST(tst_kdTblNlm)
#include "tst_kdTblNlm.moc"
