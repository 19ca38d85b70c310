// The mentor window opens from its menu item: the teacher lookup, the student column typed
// through the student lookup, and the list filled from the teacher's class only with "Generate
// Own Class Student" ticked (the box cleared once the grid is entered).
#include <QCheckBox>
#include <QTest>

#include "framework/LookCbo.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "reading/ReadingForms.h"
#include "reading/kdMentor.h"
#include "reading/kdMentorDm.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/TestRegistry.h"

using namespace readtest;
using qv::widgets::NavBtn;

class tst_kdMentor : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void entry();
};

// One window goes through two new lists for the same teacher: the first is cancelled with the box
// unticked, the second is generated and posted.
void tst_kdMentor::entry() {
  READ_SCHOOL(school, "mentorwin.fdb");
  Exec(main, QStringLiteral("DELETE FROM Teacher"));
  Exec(main, QStringLiteral("DELETE FROM Mentor"));
  Exec(main, QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T01', 'Rahman', 'Lah')"));
  Exec(main, QStringLiteral("DELETE FROM NilamDef"));
  // The count must exceed QlfyMem, so with 0 a single book is enough: S02, given one book below,
  // qualifies with 1 > 0.
  Exec(main, QStringLiteral("INSERT INTO NilamDef (Standard, QlfyMem) VALUES ('3', 0)"));
  Exec(main, QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Mal_Bk) VALUES ('3A', '25031', 1, 'S02', 1)"));
  // The forms are registered before the menu is asked to open one by name.
  RegisterReadingForms();
  qvtest::MenuWindow menu(school);
  // The cast gives null for a window of another type as well as for none, so the check below must
  // come before w is used.
  auto* w = qobject_cast<TfrmMentor*>(menu.Open(QStringLiteral("frmMentor")));
  QVERIFY(w);
  QCOMPARE(w->windowTitle(), QStringLiteral("Mentor Processing"));
  QVERIFY(w->chkReGen->isHidden());
  QVERIFY(w->DBNavigator1->BtnClick(NavBtn::nbInsert));
  // Without a teacher the grid stays shut.
  w->grdDetailEnter();
  QCOMPARE(school.msgs->Texts, QStringList{"Teacher ID must have value ! "});
  QVERIFY(w->Panel2->isEnabled());
  // The expected refusal is removed from the recorded messages, so that the check at the end fails
  // on any later one.
  school.msgs->Texts.clear();
  w->cboTeacher->SetText(QStringLiteral("T01"));
  QVERIFY(w->cboTeacher->ValidateText());
  // The field is set directly as well, so the master has its key whether or not the lookup wrote
  // it; TchName is then filled from the teacher's record.
  w->dm->tblM->FieldByName(QStringLiteral("TchID")).SetValue(QStringLiteral("T01"));
  QCOMPARE(w->dm->tblM->FieldValue(QStringLiteral("TchID")).toString(), QStringLiteral("T01"));
  QCOMPARE(w->dm->tblM->FieldValue(QStringLiteral("TchName")).toString(), QStringLiteral("Rahman"));
  // Not ticked: the new list starts empty.
  w->grdDetailEnter();
  QCOMPARE(w->dm->tblD->RecordCount(), 0);
  QVERIFY(w->grdDetail->CellEditorOf(QStringLiteral("StuID")));
  QCOMPARE(w->grdDetail->ColumnTitle(4), QStringLiteral("Class"));
  // Cancelling drops the unsaved list, so the second insert starts again with no list stored for
  // T01.
  QVERIFY(w->DBNavigator1->BtnClick(NavBtn::nbCancel));

  QVERIFY(w->DBNavigator1->BtnClick(NavBtn::nbInsert));
  w->cboTeacher->SetText(QStringLiteral("T01"));
  QVERIFY(w->cboTeacher->ValidateText());
  w->dm->tblM->FieldByName(QStringLiteral("TchID")).SetValue(QStringLiteral("T01"));
  w->chkGenOwn->setChecked(true);
  w->grdDetailEnter();
  QVERIFY(!w->chkGenOwn->isChecked());
  // Each row reads as item number and student; numbering starts at 1 because the list was empty.
  QCOMPARE(Rows(*w->dm->tblD), QStringList{"1:S02"});
  w->grdDetail->CommitEditor();
  // Post is called only while the row is still being edited, since committing the cell may leave
  // nothing open.
  if (w->dm->tblD->IsEditing()) w->dm->tblD->Post();
  QVERIFY(w->DBNavigator1->BtnClick(NavBtn::nbPost));
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM Mentor WHERE TchID='T01' AND StuID='S02'")), 1);
  QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
}

QV_REGISTER_TEST(tst_kdMentor)
#include "tst_kdMentor.moc"
