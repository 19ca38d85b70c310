// The reading windows open from their menu items under their names; the Jauhari window's entry
// into the grid of a new sheet lists the class and the class's standard gives the counting unit.
#include <QLabel>
#include <QSpinBox>
#include <QComboBox>
#include <QTest>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "reading/ReadingForms.h"
#include "reading/kdRead.h"
#include "reading/kdReadDm.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace readtest;
using qv::widgets::NavBtn;

namespace {
// What a user's choice in a combo does: the item shown and its value written.
void Choose(QComboBox* box, const QString& text) {
  // findText gives -1 when no item has this text, and setting index -1 leaves the combo with
  // nothing selected, so a wrong name shows up only in the checks after the call.
  const int i = box->findText(text);
  box->setCurrentIndex(i);
  // Qt emits activated only when a user picks an item, not from setCurrentIndex, so it is emitted
  // by hand for whatever listens to it.
  Q_EMIT box->activated(i);
}
}  // namespace

class tst_ReadingForms : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void windowsFromMenuItems() {
    READ_SCHOOL(school, "readforms.fdb");
    RegisterReadingForms();
    RegisterReadingForms();  // a second call is harmless
    SysMem->ServiceUser = true;
    const QList<std::pair<const char*, const char*>> windows{{"frmRead", "Jauhari Processing"},
                                                             {"frmNilam", "Nilam Processing"},
                                                             {"frmStdNlm", "Standard Maintenance (Nilam)"},
                                                             {"frmTblNlm", "Table Maintenance (Nilam)"}};
    // QVERIFY2 returns from the test at the first failure, so one missing window hides the state
    // of those listed after it; the name in the message tells which one it was.
    for (const auto& [name, caption] : windows) {
      const TMenuDef* item = FindMenuDef(QLatin1String(name));
      QVERIFY2(item, name);
      // The item's own name is turned into a form name, and that name finds the factory; this
      // covers the link from menu to registry as well as the window.
      const FormFactory make = FindFormClass(MenuFormName(QLatin1String(item->Name), false), main);
      QVERIFY2(make, name);
      // The factory gets no parent widget, so no Qt parent would delete the window; the unique_ptr
      // does so at the end of each pass.
      std::unique_ptr<QWidget> w(make(nullptr));
      QCOMPARE(w->objectName(), QLatin1String(name));
      QCOMPARE(w->windowTitle(), QLatin1String(caption));
    }
    QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
  }

  void jauhariWindow() {
    READ_SCHOOL(school, "readwin.fdb");
    RegisterReadingForms();
    SysMem->ServiceUser = true;
    Exec(main, QStringLiteral("DELETE FROM NilamDef"));
    Exec(main, QStringLiteral("INSERT INTO NilamDef (Standard, CntPage, PageTot) VALUES ('3', 1, 50)"));
    TfrmRead w(main);
    // The window lives on the stack, so Qt must not delete it when it closes.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* cls = w.findChild<qv::widgets::DBComboBox*>(QStringLiteral("cboClass"));
    QCOMPARE(cls->count(), 2);
    QCOMPARE(w.spnWeek->maximum(), 5);
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("chkReGen"))->isHidden());
    QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbInsert));
    QCOMPARE(w.spnWeek->value(), 1);
    QCOMPARE(w.spnMonth->value(), 3);
    Choose(cls, QStringLiteral("3A"));
    QCOMPARE(w.lblBy->text(), QStringLiteral("By Page#"));
    // The grid's enter handler is called directly instead of moving the focus; afterwards the
    // sheet has one row for each of the three current students of 3A, and Panel2 is locked.
    w.grdDetailEnter();
    QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
    QCOMPARE(w.dm->tblD->RecordCount(), 3);
    QVERIFY(!w.Panel2->isEnabled());
    QCOMPARE(w.grdDetail->ColumnTitle(4), QStringLiteral("f_Chi"));
    // Columns 0 to 3 are fixed, so column 4, checked above, is the first one that scrolls.
    QCOMPARE(w.grdDetail->FixedCols(), 4);
    // The open cell and then the detail row are finished before the navigator posts the sheet, so
    // no entry is left pending.
    w.grdDetail->CommitEditor();
    if (w.dm->tblD->IsEditing()) w.dm->tblD->Post();
    QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbPost));
    // The key is year, month and week: 25, 03 and 1 give 25031, which matches the month and week
    // the new sheet started with.
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadBk WHERE Class='3A' AND YyMmW='25031'")), 3);
    // The standard counts books again.
    Exec(main, QStringLiteral("UPDATE NilamDef SET CntPage = 0"));
    // Both classes belong to standard 3, so the new label comes from the changed setting, not from
    // another standard. Only the index is set here, without activated.
    cls->setCurrentIndex(cls->findText(QStringLiteral("3B")));
    QCOMPARE(w.lblBy->text(), QStringLiteral("By Book#"));
  }
};

QV_REGISTER_TEST(tst_ReadingForms)
#include "tst_ReadingForms.moc"
