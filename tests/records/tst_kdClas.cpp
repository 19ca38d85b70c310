// The class window and its fast-edit window, offscreen, on a real embedded school: reached under
// the menu item's name; a new class typed through the controls (a quote in its description, a
// form teacher with a Chinese name) gets its standard's subjects on entering the grid, is stored
// and reads back the same in a new window; an empty class code is refused on leaving it; Fast
// Edit is offered only to a supervisor or the service user and only while browsing, and the
// class is shown again as the fast-edit window stored it.
#include <QCheckBox>
#include <QDialog>
#include <QFocusEvent>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <optional>

#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/ProgressDlg.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "records/RecordsForms.h"
#include "records/kdClas.h"
#include "records/kdClasDm.h"
#include "records/kdClasFE.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/Clerk.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;
using qvtest::Child;
using qvtest::ProgressWatch;

namespace {
void Leave(QWidget* w) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(w, &out);
}
}  // namespace

class tst_kdClas : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;

  TdmMain& main() { return *school_.main; }
  DbConnection& db() { return *school_.main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  void login(const QString& user, bool supervisor) {
    SysMem->UserCode = user;
    SysMem->Supervisor = supervisor;
    SysMem->ServiceUser = false;
    main().Session.UserCode = user;
    main().Session.Supervisor = supervisor;
    main().Session.ServiceUser = false;
  }
  std::unique_ptr<TfrmClass> openForm() {
    FormFactory make = FindFormClass(QStringLiteral("frmClass"), main());
    if (!make) return {};
    std::unique_ptr<TfrmClass> f(qobject_cast<TfrmClass*>(make(nullptr)));
    if (!f) return {};
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
  }
  static DBNavigator* navigator(const TfrmClass& f) { return Child<DBNavigator>(&f, "DBNavigator1"); }

 private:
  // Inside the modal fast-edit window: the grid shows the classes, the monitor choices follow the
  // scrolled class, and a post stores the teacher and monitor.
  void workFastEdit(TfrmClass& form, bool& worked) {
    auto* fe = qobject_cast<TfrmClsFE*>(FindFormByName(QStringLiteral("frmClsFE")));
    QVERIFY(fe);
    QVERIFY(fe->isModal());
    QCOMPARE(fe->windowTitle(), QStringLiteral("Class Fast Edit"));
    SqlTable* t = form.dm->tblClass;
    QVERIFY(t->Active());
    QCOMPARE(t->RecordCount(), 2);
    QCOMPARE(t->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("4A"));
    QCOMPARE(t->FieldValue(QStringLiteral("TchName")).toString(), QStringLiteral("Siti binti O'Neil"));
    // The monitor choices are the scrolled class's students.
    QCOMPARE(form.dm->sqlStu->RecordCount(), 1);
    auto* nav = Child<DBNavigator>(fe, "DBNavigator1");
    QVERIFY(!nav->IsButtonVisible(NavBtn::nbInsert) && !nav->IsButtonVisible(NavBtn::nbDelete));
    QVERIFY(nav->BtnClick(NavBtn::nbEdit));
    t->FieldByName(QStringLiteral("FORMTCH")).SetValue(QStringLiteral("T1"));
    t->FieldByName(QStringLiteral("MONITOR")).SetValue(QStringLiteral("S1"));
    QCOMPARE(t->FieldValue(QStringLiteral("StuName")).toString(), QStringLiteral("Ahmad"));
    QVERIFY(nav->BtnClick(NavBtn::nbPost));
    t->Next();
    QCOMPARE(form.dm->sqlStu->RecordCount(), 0);
    worked = true;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("clsform.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SetMainConnectionProvider([this] { return main().db; });
    RegisterRecordsForms();
  }
  void cleanupTestCase() { SetMainConnectionProvider({}); }
  void init() {
    msgs_.emplace();
    login(QStringLiteral("SUP"), true);
    for (const char* t : {"ClassD", "Class", "StdSubj", "Student", "Teacher", "Subject", "SysConfig"})
      exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (0)"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Tan Mei Ling', ?)"),
         {QStringLiteral("陈美玲")});
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name) VALUES ('T2', 'Siti binti O''Neil')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, Session, ClassStd, ClassPos) "
                        "VALUES ('4A', 'Four A', 'T2', 'M', '4', 1)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, Session, ClassStd, ClassPos) VALUES ('4C', 'Four C', 'A', '4', 2)"));
    for (const char* s : {"MT", "BM"}) {
      exec(QStringLiteral("INSERT INTO StdSubj (Standard, Subject) VALUES ('4', ?)"), {QString::fromLatin1(s)});
      exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES (?, ?)"),
           {QString::fromLatin1(s), QStringLiteral("Subject ") + QString::fromLatin1(s)});
    }
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('S1', 'Ahmad', '4A', 1, 0)"));
    main().OpenOrRefresh({main().sqlTch, main().sqlStu, main().tblSubject, main().tblClass});
  }
  void cleanup() { msgs_.reset(); }

  // The menu item and the tool button open the class window.
  void reachedFromMenuAndToolBar() {
    bool button = false;
    for (const TToolDef& d : ToolButtonDefs())
      if (QString::fromLatin1(d.Name) == u"tBtnClass") button = QString::fromLatin1(d.Item) == u"frmClass";
    QVERIFY(button);
    auto f = openForm();
    QVERIFY2(f, "frmClass is not registered");
    QCOMPARE(f->windowTitle(), QStringLiteral("Class Maintenance"));
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("CODE")).AsString(), QStringLiteral("4A"));
    QCOMPARE(Child<QLineEdit>(f.get(), "edtDesc")->text(), QStringLiteral("Four A"));
    for (const DBGrid::Column& c : Child<DBGrid>(f.get(), "grdDetail")->Columns())
      if (c.field.toUpper() == u"PERCENT") QVERIFY(!c.readOnly);
    // Print opens the class listing.
    Child<QToolButton>(f.get(), "sBtnPrint")->click();
    QWidget* listing = FindFormByName(QStringLiteral("repClassLs"));
    QVERIFY(listing);
    QCOMPARE(listing->windowTitle(), QStringLiteral("Class Listing"));
    delete listing;
  }

  // The list's navigator offers only the moves there are: none back from the first class, none
  // on from the last, none at all with one class.
  void navigatorAtTheEnds() {
    const auto moves = [](DBNavigator* nav) {
      QString on;
      for (NavBtn b : {NavBtn::nbFirst, NavBtn::nbPrior, NavBtn::nbNext, NavBtn::nbLast})
        on += nav->Button(b)->isEnabled() ? u'1' : u'0';
      return on;
    };
    {
      auto f = openForm();
      auto* list = Child<DBNavigator>(f.get(), "DBNavigator2");
      QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("CODE")).AsString(), QStringLiteral("4A"));
      QCOMPARE(moves(list), QStringLiteral("0011"));
      QTest::mouseClick(list->Button(NavBtn::nbNext), Qt::LeftButton);
      QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("CODE")).AsString(), QStringLiteral("4C"));
      QCOMPARE(moves(list), QStringLiteral("1100"));
    }
    exec(QStringLiteral("DELETE FROM Class WHERE Code = '4C'"));
    auto f = openForm();
    QCOMPARE(moves(Child<DBNavigator>(f.get(), "DBNavigator2")), QStringLiteral("0000"));
  }

  // Clicked into, "Class Order" selects its number: the digit typed replaces it.
  void classOrderClickedAndTyped() {
    auto f = openForm();
    QApplication::setActiveWindow(f.get());
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbEdit));
    auto* order = Child<QLineEdit>(f.get(), "edtClassPos");
    QVERIFY(!order->hasFocus());
    QCOMPARE(order->text(), QStringLiteral("1"));
    QTest::mouseClick(order, Qt::LeftButton, {}, QPoint(order->width() - 4, order->height() / 2));
    QTest::keyClicks(order, QStringLiteral("3"));
    QCOMPARE(order->text(), QStringLiteral("3"));
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbPost));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT ClassPos FROM Class WHERE Code='4A'")).toInt(), 3);
  }

  // A new class typed through the window, stored, and read back the same by a new window.
  void newClassTypedSavedReopened() {
    {
      auto f = openForm();
      QVERIFY(f);
      QVERIFY(navigator(*f)->BtnClick(NavBtn::nbInsert));
      auto* edtCode = Child<DBEdit>(f.get(), "edtCode");
      QVERIFY(edtCode->isEnabled());
      // Leaving the code empty is refused.
      Leave(edtCode);
      QCOMPARE(msgs_->errors, QStringList{QStringLiteral("Class code must have value ! ")});
      msgs_->errors.clear();
      msgs_->Texts.clear();
      QTest::keyClicks(edtCode, QStringLiteral("4b"));
      QCOMPARE(edtCode->text(), QStringLiteral("4B"));
      Leave(edtCode);
      QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("CLASSPOS")).AsInteger(), 3);
      auto* edtDesc = Child<DBEdit>(f.get(), "edtDesc");
      QTest::keyClicks(edtDesc, QStringLiteral("Four B 'Bestari'"));
      Leave(edtDesc);
      auto* cboFormTch = Child<TLookupComboDlg>(f.get(), "cboFormTch");
      QTest::keyClicks(cboFormTch->Edit(), QStringLiteral("T1"));
      Leave(cboFormTch->Edit());
      QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("TchCName")).AsString(), QStringLiteral("陈美玲"));
      // Entering the grid adds the standard's subjects and locks the code.
      f->grdDetailEnter();
      QCOMPARE(f->dm->tblD->RecordCount(), 2);
      QVERIFY(!edtCode->isEnabled());
      f->grdDetailExit();
      ProgressWatch progress;
      QVERIFY(navigator(*f)->BtnClick(NavBtn::nbPost));
      QCOMPARE(progress.shown, QStringList{QStringLiteral("Post Entry")});
      QVERIFY(!TProgressDlg::Current());
      QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
      QCOMPARE(f->dm->sqlLookup->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("4B"));
    }
    QCOMPARE(db().Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code = ?"), {QStringLiteral("4B")}).toString(),
             QStringLiteral("Four B 'Bestari'"));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT ClassStd FROM Class WHERE Code = '4B'")).toString(), QStringLiteral("4"));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM ClassD WHERE Code = '4B'")).toInt(), 2);
    // "Closed" was left unticked: the class is stored open (0), so the windows that list the open
    // classes offer it.
    QCOMPARE(db().Scalar(QStringLiteral("SELECT Closed FROM Class WHERE Code = '4B'")), QVariant(0));

    auto f = openForm();
    QVERIFY(f->dm->sqlLookup->Locate(QStringLiteral("CODE"), QStringLiteral("4B")));
    f->ReloadDocument();
    QCOMPARE(Child<QLineEdit>(f.get(), "edtDesc")->text(), QStringLiteral("Four B 'Bestari'"));
    QCOMPARE(Child<TLookupComboDlg>(f.get(), "cboFormTch")->Text(), QStringLiteral("T1"));
    bool chinese = false;
    for (auto* e : f->findChildren<DBEdit*>())
      if (e->text() == QStringLiteral("陈美玲")) chinese = true;
    QVERIFY(chinese);
    QCOMPARE(f->dm->tblD->RecordCount(), 2);
  }

  // "+" and Save at once, the code never touched: the office is told the code cannot be blank,
  // the new class stays to be typed, with the focus on its code, and nothing is stored.
  void saveAtOnceSaysTheCodeIsBlank() {
    auto f = openForm();
    QVERIFY(f);
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    const int classes = db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Class")).toInt();
    QVERIFY(qvtest::clerk::Click(navigator(*f)->Button(NavBtn::nbInsert)));
    msgs_->Texts.clear();
    msgs_->errors.clear();
    QVERIFY(qvtest::clerk::Click(navigator(*f)->Button(NavBtn::nbPost)));
    QCOMPARE(msgs_->Texts, QStringList{QStringLiteral("Class Code Cannot Be Blank !")});
    QCOMPARE(f->dm->tblM->State(), DataSetState::Insert);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Child<DBEdit>(f.get(), "edtCode")));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Class")).toInt(), classes);
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbCancel));
  }

  // A new class typed with the keys, sent as fast as they come: the code, Tab on into the
  // description (kept), Tab on through the header into the grid; a click back into the header
  // leaves the new empty row without a word; "Add Row" adds the subjects, which stay in the order
  // typed, so the teachers typed afterwards land in their own subjects' rows; a row without its
  // subject is told once at Post.
  void newClassTypedWithTheKeys() {
    auto f = openForm();
    QVERIFY(f);
    QApplication::setActiveWindow(f.get());
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    auto focus = [] { return QApplication::focusWidget(); };
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbInsert));
    auto* code = Child<DBEdit>(f.get(), "edtCode");
    auto* desc = Child<DBEdit>(f.get(), "edtDesc");
    auto* grid = Child<DBGrid>(f.get(), "grdDetail");
    code->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(focus(), QStringLiteral("5d"));
    QTest::keyClick(focus(), Qt::Key_Tab);
    QCOMPARE(focus(), desc);
    QTest::keyClicks(focus(), QStringLiteral("Lima Dahlia"));
    for (int i = 0; i < 40 && focus() && !grid->isAncestorOf(focus()) && focus() != grid; ++i)
      QTest::keyClick(focus(), Qt::Key_Tab);
    QCOMPARE(focus(), grid);
    QVERIFY(f->dm->tblD->State() == DataSetState::Insert);
    // Back to the description with the mouse: the empty row goes, asking for nothing.
    QTest::mouseClick(desc, Qt::LeftButton, {}, QPoint(desc->width() - 4, desc->height() / 2));
    QCOMPARE(focus(), desc);
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    QTest::keyClick(desc, Qt::Key_End);
    QTest::keyClicks(desc, QStringLiteral(" 'Baru'"));
    QCOMPARE(desc->text(), QStringLiteral("Lima Dahlia 'Baru'"));

    // The subjects, each on a row added by the button beneath the grid.
    auto* add = Child<QPushButton>(f.get(), "btnAddRow");
    QVERIFY(add->isVisible() && add->isEnabled());
    for (const char* subject : {"MT", "BM"}) {
      QTest::mouseClick(add, Qt::LeftButton);
      QVERIFY(focus() == grid || grid->isAncestorOf(focus()));
      QVERIFY(f->dm->tblD->State() == DataSetState::Insert);
      qvtest::clerk::TypeCell(grid, QLatin1String(subject));
      QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    }
    QTest::mouseClick(add, Qt::LeftButton);  // the BM row is posted: it stays where it was typed
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("MT"));
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("BM"));
    // The teachers, typed into each subject's row afterwards (the empty row goes).
    const int tch = grid->Model()->ColumnOf(QStringLiteral("SUBJTCH"));
    for (const auto& [row, teacher] : {std::pair{0, "T1"}, std::pair{1, "T2"}}) {
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, tch)).center());
      qvtest::clerk::TypeCell(grid, QLatin1String(teacher));
    }
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    // A row with a teacher but no subject: Post tells it once, and the row stays to be mended.
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    qvtest::clerk::TypeCell(grid, QStringLiteral("T1"));
    QTest::mouseClick(navigator(*f)->Button(NavBtn::nbPost), Qt::LeftButton);
    QCOMPARE(msgs_->Texts.size(), 1);
    QVERIFY(f->dm->tblM->State() == DataSetState::Insert);
    msgs_->Texts.clear();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Escape);
    QTest::mouseClick(navigator(*f)->Button(NavBtn::nbPost), Qt::LeftButton);
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code = '5D'")).toString(),
             QStringLiteral("Lima Dahlia 'Baru'"));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM ClassD WHERE Code = '5D'")).toInt(), 2);
    for (const auto& [subject, teacher] : {std::pair{"MT", "T1"}, std::pair{"BM", "T2"}})
      QCOMPARE(db().Scalar(QStringLiteral("SELECT SubjTch FROM ClassD WHERE Code = '5D' AND Subject = ?"),
                           {QLatin1String(subject)})
                   .toString(),
               QLatin1String(teacher));
  }

  // A subject typed twice is told once on Post, although the message box takes the window's
  // focus from the grid and gives it back as a real one does; the row stays to be mended.
  void duplicateSubjectToldOnce() {
    auto f = openForm();
    QVERIFY(f);
    QApplication::setActiveWindow(f.get());
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    msgs_->Hook = [](TMsgKind, const QString&, QMessageBox::StandardButtons) {
      QDialog box;
      box.show();
      QApplication::setActiveWindow(&box);
      QTest::qWait(30);
      box.close();
      QTest::qWait(30);
      return QMessageBox::Ok;
    };
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbInsert));
    auto* code = Child<DBEdit>(f.get(), "edtCode");
    code->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(code, QStringLiteral("4B"));
    auto* grid = Child<DBGrid>(f.get(), "grdDetail");
    QTest::mouseClick(Child<QPushButton>(f.get(), "btnAddRow"), Qt::LeftButton);
    QCOMPARE(f->dm->tblD->RecordCount(), 2);  // the standard's subjects, and the new row
    qvtest::clerk::TypeCell(grid, QStringLiteral("BM"));
    QTest::mouseClick(navigator(*f)->Button(NavBtn::nbPost), Qt::LeftButton);
    QTest::qWait(50);
    QCOMPARE(msgs_->Texts, QStringList{QStringLiteral("Record Already Entered !")});
    QVERIFY(f->dm->tblM->State() == DataSetState::Insert);
    msgs_->Hook = {};
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbCancel));
  }

  // Fast Edit: only a supervisor or the service user sees it, only while browsing; the class is
  // shown again as the fast-edit grid stored it.
  void fastEdit() {
    // A supervisor's window stores its grid layout (with Percent editable) when it goes.
    openForm().reset();
    login(QStringLiteral("T1"), false);
    {
      auto f = openForm();
      QVERIFY(Child<QToolButton>(f.get(), "btnFastEdit")->isHidden());
      // Only a supervisor or the service user changes a subject's percentage.
      for (const DBGrid::Column& c : Child<DBGrid>(f.get(), "grdDetail")->Columns())
        QCOMPARE(c.readOnly, QStringList({"PERCENT", "SUBJDESC", "TCHNAME"}).contains(c.field.toUpper()));
    }
    login(QStringLiteral("SUP"), true);
    auto f = openForm();
    auto* btn = Child<QToolButton>(f.get(), "btnFastEdit");
    QVERIFY(!btn->isHidden() && btn->isEnabled());
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbEdit));
    QVERIFY(!btn->isEnabled());
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbCancel));
    QVERIFY(btn->isEnabled());

    // The fast-edit window is modal: it is worked while the click waits for it, then closed.
    bool worked = false;
    QTimer::singleShot(0, this, [&] {
      workFastEdit(*f, worked);
      if (QWidget* fe = FindFormByName(QStringLiteral("frmClsFE"))) fe->close();
    });
    btn->click();
    QVERIFY(worked);
    QTest::qWait(0);
    QVERIFY(!FindFormByName(QStringLiteral("frmClsFE")));
    QVERIFY(!f->dm->tblClass->Active());  // the fast-edit table goes with its window
    QCOMPARE(db().Scalar(QStringLiteral("SELECT FormTch FROM Class WHERE Code = '4A'")).toString(), QStringLiteral("T1"));
    // The class on screen is the stored one.
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("CODE")).AsString(), QStringLiteral("4A"));
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("TchCName")).AsString(), QStringLiteral("陈美玲"));
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("StuName")).AsString(), QStringLiteral("Ahmad"));
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
  }
};

QV_REGISTER_TEST(tst_kdClas)
#include "tst_kdClas.moc"
