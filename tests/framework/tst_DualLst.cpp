/*
 * Drives a dual list panel through its own calls, button clicks and list signals emitted by hand,
 * then compares the texts, attached values, selection and geometry that result. Each test builds
 * its own panel, so no state passes from one to the next.
 */
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "framework/DualLst.h"
#include "tests/support/TestRegistry.h"

class tst_DualLst : public QObject {
  Q_OBJECT
  static QList<TDualLstItem> five() {
    // Each value is ten times the item's number, so a test can tell that a value travelled with
    // its text.
    QList<TDualLstItem> l;
    for (int i = 1; i <= 5; ++i) l.append({QStringLiteral("Item %1").arg(i), i * 10});
    return l;
  }

 private Q_SLOTS:
  // Selected items move in their source order, with their attached values; the rest stay.
  void includeKeepsOrderAndObjects() {
    TDualLst d;
    d.SetSourceItems(five());
    d.SetTargetItems(QList<TDualLstItem>{{QStringLiteral("Old"), 99}});
    QSignalSpy changed(&d, &TDualLst::Changed);
    QSignalSpy clicked(&d, &TDualLst::ButtonClick);
    // Selected out of order on purpose: a move in selection order would put Item 5 first.
    for (int row : {4, 0, 2}) d.SourceList()->item(row)->setSelected(true);
    d.Button(TDualLstBtnKind::bInclude)->click();
    QCOMPARE(d.TargetTexts(), (QStringList{"Old", "Item 1", "Item 3", "Item 5"}));
    // Index 2 is Item 3, behind Old and Item 1, so its value is 3 * 10 = 30.
    QCOMPARE(d.TargetItems()[2].Object, QVariant(30));
    QCOMPARE(d.SourceTexts(), (QStringList{"Item 2", "Item 4"}));
    // Three items moved in one go count as one change.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(clicked.count(), 1);
    // The moved items are the target's selection, the first of them its current item.
    QCOMPARE(d.TargetList()->selectedItems().size(), 3);
    QVERIFY(!d.TargetList()->item(0)->isSelected());
    QCOMPARE(d.TargetList()->currentItem()->text(), QStringLiteral("Item 1"));
    QCOMPARE(clicked[0][0].value<TDualLstBtnKind>(), TDualLstBtnKind::bInclude);
    d.Button(TDualLstBtnKind::bExcludeAll)->click();
    QCOMPARE(d.TargetTexts(), QStringList{});
    // Items coming back are appended behind those that stayed; the original order is not restored.
    QCOMPARE(d.SourceTexts(), (QStringList{"Item 2", "Item 4", "Old", "Item 1", "Item 3", "Item 5"}));
    QCOMPARE(changed.count(), 2);
  }

  void includeAllOnEmptyFiresNoChange() {
    TDualLst d;
    QSignalSpy changed(&d, &TDualLst::Changed);
    d.IncludeAll();
    d.Include();
    QCOMPARE(changed.count(), 0);
  }

  void readOnlyMovesNothing() {
    TDualLst d;
    d.SetSourceItems(five());
    d.SetReadOnly(true);
    d.SourceList()->item(0)->setSelected(true);
    d.Include();
    d.IncludeAll();
    // Emitting the signals directly goes round the disabled button and drag setting, so the
    // handlers themselves must refuse. Item 0 is selected, so there is something they could move.
    Q_EMIT d.SourceList()->itemDoubleClicked(d.SourceList()->item(0));
    Q_EMIT d.TargetList()->DroppedFromPartner();
    QCOMPARE(d.SourceItems().size(), 5);
    QVERIFY(!d.Button(TDualLstBtnKind::bInclude)->isEnabled());
    QVERIFY(!d.SourceList()->dragEnabled());
    d.SetReadOnly(false);
    QVERIFY(d.Button(TDualLstBtnKind::bInclude)->isEnabled());
  }

  void doubleClickAndDrop() {
    TDualLst d;
    d.SetSourceItems(five());
    d.SourceList()->item(1)->setSelected(true);
    // The emitted signal selects nothing by itself, hence the selection made just before it.
    Q_EMIT d.SourceList()->itemDoubleClicked(d.SourceList()->item(1));
    QCOMPARE(d.TargetTexts(), QStringList{"Item 2"});
    d.SourceList()->item(0)->setSelected(true);
    Q_EMIT d.TargetList()->DroppedFromPartner();  // dropped onto the target list
    QCOMPARE(d.TargetTexts(), (QStringList{"Item 2", "Item 1"}));
    d.TargetList()->setCurrentItem(d.TargetList()->item(0));  // clicked: selected alone
    Q_EMIT d.TargetList()->itemDoubleClicked(d.TargetList()->item(0));
    QCOMPARE(d.TargetTexts(), QStringList{"Item 1"});
  }

  void minimumSize_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::newRow("vertical") << int(TDualLstKind::kVertical) << 4;
    QTest::newRow("horizontal") << int(TDualLstKind::kHorizontal) << 4;
    QTest::newRow("horizontal six") << int(TDualLstKind::kHorizontal) << 6;
  }
  // A panel set to 100 x 100 grows to its minimum size.
  void minimumSize() {
    QFETCH(int, kind);
    QFETCH(int, buttons);
    TDualLst d;
    d.SetKind(TDualLstKind(kind));
    d.SetNumOfButton(buttons);
    const int fh = d.fontMetrics().height();
    // A button is 83 x 25 with a gap of 5, giving steps of 88 and 30; the gap after the last
    // button is taken off. Four buttons in a row need 4 * 88 - 5 = 347, six need 523.
    const QSize expected = kind == int(TDualLstKind::kVertical)
                               ? QSize(3 * 83 + 48, (fh + 4) * 2 + buttons * 30 - 5)
                               : QSize(buttons * 88 - 5, (fh + 4) * 2 + 3 * 25 + 48);
    QCOMPARE(d.MinimumPanelSize(), expected);
    d.resize(100, 100);
    QCOMPARE(d.size(), expected);
    QCOMPARE(d.Button(TDualLstBtnKind::bInclude)->size(), QSize(83, 25));
  }

  void verticalLayout() {
    TDualLst d;
    d.resize(500, 300);
    // A hidden widget gets its resize event only when it is about to be shown.
    d.show();
    const int left = (500 - 83) / 2;
    QCOMPARE(d.Button(TDualLstBtnKind::bInclude)->x(), left);
    QCOMPARE(d.Button(TDualLstBtnKind::bIncludeAll)->y() - d.Button(TDualLstBtnKind::bInclude)->y(), 30);
    // QRect::right() is the last column inside the rectangle, hence the extra 1: with left at 208
    // the source list ends at 199 and columns 200 to 207 are the gap.
    QCOMPARE(d.SourceList()->geometry().right(), left - 8 - 1);
    QCOMPARE(d.TargetList()->x(), left + 83 + 8);
    QCOMPARE(d.TargetList()->geometry().right(), 499);
  }
};

QV_REGISTER_TEST(tst_DualLst)
#include "tst_DualLst.moc"
