// The NILAM history window opens from its menu item; entering the grid of a new document lists
// the class, the grid types only the totals, and an edit lists nobody new.
#include <QComboBox>
#include <QTest>

#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "reading/ReadingForms.h"
#include "reading/kdNilamH.h"
#include "reading/kdNlmHDm.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/TestRegistry.h"

using namespace readtest;
using qv::widgets::NavBtn;

class tst_kdNilamH : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void entry();
};

void tst_kdNilamH::entry() {
  READ_SCHOOL(school, "nilamhwin.fdb");
  Exec(main, QStringLiteral("DELETE FROM ReadNmH"));
  RegisterReadingForms();
  qvtest::MenuWindow menu(school);
  auto* w = qobject_cast<TfrmNilamH*>(menu.Open(QStringLiteral("frmNilamH")));
  QVERIFY(w);
  QCOMPARE(w->windowTitle(), QStringLiteral("Nilam Processing (History)"));
  auto* cls = w->findChild<qv::widgets::DBComboBox*>(QStringLiteral("cboClass"));
  QVERIFY(cls);
  QCOMPARE(cls->count(), 2);
  QVERIFY(w->chkReGen->isHidden());
  QVERIFY(w->DBNavigator1->BtnClick(NavBtn::nbInsert));
  // The work date's year.
  const int year = w->dm->Session.Today().year();
  QCOMPARE(w->findChild<qv::widgets::DBEdit*>(QStringLiteral("edtYear"))->text(), QString::number(year));
  // An incomplete key keeps the grid shut.
  w->grdDetailEnter();
  QCOMPARE(school.msgs->Texts.value(0), QStringLiteral("Class, Year must have value ! "));
  QCOMPARE(w->dm->tblD->RecordCount(), 0);
  const int i = cls->findText(QStringLiteral("3A"));
  cls->setCurrentIndex(i);
  Q_EMIT cls->activated(i);
  w->grdDetailEnter();
  QCOMPARE(w->dm->tblD->RecordCount(), 3);
  QVERIFY(!w->Panel2->isEnabled());
  QCOMPARE(w->grdDetail->ColumnTitle(4), QStringLiteral("Total RG"));
  QCOMPARE(w->grdDetail->FixedCols(), 4);
  w->grdDetail->CommitEditor();
  if (w->dm->tblD->IsEditing()) w->dm->tblD->Post();
  QVERIFY(w->DBNavigator1->BtnClick(NavBtn::nbPost));
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadNmH WHERE Class='3A' AND RdYear=?"),
                 {year}),
           3);

  // Edit: a newcomer is not listed.
  Exec(main, QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S06', 'Gopal', '3A', 'M', 6, 0)"));
  QVERIFY(w->DBNavigator1->BtnClick(NavBtn::nbEdit));
  w->grdDetailEnter();
  QCOMPARE(w->dm->tblD->RecordCount(), 3);
  QVERIFY(w->DBNavigator1->BtnClick(NavBtn::nbCancel));
  QCOMPARE(school.msgs->Texts.size(), 1);
}

QV_REGISTER_TEST(tst_kdNilamH)
#include "tst_kdNilamH.moc"
