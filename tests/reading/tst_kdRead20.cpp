// Nilam 2020 Processing: opened from its menu item; the book totals of a row whose totals differ
// drawn red; Print opens the week's listing.
#include <QTest>
#include <QToolButton>

#include "framework/FormFuc.h"
#include "reading/kdRead20.h"
#include "reading/kdRead20Dm.h"
#include "reading/kdRead20Ls.h"
#include "tests/reading/ReadRepWindowSupport.h"
#include "tests/support/TestRegistry.h"

class tst_kdRead20 : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensColoursAndPrints() {
    READ_REPORTS(school, "read20w.fdb");
    auto* w = qobject_cast<TfrmRead20*>(menu.Open(QStringLiteral("frmRead20")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Nilam 2020 Processing"));
    QVERIFY(readtest::Open(*w->dm, {"3A", "25031"}));
    w->SetupDetailGrid();
    QVERIFY(w->dm->tblD->Locate(QStringLiteral("StuID"), QStringLiteral("S01")));
    const int differ = w->dm->tblD->CurrentRow();
    QVERIFY(w->dm->tblD->Locate(QStringLiteral("StuID"), QStringLiteral("S02")));
    const int equal = w->dm->tblD->CurrentRow();
    QCOMPARE(w->CellColor(differ, QStringLiteral("TOTBOOK1")), QColor(Qt::red));
    QCOMPARE(w->CellColor(differ, QStringLiteral("TOTBOOK2")), QColor(Qt::red));
    QCOMPARE(w->CellColor(equal, QStringLiteral("TOTBOOK2")), QColor(Qt::black));
    QVERIFY(!w->CellColor(differ, QStringLiteral("MAL_BK")).isValid());
    QVERIFY(!w->sBtnPrint->isHidden());
    w->sBtnPrint->click();
    QVERIFY(qobject_cast<TrepRead20Ls*>(FindFormByName(QStringLiteral("repRead20Ls"))));
  }
};
QV_REGISTER_TEST(tst_kdRead20)
#include "tst_kdRead20.moc"
