// Standard Maintenance (Segak) on a real school database: five pages, one per test; Insert and
// Delete for a supervisor or the service user only; "Generate ALL" on TKT from standard 4 writes
// the bands A to E of TKT for standards 5 and 6 only.
#include <QComboBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "cocurricular/CocurricularForms.h"
#include "cocurricular/kdStdSgk.h"
#include "framework/SysMems.h"
#include "framework/kdStdDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/FormRegistry.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/TestRegistry.h"

using qv::widgets::NavBtn;
using namespace cctest;

// Fills SegakGrd with a known set of bands, opens the maintenance window on standard 4 and the TKT
// page, and runs GenerateAll. The table is read back through bands(), which turns the rows of a
// test and standard into a list of strings, so that whole sets can be compared before and after
// the run. A second window, opened once the session is no longer a supervisor's, shows which
// navigator buttons remain.
class tst_kdStdSgk : public QObject {
  Q_OBJECT
  std::unique_ptr<TfrmStdSgk> open(TdmMain& main) { return qvtest::OpenForm<TfrmStdSgk>(main, QStringLiteral("frmStdSgk")); }
  // "Grade:MFrom-MTo:FFrom-FTo" of a test and standard.
  static QStringList bands(TdmMain& main, const QString& test, const QString& standard) {
    QStringList out;
    // The order by Grade makes two lists comparable with a plain equality. A row of grade A with 0
    // to 9 and 1 to 8 reads "A:0-9:1-8".
    QSqlQuery q = main.db->Execute(QStringLiteral("SELECT Grade, MFrom, MTo, FFrom, FTo FROM SegakGrd WHERE SG_Typ=? "
                                                  "AND Standard=? ORDER BY Grade"),
                                   {test, standard});
    while (q.next())
      out << QStringLiteral("%1:%2-%3:%4-%5")
                 .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).toString());
    return out;
  }

 private Q_SLOTS:
  void pagesAndGenerateAll() {
    CC_SCHOOL(school, "stdsgk.fdb");
    RegisterCocurricularForms();
    SysMem->ServiceUser = true;  // the navigator's rights: all (the buttons shown read the session)
    Exec(main, QStringLiteral("DELETE FROM SegakGrd"));
    const QString band = QStringLiteral("INSERT INTO SegakGrd (SG_Typ, Standard, Grade, MFrom, MTo, FFrom, FTo) VALUES (?,?,?,?,?,?,?)");
    const QStringList grades{"A", "B", "C", "D", "E"};
    // Grade A gets 0-9 and 1-8, grade E 40-49 and 41-48. The four limits of a band differ, so a
    // copy that mixed up the columns would be noticed.
    for (int g = 0; g < 5; ++g) Exec(main, band, {"TKT", "4", grades[g], 10 * g, 10 * g + 9, 10 * g + 1, 10 * g + 8});
    // Two rows the run must leave alone: the same test at a lower standard, and another test at a
    // standard the run writes to.
    Exec(main, band, {"TKT", "3", "A", 1, 2, 3, 4});
    Exec(main, band, {"NTB", "5", "A", 5, 6, 7, 8});
    // A band already present at a target standard. As standard 5 must end up equal to standard 4,
    // this row has to give way to the copied A, neither surviving with its zeros nor standing
    // beside it.
    Exec(main, band, {"TKT", "5", "A", 0, 0, 0, 0});

    main.Session.Supervisor = true;
    auto w = open(main);
    QVERIFY2(w, "frmStdSgk is not registered");
    QCOMPARE(w->windowTitle(), QStringLiteral("Standard Maintenance (Segak)"));
    QTabWidget* tabs = w->Pages();
    QCOMPARE(tabs->count(), 5);
    QCOMPARE(tabs->tabText(4), QStringLiteral("SKR"));
    QCOMPARE(TfrmStdSgk::PageTag(4), 5);
    QVERIFY(w->DBNavigator1->IsButtonVisible(NavBtn::nbInsert));
    QVERIFY(w->DBNavigator1->IsButtonVisible(NavBtn::nbDelete));
    // The standard and the page together choose the bands that GenerateAll copies, so both are set
    // before it is called.
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentText(QStringLiteral("4"));
    tabs->setCurrentIndex(1);
    QCOMPARE(w->DataModule()->SegakTest(), QStringLiteral("TKT"));
    QCOMPARE(w->DataModule()->tblSegkG->RecordCount(), 5);
    // Taken before the run, to be compared with the table after it.
    const QStringList three = bands(main, "TKT", "3"), ntb = bands(main, "NTB", "5");
    w->GenerateAll();
    const QStringList four = bands(main, "TKT", "4");
    // Without this count, three empty lists would also pass as equal.
    QCOMPARE(four.size(), 5);
    QCOMPARE(bands(main, "TKT", "5"), four);
    QCOMPARE(bands(main, "TKT", "6"), four);
    QCOMPARE(bands(main, "TKT", "3"), three);
    QCOMPARE(bands(main, "NTB", "5"), ntb);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM SegakGrd WHERE SG_Typ IN ('RTS','JKM','SKR')")), 0);
    w.reset();

    // Anyone else only edits the bands.
    main.Session.Supervisor = false;
    // The first window is gone and the session changed before this one is built, so its buttons
    // are set for a user who is not a supervisor.
    auto other = open(main);
    QVERIFY(!other->DBNavigator1->IsButtonVisible(NavBtn::nbInsert));
    QVERIFY(!other->DBNavigator1->IsButtonVisible(NavBtn::nbDelete));
    // Edit must still be there, which also shows that the two checks above do not pass merely
    // because the whole navigator is hidden.
    QVERIFY(other->DBNavigator1->IsButtonVisible(NavBtn::nbEdit));
  }
};

QV_REGISTER_TEST(tst_kdStdSgk)
#include "tst_kdStdSgk.moc"
