// The Head Count Processing window: opened by its form name on a school, with the class list, the
// subject lookup and the grid's columns (TOV fixed unless the settings allow editing it).
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/SysMems.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "headcount/HeadCountForms.h"
#include "headcount/kdHCount.h"
#include "headcount/kdHCountLs.h"
#include "headcount/kdHCountDm.h"
#include "shell/FormRegistry.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

namespace {
// The window on a new school of the given file with a school year of three pupils in 4A, shown to
// a supervisor.
struct THCountWindow {
  // Declared before form, so the school and its connection are destroyed after the window, members
  // going in reverse order.
  qvtest::School school{qvtest::School::RecordMessages};
  std::unique_ptr<QWidget> form;
  // A typed pointer to the widget that form owns, null until Open has succeeded.
  TfrmHCount* f = nullptr;

  // Returns false when the school file cannot be created or the form found by name is no
  // TfrmHCount. The database, the year's data and the signed-in user are put in place before the
  // form is built, because the form is given main at construction and the provider answers from
  // school.
  bool Open(const QString& file) {
    if (!school.Create(file)) return false;
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    Login(main, QStringLiteral("SUP"), true);
    SysMem->UserCode = QStringLiteral("SUP");
    SysMem->Supervisor = true;
    // The provider keeps this, so the struct must stay at one address while it is set; the
    // destructor clears it.
    SetMainConnectionProvider([this] { return school.main->db; });
    RegisterHeadCountForms();
    form.reset(FindFormClass(QStringLiteral("frmHCount"))(main, nullptr));
    f = qobject_cast<TfrmHCount*>(form.get());
    if (!f) return false;
    // form owns the window. If closing deleted it as well, form would be left with a dangling
    // pointer and delete it a second time.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return true;
  }
  // The window goes first, while the provider can still answer it. Then the provider is cleared,
  // since its lambda would otherwise point to a destroyed struct.
  ~THCountWindow() {
    form.reset();
    SetMainConnectionProvider({});
  }
};
}  // namespace

