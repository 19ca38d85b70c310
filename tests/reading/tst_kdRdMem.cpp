// The reader-session window opens from its menu item: the date, the activity (an unknown code
// refused when the box is left), "Re-Generate" ticked by a new document, the grid's columns.
#include <QCheckBox>
#include <QTest>

#include "framework/LookCbo.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "reading/ReadingForms.h"
#include "reading/kdRdMem.h"
#include "reading/kdRdMemDm.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/TestRegistry.h"

using namespace readtest;
using qv::widgets::NavBtn;

// Walks one reader-session document through its window as a user would: the tables are seeded, the
// window is opened from the menu and a new document is inserted. Teacher and activity are then
// keyed in, the grid is entered to list the readers, and the post is checked against the stored
// rows. The key must be complete before the grid is entered, because the listing is built from it.
class tst_kdRdMem : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void entry();
};

void tst_kdRdMem::entry() {
  READ_SCHOOL(school, "rdmemwin.fdb");
  // These tables are emptied so that the two mentored readers and the single activity below decide
  // the listing and the final count alone.
  for (const char* t : {"Teacher", "Mentor", "ReadRk", "Activity"}) Exec(main, QStringLiteral("DELETE FROM ") + QLatin1String(t));
  Exec(main, QStringLiteral("INSERT INTO Teacher (Code, Name) VALUES ('T01', 'Rahman')"));
  Exec(main, QStringLiteral("INSERT INTO Activity (Code, Description, Marks) VALUES ('01', 'Bercerita', 5)"));
  Exec(main, QStringLiteral("INSERT INTO Mentor (TchID, ItemNo, Class, StuID) VALUES ('T01', 1, '3A', 'S01')"));
  Exec(main, QStringLiteral("INSERT INTO Mentor (TchID, ItemNo, Class, StuID) VALUES ('T01', 2, '3A', 'S03')"));
  RegisterReadingForms();
  qvtest::MenuWindow menu(school);
  auto* w = qobject_cast<TfrmRdMem*>(menu.Open(QStringLiteral("frmRdMem")));
  QVERIFY(w);
  QCOMPARE(w->windowTitle(), QStringLiteral("Reader Member Processing"));
  QVERIFY(!w->chkReGen->isHidden());
  QVERIFY(w->DBNavigator1->BtnClick(NavBtn::nbInsert));
  w->cboTeacher->SetText(QStringLiteral("T01"));
  QVERIFY(w->cboTeacher->ValidateText());
  // Setting the field directly means the document key does not depend on the combo box having
  // written its text through.
  w->dm->tblM->FieldByName(QStringLiteral("TchID")).SetValue(QStringLiteral("T01"));
  w->cboSubject->SetText(QStringLiteral("77"));
  QVERIFY(!w->cboSubject->ValidateText());
  QCOMPARE(school.msgs->Texts.value(0), QStringLiteral("Code 77 Not Found !"));
  w->cboSubject->SetText(QStringLiteral("01"));
  QVERIFY(w->cboSubject->ValidateText());
  w->dm->tblM->FieldByName(QStringLiteral("Activity")).SetValue(QStringLiteral("01"));
  w->grdDetailEnter();
  QVERIFY(!w->chkReGen->isChecked());
  // Each row reads number, student, Listener, NumSess: 5 is the Marks of activity 01, and sessions
  // start at 0.
  QCOMPARE(Rows(*w->dm->tblD, {QStringLiteral("Listener"), QStringLiteral("NumSess")}),
           (QStringList{"1:S01:5:0", "2:S03:5:0"}));
  QCOMPARE(w->grdDetail->ColumnTitle(6), QStringLiteral("Session#"));
  QCOMPARE(w->grdDetail->FixedCols(), 5);
  QVERIFY(w->grdDetail->CellEditorOf(QStringLiteral("StuID")));
  w->grdDetail->CommitEditor();
  // A row left in edit state is cancelled so that SetRow starts from the listed values.
  if (w->dm->tblD->IsEditing()) w->dm->tblD->Cancel();
  SetRow(*w->dm, QStringLiteral("S03"), QStringLiteral("NumSess"), 2);
  QVERIFY(w->DBNavigator1->BtnClick(NavBtn::nbPost));
  // Two readers were listed but only S03 was given sessions, so S01 with 0 is not stored.
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadRk WHERE TchID='T01' AND Activity='01'")), 1);
  // Still one message, the refusal of code 77, so the post reported nothing.
  QCOMPARE(school.msgs->Texts.size(), 1);
}

QV_REGISTER_TEST(tst_kdRdMem)
#include "tst_kdRdMem.moc"
