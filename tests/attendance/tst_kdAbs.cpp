// The attendance windows on a real school, offscreen: the menu item opens "Attendance Processing"
// or, on a workstation started with "-A", "Quick Attendance"; neither opens while the online
// absence database is on and the school has no code; a teacher is offered his form classes first;
// the mark column shows the Malay labels and stores the codes; a new register lists the roll on
// entering the grid; "Search Date"; "Initial All Attendance" (shown by ABSINIT, enabled by the
// approval right) tells how many registers it made; quick attendance opens in insert with the
// work date, refuses a user without the add right and closes once its register is saved.
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "framework/SchoolCode.h"
#include "attendance/AttendanceForms.h"
#include "attendance/kdAbs.h"
#include "attendance/kdAbsDm.h"
#include "attendance/kdAbsQ.h"
#include "framework/FormFuc.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "tests/attendance/AbsTestSupport.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;
using namespace abstest;

class TestAbsentWindows : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};
  TdmMain& main() { return *school_.main; }
  qvtest::MessageRecorder& msgs() { return *school_.msgs; }

  void loginAs(const QString& user, bool supervisor) {
    main().Session.UserCode = user;
    main().Session.Supervisor = supervisor;
    main().Session.WorkDate = QDate(2016, 3, 2);
    SysMem->UserCode = user;
    SysMem->Supervisor = supervisor;
  }
  // The window the menu item opens (as the main window asks the registry).
  std::unique_ptr<QWidget> openFromMenu() {
    FormFactory make = FindFormClass(MenuFormName(QStringLiteral("frmAbsent"), IsQuickAttendanceMode()), main());
    if (!make) return {};
    std::unique_ptr<QWidget> f(make(nullptr));
    if (f) f->setAttribute(Qt::WA_DeleteOnClose, false);
    return f;
  }
  std::unique_ptr<TfrmAbsent> open() {
    std::unique_ptr<QWidget> w = openFromMenu();
    auto* f = qobject_cast<TfrmAbsent*>(w.get());
    if (!f) return {};
    w.release();
    f->show();
    return std::unique_ptr<TfrmAbsent>(f);
  }
  static QStringList Items(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("absform.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(main());
    SysMem->CompanyInfo.ROC_No = SchoolCode;
    SetMainConnectionProvider([this] { return main().db; });
    RegisterAttendanceForms();
  }
  void cleanupTestCase() {
    SetMainConnectionProvider({});
    SetProgramArguments({});
  }
  void init() {
    msgs().errors.clear();
    msgs().others.clear();
    msgs().Texts.clear();
    msgs().Answer = {};
    SetProgramArguments({});
    SysMem->CompanyInfo.ROC_No = SchoolCode;
    for (const char* t : {"Absent", "AbsentD", "UserRights", "ClassD"})
      main().db->ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    Exec(main(), "UPDATE SysConfig SET SecuChk = 0, Abs2Web = 0, AbsInit = 1, StDate1 = ?", {QDate(2016, 1, 2)});
    loginAs(QStringLiteral("SUP"), true);
  }

  void menuOpensTheWindowOfTheMode_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringList() << "TfrmAbsent" << "Attendance Processing";
    QTest::newRow("-A") << QStringList{"-A"} << "TfrmAbsentQ" << "Quick Attendance";
    QTest::newRow("-a") << QStringList{"-a"} << "TfrmAbsentQ" << "Quick Attendance";
  }
  void menuOpensTheWindowOfTheMode() {
    QFETCH(QStringList, args);
    QFETCH(QString, cls);
    QFETCH(QString, title);
    SetProgramArguments(args);
    std::unique_ptr<QWidget> f = openFromMenu();
    QVERIFY(f);
    QCOMPARE(QString::fromLatin1(f->metaObject()->className()), cls);
    QCOMPARE(f->windowTitle(), title);
  }

  // The online database on and no school code: neither window opens.
  void schoolCodeMissing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("attendance") << QStringList();
    QTest::newRow("quick") << QStringList{"-A"};
  }
  void schoolCodeMissing() {
    QFETCH(QStringList, args);
    SetProgramArguments(args);
    Exec(main(), "UPDATE SysConfig SET Abs2Web = 1");
    SysMem->CompanyInfo.ROC_No.clear();
    QVERIFY(!openFromMenu());
    QCOMPARE(msgs().errors, QStringList{NoSchoolCodeMessage});
  }

  // Under the class-level switch a teacher is offered his form class, then the classes he
  // teaches in; the grid refuses a class he only teaches in.
  void teacherClasses() {
    Exec(main(), "UPDATE SysConfig SET SecuChk = 1");
    Exec(main(), "INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('1A', 'BM', 'T01')");
    Exec(main(), "INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T01', 'FRMABSENT', 7)");
    loginAs(QStringLiteral("T01"), false);
    auto f = open();
    QVERIFY(f);
    QCOMPARE(Items(qvtest::Child<QComboBox>(f.get(), "cboClass")), QStringList({"4A", "1A"}));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("1A"));
    f->grdDetailEnter();
    QCOMPARE(msgs().others, QStringList{"You have no right to add/edit/delete."});
    QVERIFY(f->dm->tblD->IsEmpty());
  }

  // A new register lists the roll as "Hadir" on entering the grid; the mark column offers the
  // labels and stores the codes; the save keeps only the marks other than present.
  void newRegister() {
    auto f = open();
    QVERIFY(f);
    QList<QPair<QString, QString>> want;
    for (const TAttendanceMark& m : AttendanceMarks()) want.append({m.Label, m.Code});
    QCOMPARE(f->grdDetail->ComboMapOf(QStringLiteral("AbsType")), want);
    QCOMPARE(want.first(), qMakePair(QStringLiteral("Hadir"), QStringLiteral("1")));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("AbsDate")).AsDate(), QDate(2016, 3, 2));
    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
    f->dm->tblM->FieldByName(QStringLiteral("AbsDate")).SetValue(QDate(2016, 2, 29));
    f->grdDetailEnter();
    QVERIFY(!f->Panel2->isEnabled());
    QCOMPARE(Lines(*f->dm), QStringList({"1:A01:1", "2:A02:1", "3:A03:1", "5:A07:1"}));
    SetMark(*f->dm, "A02", "S");
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QCOMPARE(Stored(main(), "4A", QDate(2016, 2, 29)), QStringList({"2:A02:S"}));
    QVERIFY(msgs().errors.isEmpty());
  }

  // Pupils with and without a seat (SeqNo 0 or empty): the numbers the "No." column shows while the clerk
  // marks the register are the numbers it shows once the register is saved and reopened, while the
  // reopened register is edited (none falls to 0), and once that edit is saved and reopened again;
  // only the absent lines are stored.
  void unseatedNumbersKeptWhenReopened_data() {
    QTest::addColumn<QVariantList>("seats");  // of A01, A02, A03 and Q07 (listed as A07)
    const QVariant none{QMetaType(QMetaType::Int)};
    QTest::newRow("no seats") << QVariantList{0, 0, 0, 0};
    QTest::newRow("empty seats") << QVariantList{none, 0, none, 0};
    QTest::newRow("one seated") << QVariantList{1, 0, none, 0};
    QTest::newRow("seated") << QVariantList{1, 2, 3, 5};
  }
  void unseatedNumbersKeptWhenReopened() {
    QFETCH(QVariantList, seats);
    const QStringList pupils{"A01", "A02", "A03", "Q07"};
    const auto restore = qScopeGuard([this, pupils] {
      const QList<int> stored{1, 2, 3, 5};
      for (int i = 0; i < pupils.size(); ++i)
        Exec(main(), "UPDATE Student SET SeqNo = ? WHERE Code = ?", {stored[i], pupils[i]});
    });
    for (int i = 0; i < pupils.size(); ++i) Exec(main(), "UPDATE Student SET SeqNo = ? WHERE Code = ?", {seats[i], pupils[i]});
    const QDate day(2016, 2, 29);
    // The "No." and "Student ID" cells of the grid, row by row, as the clerk reads them.
    auto shown = [](TfrmAbsent& f) {
      QAbstractItemModel* m = f.grdDetail->model();
      int no = -1, id = -1;
      for (int c = 0; c < f.grdDetail->ColumnCount(); ++c) {
        if (f.grdDetail->ColumnTitle(c) == u"No.") no = c;
        if (f.grdDetail->ColumnTitle(c) == u"Student ID") id = c;
      }
      QStringList out;
      for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, no)).toString().trimmed() + u':' + m->data(m->index(r, id)).toString().trimmed();
      return out;
    };
    QStringList marked;
    {
      auto f = open();
      QVERIFY(f);
      QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
      f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
      f->dm->tblM->FieldByName(QStringLiteral("AbsDate")).SetValue(day);
      f->grdDetailEnter();
      marked = shown(*f);
      QCOMPARE(marked.size(), 4);
      QCOMPARE(QSet<QString>(marked.begin(), marked.end()).size(), 4);
      SetMark(*f->dm, "A02", "S");
      SetMark(*f->dm, "A07", "0");
      QCOMPARE(shown(*f), marked);
      QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
      QCOMPARE(shown(*f), marked);
      QCOMPARE(Stored(main(), "4A", day).size(), 2);
    }
    {
      auto f = open();
      QVERIFY(f);
      QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("AbsDate")).AsDate(), day);
      QCOMPARE(shown(*f), marked);
      QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
      f->grdDetailEnter();  // the clerk clicks into the grid
      QCOMPARE(shown(*f), marked);
      SetMark(*f->dm, "A01", "L");
      SetMark(*f->dm, "A02", "1");
      QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
      QCOMPARE(shown(*f), marked);
    }
    auto f = open();
    QVERIFY(f);
    QCOMPARE(shown(*f), marked);
    QCOMPARE(Stored(main(), "4A", day).size(), 2);
    QVERIFY2(msgs().errors.isEmpty(), qPrintable(msgs().errors.join(u'|')));
  }

  // A register for a day before any pupil of the class was registered lists nobody: it says so and
  // what to do, instead of showing one empty line.
  void registerBeforeRegistration() {
    auto f = open();
    QVERIFY(f);
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
    f->dm->tblM->FieldByName(QStringLiteral("AbsDate")).SetValue(QDate(2015, 12, 31));
    f->grdDetailEnter();
    QCOMPARE(msgs().errors,
             QStringList{"No pupil of class 4A was registered by 31/12/2015 (the first registered on 01/01/2016) ! Choose "
                         "a later date, or correct the pupils' Registration Date in Student Maintenance."});
    QVERIFY(f->dm->tblD->IsEmpty());
    QCOMPARE(f->grdDetail->model()->rowCount(), 0);
    QVERIFY(f->Panel2->isEnabled());
    // A later day lists the roll.
    msgs().errors.clear();
    f->dm->tblM->FieldByName(QStringLiteral("AbsDate")).SetValue(QDate(2016, 2, 29));
    f->grdDetailEnter();
    QVERIFY(msgs().errors.isEmpty());
    QCOMPARE(f->dm->tblD->RecordCount(), 4);
    f->DBNavigator1->BtnClick(NavBtn::nbCancel);
  }

  // Tabbing into the date of a new register before its class is chosen sends the user back.
  void dateBeforeClass() {
    auto f = open();
    QVERIFY(f);
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    auto* date = qvtest::Child<DBDateEdit>(f.get(), "dtpAbsDate");
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(date, &tab);
    QTRY_COMPARE(msgs().others, QStringList{"Please select class first !"});
    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
    QApplication::sendEvent(date, &tab);
    QTest::qWait(20);
    QCOMPARE(msgs().others.size(), 1);
    f->dm->tblM->Cancel();
  }

  // A date refused by a real message box, then mended as a clerk does (keys only): the class
  // list is made for the mended date. The boxes are answered with Enter; the display then gives
  // the window no activation of its own (an X server without a window manager leaves none
  // active when a box goes), so the window must take it back itself, or the keys typed next move
  // the focus without a control hearing of it and the mended date is never checked.
  void refusedDateMended_data() {
    QTest::addColumn<QDate>("refused");
    QTest::addColumn<QString>("message");
    QTest::newRow("holiday") << QDate(2016, 3, 7) << "Holiday's Date entered !";
    QTest::newRow("stored") << QDate(2016, 2, 29) << "Record already exists ! ";
  }
  void refusedDateMended() {
    QFETCH(QDate, refused);
    QFETCH(QString, message);
    Exec(main(), "INSERT INTO Absent (Class, AbsDate) VALUES ('4A', ?)", {QDate(2016, 2, 29)});
    auto f = open();
    QVERIFY(f);
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QStringList boxes;
    school_.msgs.reset();  // real message boxes
    const auto recording = qScopeGuard([this] { school_.msgs.emplace(); });
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      boxes << box->text();
      QTest::keyClick(box, Qt::Key_Enter);
      QApplication::setActiveWindow(nullptr);
    });
    answer.start(20);
    // Keys go where the window keeps its focus, active or not (the display sends them there).
    auto type = [&](const QString& text) {
      QTest::keyClick(f->focusWidget(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(f->focusWidget(), text);
      QTest::keyClick(f->focusWidget(), Qt::Key_Tab);
    };
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    auto* cls = qvtest::Child<QComboBox>(f.get(), "cboClass");
    QTRY_COMPARE(f->focusWidget(), cls);
    QTest::keyClicks(cls, QStringLiteral("4"));
    QTest::keyClick(cls, Qt::Key_Tab);
    auto* date = qvtest::Child<DBDateEdit>(f.get(), "dtpAbsDate");
    QCOMPARE(f->focusWidget(), date);
    type(refused.toString(QStringLiteral("ddMMyyyy")));
    QTRY_VERIFY2(boxes == QStringList{message}, qPrintable(boxes.join(u'|')));
    // Back on the date (the holiday) or on the class (the stored register).
    QTRY_VERIFY(f->isActiveWindow());
    if (f->focusWidget() != date) QTest::keyClick(f->focusWidget(), Qt::Key_Tab);
    QCOMPARE(f->focusWidget(), date);
    type(QStringLiteral("02032016"));
    QTRY_COMPARE(f->dm->tblD->RecordCount(), 3);
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("AbsDate")).AsDate(), QDate(2016, 3, 2));
    QCOMPARE(boxes, QStringList{message});
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QCOMPARE(Count(main(), "SELECT COUNT(*) FROM Absent WHERE Class = '4A' AND AbsDate = ?", {QDate(2016, 3, 2)}), 1);
    QCOMPARE(boxes, QStringList{message});
  }

  // "Search Date": the shown class's register on the picked date, or "Record Not Found !" and
  // the picker back on the shown register's date.
  void searchDate() {
    for (const QDate& d : {QDate(2016, 3, 1), QDate(2016, 3, 2)})
      Exec(main(), "INSERT INTO Absent (Class, AbsDate) VALUES ('4A', ?)", {d});
    auto f = open();
    QVERIFY(f);
    auto* picker = qvtest::Child<DateEdit>(f.get(), "dtpDate");
    QCOMPARE(picker->date(), QDate(2016, 3, 2));  // the latest register of the first class
    picker->setDate(QDate(2016, 3, 1));
    f->dtpDateCloseUp();
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("AbsDate")).AsDate(), QDate(2016, 3, 1));
    picker->setDate(QDate(2016, 3, 9));
    f->dtpDateCloseUp();
    QVERIFY2(msgs().errors == QStringList{"Record Not Found !"}, qPrintable(msgs().errors.join(u'|')));
    QCOMPARE(picker->date(), QDate(2016, 3, 1));
  }

  // The button shows only while ABSINIT is 1, and is enabled for the approval right (bit 5).
  void initialAllButton_data() {
    QTest::addColumn<int>("absInit");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("off") << 0 << "SUP" << 0 << false << true;
    QTest::newRow("supervisor") << 1 << "SUP" << 0 << true << true;
    QTest::newRow("teacher without approval") << 1 << "T01" << 15 << true << false;
    QTest::newRow("teacher with approval") << 1 << "T01" << 32 << true << true;
  }
  void initialAllButton() {
    QFETCH(int, absInit);
    QFETCH(QString, user);
    QFETCH(int, rights);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    Exec(main(), "UPDATE SysConfig SET AbsInit = ?", {absInit});
    if (user != u"SUP") {
      Exec(main(), "INSERT INTO UserRights (Code, FormName, Rights) VALUES (?, 'FRMABSENT', ?)", {user, rights});
      loginAs(user, false);
    }
    auto f = open();
    QVERIFY(f);
    auto* gen = qvtest::Child<QToolButton>(f.get(), "sBtnGen");
    QCOMPARE(gen->isVisibleTo(f.get()), visible);
    QCOMPARE(gen->isEnabled(), enabled);
  }

  // Until 15/03 from 02/01: the registers are made and counted; a second run makes none and says
  // so; a text that is no date is refused.
  void initialAllTellsTheCount() {
    auto f = open();
    QVERIFY(f);
    QString answer = QStringLiteral("15/03/2016");
    f->InputBox = [&](const QString& caption, const QString& prompt, const QString&) -> std::optional<QString> {
      if (caption != u"Initial All Attendance" || prompt != u"Until Date") return std::nullopt;
      return answer;
    };
    f->sBtnGenClick();
    // 74 days; standard 4 loses 07/03, standard 1 loses 08/02.
    QCOMPARE(msgs().others, QStringList({"Initial all attendance until 15/03/2016 ?",
                                         "219 attendance registers created."}));
    QCOMPARE(Count(main(), "SELECT COUNT(*) FROM Absent"), 219);
    msgs().others.clear();
    f->sBtnGenClick();
    QCOMPARE(msgs().others.last(), QStringLiteral("No new attendance register created."));
    msgs().others.clear();
    answer = QStringLiteral("31/02/2016");
    f->sBtnGenClick();
    QCOMPARE(msgs().others, QStringList{"Invalid Date Input!"});
  }

  // Quick attendance: a new register with the work date at once; saved, the window closes.
  void quickTakesOneRegister() {
    SetProgramArguments({QStringLiteral("-A")});
    std::unique_ptr<QWidget> w = openFromMenu();
    auto* f = qobject_cast<TfrmAbsentQ*>(w.get());
    QVERIFY(f);
    f->show();
    QTRY_COMPARE(f->dm->tblM->State(), DataSetState::Insert);
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("AbsDate")).AsDate(), QDate(2016, 3, 2));
    QVERIFY(!qvtest::Child<QWidget>(f, "DBNavigator2")->isVisibleTo(f));
    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4B"));
    f->grdDetailEnter();
    QCOMPARE(Lines(*f->dm), QStringList({"1:B01:1", "2:A07:1"}));
    SetMark(*f->dm, "B01", "P");
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QTRY_VERIFY(!f->isVisible());
    QCOMPARE(Stored(main(), "4B", QDate(2016, 3, 2)), QStringList({"1:B01:P"}));
  }

  // A user without the add right of the attendance window's row cannot take a register.
  void quickNeedsTheAddRight() {
    SetProgramArguments({QStringLiteral("-A")});
    Exec(main(), "INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T01', 'FRMABSENT', 2)");
    loginAs(QStringLiteral("T01"), false);
    std::unique_ptr<QWidget> w = openFromMenu();
    QVERIFY(w);
    w->show();
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(msgs().others, QStringList{"You have no rights to add record !"});
    QCOMPARE(Count(main(), "SELECT COUNT(*) FROM Absent"), 0);
  }
};

QV_REGISTER_TEST(TestAbsentWindows)
#include "tst_kdAbs.moc"