// Each test creates a school file of its own, so no data passes between them. The connection
// provider and SysMem are global, though, so the provider has to be cleared before the test's
// school goes.
class tst_kdHCount : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Opens two windows in turn on one school, since the number of fixed columns depends on a
  // setting in HeadCDef that is changed in between.
  void opensWithColumns() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcwin.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 2);
    Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4A', 'MATH', 2016)"));
    Exec(main, QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                              "VALUES ('4A', 'MATH', 2016, 1, 'S01', 41, 46, 5)"));
    Login(main, QStringLiteral("SUP"), true);
    SetMainConnectionProvider([&] { return main.db; });
    // A failed QVERIFY or QCOMPARE returns from the test at once, so the clearing is left to a
    // guard. Being declared after school, it runs before the school is destroyed.
    const auto noProvider = qScopeGuard([] { SetMainConnectionProvider({}); });
    RegisterHeadCountForms();
    {
      // Lives only in this block, so that the window is gone before the setting changes.
      std::unique_ptr<QWidget> w(FindFormClass(QStringLiteral("frmHCount"))(main, nullptr));
      auto* f = qobject_cast<TfrmHCount*>(w.get());
      QVERIFY(f);
      QCOMPARE(f->windowTitle(), QStringLiteral("Head Count Processing"));
      QCOMPARE(f->ClassCodes(), (QStringList{"4A", "4B", "5A"}));
      QCOMPARE(f->dm->tblM->FieldValue(QStringLiteral("Class")).toString(), QStringLiteral("4A"));
      f->SetupDetailGrid();
      QCOMPARE(f->FixedColumns(), 5);
    }
    // There is no WHERE, so the setting changes for every standard, whichever class is current.
    // One column fewer is then fixed: 4 instead of 5.
    Exec(main, QStringLiteral("UPDATE HeadCDef SET CanEdit = 1"));
    std::unique_ptr<QWidget> w(FindFormClass(QStringLiteral("frmHCount"))(main, nullptr));
    auto* f = qobject_cast<TfrmHCount*>(w.get());
    f->SetupDetailGrid();
    QCOMPARE(f->FixedColumns(), 4);
  }

  // A new sheet through the navigator: entering the grid lists the class with its figures and
  // locks the key; Post stores it.
  void newSheetOnEntry() {
    THCountWindow window;
    QVERIFY2(window.Open(QStringLiteral("hcwin2.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::School& school = window.school;
    TdmMain& main = *school.main;
    TfrmHCount* f = window.f;
    QVERIFY(f->DBNavigator1->BtnClick(qv::widgets::NavBtn::nbInsert));
    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
    f->dm->tblM->FieldByName(QStringLiteral("Subject")).SetValue(QStringLiteral("MATH"));
    // The handler is called directly instead of moving the focus. Class and Subject have to be set
    // by now, as the three lines are made for that key.
    f->grdDetailEnter();
    QCOMPARE(f->dm->tblD->RecordCount(), 3);
    QVERIFY(!f->Panel2->isEnabled());
    QVERIFY(!f->chkReGen->isChecked());
    f->grdDetailExit();
    QVERIFY(f->DBNavigator1->BtnClick(qv::widgets::NavBtn::nbPost));
    // A null or zero ETR fails the condition, so a count of 3 also shows that each line was stored
    // with a target.
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCntD WHERE Class='4A' AND Subject='MATH' AND ETR > 0")), 3);
    QVERIFY2(school.msgs->errors.isEmpty(), qPrintable(school.msgs->errors.join(u'\n')));
  }

  // A subject that is no head-count subject is refused with where the "HC" box is; the sheet's
  // rows are the class's pupils, so neither "Add Row" nor Insert adds a line nobody could fill.
  void subjectsAndRowsOfASheet() {
    THCountWindow window;
    QVERIFY2(window.Open(QStringLiteral("hcwin4.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::School& school = window.school;
    TfrmHCount* f = window.f;
    // The window has to be on screen before focus and key strokes are sent to its editors.
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QVERIFY(f->DBNavigator1->BtnClick(qv::widgets::NavBtn::nbInsert));
    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
    QLineEdit* subject = f->findChild<TLookupComboDlg*>(QStringLiteral("cboSubject"))->Edit();
    subject->setFocus();
    QTest::keyClicks(subject, QStringLiteral("HADIR"));
    // Tab moves the focus on, which ends the entry and has the typed code looked up.
    QTest::keyClick(subject, Qt::Key_Tab);
    // The whole list is compared, so a refusal shown twice would fail too.
    QCOMPARE(school.msgs->errors,
             QStringList{"Code HADIR Not Found !\nHead Count takes only the subjects whose \"HC\" box is ticked in "
                         "Setup > Table Maintenance > Subject."});
    // Emptied so that the check after entering the grid sees only newer messages.
    school.msgs->errors.clear();
    f->dm->tblM->FieldByName(QStringLiteral("Subject")).SetValue(QStringLiteral("MATH"));
    f->grdDetailEnter();
    QVERIFY2(school.msgs->errors.isEmpty(), qPrintable(school.msgs->errors.join(u'\n')));
    QCOMPARE(f->dm->tblD->RecordCount(), 3);
    // isVisible is false for every child of a window that is not shown, so this proves something
    // only because Open has shown the form.
    QVERIFY(!f->btnAddRow->isVisible());
    f->grdDetail->setFocus();
    QTest::keyClick(f->grdDetail, Qt::Key_Insert);
    QCOMPARE(f->dm->tblD->RecordCount(), 3);
  }

  // Print opens Head Count (2,3) on the sheet shown: its class, subject and year.
  void printOpensOnTheSheet() {
    // Set up by hand rather than with THCountWindow, because the sheet has to be stored after the
    // school is created and before the window opens, and Open does both in one go.
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcwin3.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    // The class and year differ from the report window's own starting values (from 4A, 2016), so
    // criteria left at their defaults would fail below.
    Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4B', 'SAINS', 2015)"));
    Exec(main, QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                              "VALUES ('4B', 'SAINS', 2015, 1, 'S01', 50, 55, 5)"));
    Login(main, QStringLiteral("SUP"), true);
    SysMem->UserCode = QStringLiteral("SUP");
    SysMem->Supervisor = true;
    SetMainConnectionProvider([&] { return main.db; });
    const auto noProvider = qScopeGuard([] { SetMainConnectionProvider({}); });
    RegisterHeadCountForms();
    std::unique_ptr<QWidget> w(FindFormClass(QStringLiteral("frmHCount"))(main, nullptr));
    auto* f = qobject_cast<TfrmHCount*>(w.get());
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    // Print works on the record tblM stands on, so the sheet has to be made current first.
    QVERIFY(f->dm->tblM->Locate(QStringLiteral("Class"), QStringLiteral("4B")));
    f->sBtnPrintClick();
    TrepHCount* rep = nullptr;
    // sBtnPrintClick hands nothing back, so the report window is looked for among the
    // application's top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* r = qobject_cast<TrepHCount*>(top)) rep = r;
    QVERIFY(rep);
    // Takes over the report window for deletion. Declared after the guard and w, it goes before
    // both, while the provider is still set.
    const std::unique_ptr<TrepHCount> owned(rep);
    const THCRepCriteria c = rep->Criteria();
    QCOMPARE(c.FromClass, QStringLiteral("4B"));
    QCOMPARE(c.ToClass, QStringLiteral("4B"));
    QCOMPARE(c.FromSubject, QStringLiteral("SAINS"));
    QCOMPARE(c.ToSubject, QStringLiteral("SAINS"));
    QCOMPARE(c.Year, 2015);
    QVERIFY2(school.msgs->errors.isEmpty(), qPrintable(school.msgs->errors.join(u'\n')));
  }
};
QV_REGISTER_TEST(tst_kdHCount)
#include "tst_kdHCount.moc"
