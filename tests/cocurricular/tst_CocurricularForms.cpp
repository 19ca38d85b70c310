// The co-curriculum windows open from their menu items under their names; the mark sheet's entry
// into the grid needs the standard's result settings and lists the class's group members; the
// SEGAK sheet's entry needs the "HEALTH" right; the mark sheet prints the mark report and the SEGAK
// sheet the score report.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <memory>

#include "cocurricular/CocurricularForms.h"
#include "cocurricular/kdCcBonus.h"
#include "cocurricular/kdCcHnr.h"
#include "cocurricular/kdCcHnrDm.h"
#include "cocurricular/kdCcMark.h"
#include "cocurricular/kdCcMarkDm.h"
#include "cocurricular/kdSegk.h"
#include "cocurricular/kdSegkDm.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/FormRegistry.h"
#include "shell/kdMain.h"
#include "shell/kdMenuDef.h"
#include "tests/support/Clerk.h"
#include "tests/support/MenuWindow.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;
using qv::widgets::NavBtn;

namespace {
// What a user's choice in a combo does: the item shown and its value written.
void Choose(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  box->setCurrentIndex(i);
  Q_EMIT box->activated(i);
}
}  // namespace

class tst_CocurricularForms : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void windowsFromMenuItems() {
    CC_SCHOOL(school, "ccforms.fdb");
    RegisterCocurricularForms();
    RegisterCocurricularForms();  // a second call is harmless
    SysMem->ServiceUser = true;
    const QList<std::pair<const char*, const char*>> windows{{"frmCcMark", "Co-Curriculum Mark Processing"},
                                                             {"frmCcBonus", "Edit Co-Curriculum Bonus"},
                                                             {"frmSegk", "Segak Processing"},
                                                             {"frmGrow", "Height and Weight Processing"},
                                                             {"frmStdSgk", "Standard Maintenance (Segak)"}};
    for (const auto& [name, caption] : windows) {
      const TMenuDef* item = FindMenuDef(QLatin1String(name));
      QVERIFY2(item, name);
      const FormFactory make = FindFormClass(MenuFormName(QLatin1String(item->Name), false), main);
      QVERIFY2(make, name);
      std::unique_ptr<QWidget> w(make(nullptr));
      QCOMPARE(w->objectName(), QLatin1String(name));
      QCOMPARE(w->windowTitle(), QLatin1String(caption));
    }
    QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
  }

  void markWindow() {
    CC_SCHOOL(school, "ccwin.fdb");
    SysMem->ServiceUser = true;
    RegisterCocurricularForms();
    TfrmCcMark w(main);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(!w.chkReGen->isHidden());
    QVERIFY(w.sBtnPrint->isEnabled());  // the mark report
    auto* cls = w.findChild<qv::widgets::DBComboBox*>(QStringLiteral("cboClass"));
    auto* type = w.findChild<qv::widgets::DBComboBox*>(QStringLiteral("cboType"));
    QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbInsert));
    Choose(cls, QStringLiteral("3A"));
    // The type reads as in every window ("Uniform Troop", "Club / Society", "Sport / Games") and
    // takes the first letter typed.
    QCOMPARE(type->itemText(1), QStringLiteral("Club / Society"));
    for (const auto& [key, stored] : {std::pair{Qt::Key_S, "S"}, std::pair{Qt::Key_U, "U"}, std::pair{Qt::Key_C, "C"}}) {
      QTest::qWait(QApplication::keyboardInputInterval() + 50);  // a letter of its own, not the next of one search
      QTest::keyClick(type, key);
      QCOMPARE(w.dm->tblM->FieldValue(QStringLiteral("CcType")).toString(), QLatin1String(stored));
    }
    // Without result settings the grid is not entered.
    Exec(main, QStringLiteral("DELETE FROM ResultDef"));
    w.grdDetailEnter();
    QVERIFY(w.dm->tblD->IsEmpty());
    QVERIFY(school.msgs->Texts.contains(QStringLiteral("Standard 3 has no result settings ! Open Setup / Standard Maintenance to set them up.")));
    Exec(main, QStringLiteral("INSERT INTO ResultDef (Standard, CcM110) VALUES ('3', 1)"));
    w.grdDetailEnter();
    QCOMPARE(Rows(*w.dm->tblD), QStringList{"1:S01"});
    QCOMPARE(w.grdDetail->ColumnTitle(4), QStringLiteral("Attd."));
    QCOMPARE(w.grdDetail->ColumnTitle(14), QStringLiteral("Khidm."));
    QCOMPARE(w.grdDetail->FixedCols(), 4);
    w.DBNavigator1->BtnClick(NavBtn::nbCancel);
  }

  void segakWindow() {
    CC_SCHOOL(school, "segkwin.fdb");
    RegisterCocurricularForms();
    SysMem->ServiceUser = true;  // the navigator's rights: all (the class right reads the session)
    Exec(main, QStringLiteral("UPDATE SysConfig SET SecuChk = 1"));
    Exec(main, QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('3A', 'PJ', 'T07')"));
    Login(main, QStringLiteral("T07"), false);
    TfrmSegk w(main);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* cls = w.findChild<qv::widgets::DBComboBox*>(QStringLiteral("cboClass"));
    QCOMPARE(cls->count(), 1);  // the subject teacher's class
    QVERIFY(w.sBtnPrint->isEnabled());  // the score report is registered
    QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbInsert));
    Choose(cls, QStringLiteral("3A"));
    w.grdDetailEnter();
    QVERIFY(w.dm->tblD->IsEmpty());
    QVERIFY(school.msgs->Texts.contains(QStringLiteral("You have no right to add/edit/delete.")));
    w.DBNavigator1->BtnClick(NavBtn::nbCancel);
    // The health teacher enters.
    Login(main, QStringLiteral("T02"), false);
    TfrmSegk h(main);
    h.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(h.DBNavigator1->BtnClick(NavBtn::nbInsert));
    {
      auto* c = h.findChild<qv::widgets::DBComboBox*>(QStringLiteral("cboClass"));
      Choose(c, QStringLiteral("3A"));
    }
    h.grdDetailEnter();
    QCOMPARE(h.dm->tblD->RecordCount(), 3);
    QCOMPARE(h.grdDetail->ColumnTitle(7), QStringLiteral("JKM"));
    h.DBNavigator1->BtnClick(NavBtn::nbCancel);
  }

  // A fitness score the column cannot hold (a slip of the keyboard: 99999) is refused in its cell
  // with a message that says the range; it was stored as -31073. Mended, the sheet posts the score.
  void segakScoreOutOfRange() {
    CC_SCHOOL(school, "segkrange.fdb");
    RegisterCocurricularForms();
    SysMem->ServiceUser = true;
    TfrmSegk w(main);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbInsert));
    Choose(w.findChild<qv::widgets::DBComboBox*>(QStringLiteral("cboClass")), QStringLiteral("3A"));
    w.grdDetailEnter();
    QCOMPARE(w.dm->tblD->RecordCount(), 3);
    qv::widgets::DBGrid* grid = w.grdDetail;
    const int ntb = grid->Model()->ColumnOf(QStringLiteral("NTB"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, ntb)).center());
    const QString stu = grid->model()->index(0, grid->Model()->ColumnOf(QStringLiteral("StuID"))).data().toString();
    qvtest::clerk::TypeCell(grid, QStringLiteral("99999"));
    QVERIFY2(school.msgs->Texts.contains(QStringLiteral("99999 is out of range for NTB: it must lie from -32768 to 32767")),
             qPrintable(school.msgs->Texts.join(u'|')));
    school.msgs->Texts.clear();
    QCoreApplication::processEvents();
    QLineEdit* open = nullptr;  // the refused text stays in its editor, to be mended
    for (auto* e : grid->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) open = e;
    QVERIFY(open);
    QCOMPARE(open->text(), QStringLiteral("99999"));
    open->setFocus();
    QTest::keyClick(open, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(open, QStringLiteral("25"));
    QTest::keyClick(open, Qt::Key_Return);
    QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbPost));
    QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
    QCOMPARE(Count(main, QStringLiteral("SELECT NTB FROM StuSegkD WHERE Class = '3A' AND StuID = ?"), {stu}), 25);
  }

  // The bonus window and the mark report open from their menu items, the honours window from the
  // tool button "Honour",
  // and its Print opens the honour report.
  void bonusAndHonourWindowsOpen() {
    CC_SCHOOL(school, "cchnrmenu.fdb");
    Q_UNUSED(main);
    RegisterCocurricularForms();
    qvtest::MenuWindow menu(school);
    QWidget* bonus = menu.Open(QStringLiteral("frmCcBonus"));
    QVERIFY(qobject_cast<TfrmCcBonus*>(bonus));
    for (const char* report : {"repCcMkLs", "repCcGrade", "repCCRaceStdLs"}) QVERIFY2(menu.Open(QLatin1String(report)), report);
    QToolButton* tool = menu.Main().ToolButton(QStringLiteral("tBtnHonor"));
    QVERIFY(tool && tool->isEnabled());
    tool->click();
    auto* w = qobject_cast<TfrmCcHnr*>(FindFormByName(QStringLiteral("frmCcHnr")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Co-Curriculum Honour Processing"));
    QVERIFY(w->sBtnPrint->isEnabled());
    w->sBtnPrintClick();
    QVERIFY(FindFormByName(QStringLiteral("repCcHnrLs")));
    QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
  }

  // The honours window refuses to add students before the competition, level and achievement are
  // chosen and a semester is ticked, and refuses Re-Generate to other users.
  void honourWindowChecks() {
    CC_SCHOOL(school, "cchnrwin.fdb");
    SysMem->ServiceUser = true;  // the navigator's rights
    Exec(main, QStringLiteral("INSERT INTO ExConTest (Code, Description, CCType) VALUES ('BOL', 'Bola Sepak', 'S')"));
    Exec(main, QStringLiteral("INSERT INTO ExStage (Code, Description) VALUES ('K', 'Kebangsaan')"));
    Exec(main, QStringLiteral("INSERT INTO ExAchiv (Code, Description, StgCode) VALUES ('J1', 'Johan', 'K')"));
    TfrmCcHnr w(main);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(w.dm);
    QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbInsert));
    QCOMPARE(w.edtTrxNo->text(), QStringLiteral("-999"));
    Choose(w.cboType, QStringLiteral("Sport / Games"));
    QCOMPARE(w.cboContest->count(), 1);  // the sport's competitions
    w.cboClass->setCurrentIndex(w.cboClass->findText(QStringLiteral("3A")));
    QCOMPARE(w.edtClassDesc->text(), QStringLiteral("Tiga Amanah"));
    QCOMPARE(w.dm->sqlStu->RecordCount(), 3);
    w.grdStudent->selectRow(0);
    Dataset& h = *w.dm->tblHonorM;
    const QList<std::pair<std::function<void()>, QString>> steps{
        {[] {}, "Please Enter Competition Field!"},
        {[&] { h.FieldByName(QStringLiteral("EXCONTEST")).SetValue(QStringLiteral("BOL")); }, "Please Enter Stage Field!"},
        {[&] { h.FieldByName(QStringLiteral("EXSTAGE")).SetValue(QStringLiteral("K")); }, "Please Enter Achievement Field!"},
        {[&] {
           h.FieldByName(QStringLiteral("EXACHIV")).SetValue(QStringLiteral("J1"));
           h.FieldByName(QStringLiteral("EXREPCRD1")).SetValue(0);
           h.FieldByName(QStringLiteral("EXREPCRD2")).SetValue(0);
         },
         "Please Tick the option Honour Sem1 or  Honour Sem2!"}};
    for (const auto& [step, message] : steps) {
      step();
      school.msgs->Texts.clear();
      w.btnAddClick();
      QCOMPARE(school.msgs->Texts, QStringList{message});
    }
    QVERIFY(w.dm->tblHonorD->IsEmpty());
    w.chkRepCrd2->click();
    QCOMPARE(h.FieldValue(QStringLiteral("EXREPCRD2")).toInt(), 1);
    w.btnAddClick();
    QCOMPARE(w.dm->tblHonorD->RecordCount(), 1);
    w.DBNavigator1->BtnClick(NavBtn::nbCancel);
    // Re-Generate is the supervisor's.
    main.Session.Supervisor = false;
    school.msgs->Texts.clear();
    w.sBtnGenClick();
    QCOMPARE(school.msgs->Texts, QStringList{"Only allow with supervisor right!"});
  }

  // Honours typed one after another for the same class: after one is posted, "+" starts the next
  // with an empty Class box and an empty pupil list, and choosing the class lists its pupils, the
  // same class as before too; choosing the class shown again while its list is empty lists it.
  void honoursOneAfterAnotherForOneClass() {
    CC_SCHOOL(school, "cchnrnext.fdb");
    SysMem->ServiceUser = true;
    Exec(main, QStringLiteral("INSERT INTO ExConTest (Code, Description, CCType) VALUES ('BOL', 'Bola Sepak', 'S')"));
    Exec(main, QStringLiteral("INSERT INTO ExStage (Code, Description) VALUES ('K', 'Kebangsaan')"));
    Exec(main, QStringLiteral("INSERT INTO ExAchiv (Code, Description, StgCode) VALUES ('J1', 'Johan', 'K')"));
    TfrmCcHnr w(main);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(w.dm);
    const auto honour = [&] {
      QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbInsert));
      QCOMPARE(w.cboClass->currentText(), QString());
      QVERIFY(!w.dm->sqlStu->Active() || w.dm->sqlStu->IsEmpty());
      Choose(w.cboType, QStringLiteral("Sukan"));
      Dataset& h = *w.dm->tblHonorM;
      h.FieldByName(QStringLiteral("EXCONTEST")).SetValue(QStringLiteral("BOL"));
      h.FieldByName(QStringLiteral("EXSTAGE")).SetValue(QStringLiteral("K"));
      h.FieldByName(QStringLiteral("EXACHIV")).SetValue(QStringLiteral("J1"));
      h.FieldByName(QStringLiteral("EXREPCRD1")).SetValue(1);
      Choose(w.cboClass, QStringLiteral("3A"));
      QCOMPARE(w.edtClassDesc->text(), QStringLiteral("Tiga Amanah"));
      QCOMPARE(w.dm->sqlStu->RecordCount(), 3);
      w.grdStudent->selectRow(0);
      w.btnAddClick();
      QCOMPARE(w.dm->tblHonorD->RecordCount(), 1);
      QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbPost));
      QVERIFY2(school.msgs->errors.isEmpty(), qPrintable(school.msgs->errors.join(u'|')));
    };
    honour();
    honour();
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM Honor")), 2);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HonorD WHERE Class = '3A'")), 2);
    // "+" then Cancel: the last honour is shown again with the class and pupils shown before, and
    // the honours' navigator goes back from it (it stayed grey).
    QVERIFY(w.DBNavigator2->Button(NavBtn::nbPrior)->isEnabled());
    QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbInsert));
    QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbCancel));
    QCOMPARE(w.dm->tblHonorM->FieldValue(QStringLiteral("TRXNO")).toInt(), 2);
    QCOMPARE(w.cboClass->currentText(), QStringLiteral("3A"));
    QCOMPARE(w.dm->sqlStu->RecordCount(), 3);
    QVERIFY(w.DBNavigator2->Button(NavBtn::nbPrior)->isEnabled());
    QVERIFY(!w.DBNavigator2->Button(NavBtn::nbNext)->isEnabled());
    QVERIFY(w.DBNavigator2->BtnClick(NavBtn::nbPrior));
    QCOMPARE(w.dm->tblHonorM->FieldValue(QStringLiteral("TRXNO")).toInt(), 1);
    // The list emptied under the class shown: choosing that class again lists it.
    w.dm->sqlStu->Close();
    Choose(w.cboClass, QStringLiteral("3A"));
    QCOMPARE(w.dm->sqlStu->RecordCount(), 3);
  }

  // The honours window moves by honour, not by the list's rows of each honour and student.
  void honourWindowBrowsesByHonour() {
    CC_SCHOOL(school, "cchnrbrowse.fdb");
    SysMem->ServiceUser = true;
    for (int trx : {1, 2, 3}) {
      Exec(main, QStringLiteral("INSERT INTO Honor (TrxNo, CcType, ExDate) VALUES (?, 'S', ?)"),
           {trx, QDateTime(QDate(2025, 3, trx), QTime(0, 0))});
      for (const char* stu : {"S01", "S02"})
        Exec(main, QStringLiteral("INSERT INTO HonorD (TrxNo, ItemNo, StuID, Class) VALUES (?, 1, ?, '3A')"), {trx, stu});
    }
    TfrmCcHnr w(main);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    const auto shown = [&] { return w.dm->tblHonorM->FieldValue(QStringLiteral("TRXNO")).toInt(); };
    QCOMPARE(shown(), 1);
    QCOMPARE(w.dm->tblHonorD->RecordCount(), 2);
    const std::pair<NavBtn, int> moves[] = {{NavBtn::nbNext, 2}, {NavBtn::nbNext, 3}, {NavBtn::nbNext, 3},
                                            {NavBtn::nbPrior, 2}, {NavBtn::nbPrior, 1}, {NavBtn::nbPrior, 1}};
    for (const auto& [button, trx] : moves) {
      w.DBNavigator2->BtnClick(button);
      QCOMPARE(shown(), trx);
    }
  }
};

QV_REGISTER_TEST(tst_CocurricularForms)
#include "tst_CocurricularForms.moc"
