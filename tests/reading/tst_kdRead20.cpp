// Nilam 2020 Processing: opened from its menu item; the book totals of a row whose totals differ
// drawn red; Print opens the week's listing.
#include <QTest>
#include <QToolButton>

#include "framework/FormFuc.h"
#include "platform/widgets/DBGrid.h"
#include "reading/kdRead20.h"
#include "reading/kdRead20Dm.h"
#include "reading/kdRead20Ls.h"
#include "tests/reading/ReadRepWindowSupport.h"
#include "tests/support/TestRegistry.h"

// Loads one class's weekly sheet into the window and picks two students' rows, one whose book
// totals differ and one whose totals agree. The colour rule is checked first on the window itself
// and then through the grid's model, which shows that the rule reaches the drawing. The Print
// button is clicked last, with the sheet still loaded.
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
    // The row number is kept before the next Locate, which moves the current row on to S02.
    const int differ = w->dm->tblD->CurrentRow();
    QVERIFY(w->dm->tblD->Locate(QStringLiteral("StuID"), QStringLiteral("S02")));
    const int equal = w->dm->tblD->CurrentRow();
    QCOMPARE(w->CellColor(differ, QStringLiteral("TOTBOOK1")), QColor(Qt::red));
    QCOMPARE(w->CellColor(differ, QStringLiteral("TOTBOOK2")), QColor(Qt::red));
    QCOMPARE(w->CellColor(equal, QStringLiteral("TOTBOOK2")), QColor(Qt::black));
    // An invalid colour means no override: other columns stay uncoloured even in a row whose
    // totals differ, while equal totals get an explicit black.
    QVERIFY(!w->CellColor(differ, QStringLiteral("MAL_BK")).isValid());
    // The grid draws them so.
    const QList<qv::widgets::DBGrid::Column> cols = w->grdDetail->Columns();
    // Minus one marks a column not found; both are checked before they serve as model column
    // indexes.
    int book1 = -1, malay = -1;
    for (int i = 0; i < cols.size(); ++i) {
      if (cols[i].field.compare(QLatin1String("TOTBOOK1"), Qt::CaseInsensitive) == 0) book1 = i;
      if (cols[i].field.compare(QLatin1String("MAL_BK"), Qt::CaseInsensitive) == 0) malay = i;
    }
    QVERIFY(book1 >= 0 && malay >= 0);
    QAbstractItemModel* model = w->grdDetail->model();
    QCOMPARE(model->data(model->index(differ, book1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(model->data(model->index(equal, book1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    QVERIFY(!model->data(model->index(differ, malay), Qt::ForegroundRole).isValid());
    QVERIFY(!w->sBtnPrint->isHidden());
    w->sBtnPrint->click();
    // The click returns nothing, so the listing window is looked up by its form name.
    QVERIFY(qobject_cast<TrepRead20Ls*>(FindFormByName(QStringLiteral("repRead20Ls"))));
  }
};
QV_REGISTER_TEST(tst_kdRead20)
#include "tst_kdRead20.moc"
