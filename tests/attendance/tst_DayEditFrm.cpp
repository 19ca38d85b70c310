// The staff and visitor windows: each opens from its menu item; the day editors load the work
// date and a picked day, post a pending row before the day changes (a refused row keeps the
// day), follow the editing state (fixed columns, Print); the remark of the sign-in log's day is
// stored by Update; the clock windows say that no clock driver is installed and load nothing.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <memory>

#include "attendance/AttendanceForms.h"
#include "attendance/kdBioClock.h"
#include "attendance/kdBioClockDm.h"
#include "attendance/kdBioClockS.h"
#include "attendance/kdTAbs.h"
#include "attendance/kdTAbsDm.h"
#include "attendance/kdTLog.h"
#include "attendance/kdTLogDm.h"
#include "attendance/kdVLog.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/clock/ClockDevice.h"
#include "platform/db/Connection.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/attendance/StaffTestSupport.h"
#include "tests/support/Clerk.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace stafftest;

namespace {
// The teachers' sign-in log, opened by a supervisor on the work date Monday.
std::unique_ptr<TfrmTchLog> OpenLogOnMonday(qvtest::School& school) {
  school.main->Session.WorkDate = Monday;
  SysMem->Supervisor = true;
  school.main->Session.Supervisor = true;
  return Open<TfrmTchLog>(*school.main, "frmTchLog");
}
}  // namespace

class TestStaffWindows : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { RegisterAttendanceForms(); }

  // Each menu item opens its window on the main window's school.
  void opensFromItsMenuItem_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::newRow("daily log") << "frmTchLog" << "Teacher Log Processing";
    QTest::newRow("absent") << "frmTchAbs" << "Teacher Absent Processing";
    QTest::newRow("announcement") << "frmTchAnn" << "Teacher Announcement Processing";
    QTest::newRow("visitor log") << "frmVstLog" << "Visitor Log Processing";
    QTest::newRow("visitor listing") << "repVstLs" << "Visitor Listing";
    QTest::newRow("staff clock") << "frmBioClock" << "Load BioClock Data (Teacher)";
    QTest::newRow("student clock") << "frmBioClockS" << "Load BioClock Data (Student)";
  }
  void opensFromItsMenuItem() {
    QFETCH(QString, form);
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("staffmenu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MenuWindow menu(school);
    QVERIFY(menu.Available(form));
    QWidget* w = menu.Open(form);
    QVERIFY(w);
    QTEST(w->windowTitle(), "title");
  }

  // The sign-in log opens on the work date; another day is loaded when picked; a row being
  // inserted is posted before the day changes, and a refused row keeps the day; inserting
  // releases the fixed columns and turns Print off.
  void dayEditorFollowsTheDate() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T01', 'I')", {At(2016, 3, 7, 7, 20)});
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T02', 'I')", {At(2016, 3, 8, 7, 10)});
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T03', 'I')", {At(2016, 3, 8, 7, 15)});
    auto w = OpenLogOnMonday(school);
    QVERIFY(w);
    QCOMPARE(w->dtpDate->date(), Monday);
    QCOMPARE(w->dm->tblTchLogT->RecordCount(), 1);
    QCOMPARE(w->grid->FixedCols(), 4);
    w->dtpDate->setDate(Tuesday);
    QCOMPARE(w->dm->tblTchLogT->RecordCount(), 2);
    // A new row for nobody is refused: the day stays.
    w->dm->tblTchLogT->Append();
    QCOMPARE(w->grid->FixedCols(), 0);
    QVERIFY(!w->sBtnPrint->isEnabled());
    w->dtpDate->setDate(Monday);
    QCOMPARE(w->dtpDate->date(), Tuesday);
    QCOMPARE(w->dm->LogDate(), Tuesday);
    QVERIFY(!school.msgs->Texts.isEmpty());
    // Given a teacher it is posted, then Monday shows.
    w->dm->tblTchLogT->FieldByName(QStringLiteral("TCHID")).SetValue(QStringLiteral("T04"));
    w->dtpDate->setDate(Monday);
    QCOMPARE(w->dm->LogDate(), Monday);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog WHERE TchID='T04'"), 1);
    QCOMPARE(w->grid->FixedCols(), 4);
    // The remark of the day.
    w->edtLogRem->setText(QStringLiteral("Mesyuarat agung"));
    w->btnPost->click();
    QCOMPARE(school.main->db->Scalar(QStringLiteral("SELECT LogRem FROM TchLogH")).toString(),
             QStringLiteral("Mesyuarat agung"));
    // Print stays off while the teacher log listing is not installed.
    QCOMPARE(w->sBtnPrint->isEnabled(), FormClassRegistered(QStringLiteral("repTchLog")));
  }

  // A sign-in time typed into the log's Time cell as a clerk types it (the cell taken with the
  // first digit, or its text selected with Ctrl+A) is the time stored: the hour too. A time that
  // is none is refused and the row keeps its time.
  void signInTimeTypedWhole() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("signin.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T01', 'I')", {At(2016, 3, 7, 12, 20)});
    auto w = OpenLogOnMonday(school);
    QVERIFY(w);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* grid = w->grid;
    const int time = grid->Model()->ColumnOf(QStringLiteral("LOGDATE"));
    const auto typeTime = [&](const QString& text, bool selectAll) {
      const QPoint at = grid->visualRect(grid->model()->index(0, time)).center();
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
      // The row edited through the navigator, as the clerk starts a change.
      QVERIFY(w->DBNavigator1->BtnClick(qv::widgets::NavBtn::nbEdit));
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
      if (selectAll) {
        // Opened by a first key, then its text selected with Ctrl+A and typed over.
        QTest::keyClick(grid, Qt::Key_1);
        QCoreApplication::processEvents();
        QWidget* editor = qvtest::clerk::FocusedCellEditor(grid);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
      } else {
        qvtest::clerk::TypeCell(grid, text);
      }
      QCoreApplication::processEvents();
      if (w->dm->tblTchLogT->IsEditing()) w->dm->tblTchLogT->Post();
    };
    const auto stored = [&] {
      return school.main->db->Scalar(QStringLiteral("SELECT LogDate FROM TchLog WHERE TchID = 'T01'")).toDateTime();
    };
    typeTime(QStringLiteral("07:45:00 AM"), true);
    QCOMPARE(stored(), At(2016, 3, 7, 7, 45));
    typeTime(QStringLiteral("0805"), false);
    QCOMPARE(stored(), At(2016, 3, 7, 8, 5));
    school.msgs->Texts.clear();
    typeTime(QStringLiteral("2575"), false);
    QVERIFY2(school.msgs->Texts.contains(QStringLiteral("Invalid Time !")), qPrintable(school.msgs->Texts.join(u'|')));
    if (QWidget* editor = qvtest::clerk::FocusedCellEditor(grid)) QTest::keyClick(editor, Qt::Key_Escape);
    if (w->dm->tblTchLogT->IsEditing()) w->dm->tblTchLogT->Cancel();
    QCOMPARE(stored(), At(2016, 3, 7, 8, 5));
  }

  // A sign-in time typed on a keyboard, which sends the Shift key's own press and release around
  // ":" and the capitals, is the time stored, minutes and all: the cell taken by its first digit,
  // or its text selected with Ctrl+A.
  void signInTimeTypedOnAKeyboard_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QTime>("stored");
    const struct {
      const char* typed;
      QTime stored;
    } rows[] = {{"07:45", {7, 45}}, {"7:45 pm", {19, 45}}, {"19:30", {19, 30}}, {"07:45:00 AM", {7, 45}}, {"7:45 PM", {19, 45}}};
    for (const bool all : {false, true})
      for (const auto& r : rows) QTest::addRow("%s%s", all ? "Ctrl+A, " : "", r.typed) << QString::fromLatin1(r.typed) << all << r.stored;
  }
  void signInTimeTypedOnAKeyboard() {
    QFETCH(QString, typed);
    QFETCH(bool, selectAll);
    QFETCH(QTime, stored);
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("signinkeys.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T01', 'I')", {At(2016, 3, 7, 12, 20)});
    auto w = OpenLogOnMonday(school);
    QVERIFY(w);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* grid = w->grid;
    const QPoint at = grid->visualRect(grid->model()->index(0, grid->Model()->ColumnOf(QStringLiteral("LOGDATE")))).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(w->DBNavigator1->BtnClick(qv::widgets::NavBtn::nbEdit));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    if (selectAll) {
      QTest::keyClick(grid, Qt::Key_1);
      QCoreApplication::processEvents();
      QWidget* editor = qvtest::clerk::FocusedCellEditor(grid);
      QVERIFY(editor);
      QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
      qvtest::clerk::KeyboardType(editor, typed);
      QTest::keyClick(editor, Qt::Key_Return);
    } else {
      qvtest::clerk::TypeCell(grid, typed, true);
    }
    QCoreApplication::processEvents();
    if (w->dm->tblTchLogT->IsEditing()) w->dm->tblTchLogT->Post();
    QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
    QCOMPARE(school.main->db->Scalar(QStringLiteral("SELECT LogDate FROM TchLog WHERE TchID = 'T01'")).toDateTime(),
             QDateTime(QDate(2016, 3, 7), stored));
  }

  // The absence window's session list and Generate, which asks first.
  void absenceWindowGenerates() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    school.main->Session.WorkDate = Monday;
    SysMem->Supervisor = true;
    school.main->Session.Supervisor = true;
    auto w = Open<TfrmTchAbs>(*school.main, "frmTchAbs");
    QVERIFY(w);
    QCOMPARE(w->cboSession->count(), 3);
    QCOMPARE(w->cboSession->currentData().toString(), QStringLiteral("ALL"));
    w->cboSession->setCurrentIndex(w->cboSession->findData(QStringLiteral("PTG")));
    QCOMPARE(w->dm->Session(), QStringLiteral("PTG"));
    w->sBtnGen->click();
    QCOMPARE(school.msgs->Texts.value(0), QStringLiteral("Auto-Generate Teacher Absent Processing? (Session: Petang)"));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchAbs"), 2);
    QCOMPARE(w->dm->tblTchAbs->RecordCount(), 2);
  }

  // Generate says what it did: the teachers it marked absent, or that there was nobody to mark.
  void generateSaysWhatItGenerated() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    school.main->Session.WorkDate = Monday;
    SysMem->Supervisor = true;
    school.main->Session.Supervisor = true;
    auto w = Open<TfrmTchAbs>(*school.main, "frmTchAbs");
    QVERIFY(w);
    w->cboSession->setCurrentIndex(w->cboSession->findData(QStringLiteral("PTG")));
    w->sBtnGen->click();
    QCOMPARE(school.msgs->Texts.value(1), QStringLiteral("2 teachers marked absent on 07/03/2016: T03, T04."));
    school.msgs->Texts.clear();
    w->sBtnGen->click();
    QCOMPARE(school.msgs->Texts.value(1),
             QStringLiteral("No teacher was marked absent: every serving teacher of session Petang has a sign-in log "
                            "entry on 07/03/2016 or is listed already."));
  }

  // A stored absence's reason and last day are changed in its row as a clerk does it (Edit, the
  // cell opened, a reason picked, a date typed), and the change rewrites the whole range: T01 away
  // from Friday to Monday, changed to Cuti Sakit up to Tuesday, has Friday, Monday and Tuesday
  // stored so (the weekend is the teachers' holiday). The reason list holds every reason, wherever
  // another window left the shared reason table standing.
  void absenceReasonAndLastDayChanged() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    const char* abs = "INSERT INTO TchAbs (AbDate, TchID, ToDate, AType, Reason, Remark) VALUES (?, 'T01', ?, '0', 'LL', 'REM')";
    Exec(*school.main, abs, {Friday, Monday});
    Exec(*school.main, abs, {Monday, Monday});
    school.main->OpenOrRefresh({school.main->tblTchAbr});
    school.main->tblTchAbr->Last();
    school.main->Session.WorkDate = Friday;
    SysMem->Supervisor = true;
    school.main->Session.Supervisor = true;
    auto w = Open<TfrmTchAbs>(*school.main, "frmTchAbs");
    QVERIFY(w);
    QCOMPARE(w->grid->ComboMapOf(QStringLiteral("REASON")).size(), 2);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* grid = w->grid;
    const int reasonCol = grid->Model()->ColumnOf(QStringLiteral("REASON"));
    const int toCol = grid->Model()->ColumnOf(QStringLiteral("TODATE"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, reasonCol)).center());
    QVERIFY(w->DBNavigator1->BtnClick(qv::widgets::NavBtn::nbEdit));
    for (const int col : {reasonCol, toCol})
      QVERIFY2(grid->model()->flags(grid->model()->index(0, col)) & Qt::ItemIsEditable, qPrintable(QString::number(col)));
    // The reason: the cell opened with a double click, Cuti Sakit picked.
    const QModelIndex reason = grid->model()->index(0, reasonCol);
    grid->setCurrentIndex(reason);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(reason).center());
    auto* list = qobject_cast<QComboBox*>(qvtest::clerk::FocusedCellEditor(grid));
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    list->setCurrentIndex(list->findText(QStringLiteral("Cuti Sakit")));
    grid->CommitEditor();
    // The last day: typed over.
    grid->setCurrentIndex(grid->model()->index(0, toCol));
    qvtest::clerk::TypeCell(grid, QStringLiteral("08/03/2016"));
    QVERIFY(w->DBNavigator1->BtnClick(qv::widgets::NavBtn::nbPost));
    QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
    QStringList rows;
    QSqlQuery q = school.main->db->Execute(
        QStringLiteral("SELECT AbDate, ToDate, Reason, Remark FROM TchAbs WHERE TchID = 'T01' ORDER BY AbDate"));
    while (q.next())
      rows << QStringLiteral("%1 %2 %3 %4")
                  .arg(q.value(0).toDate().toString(QStringLiteral("dd/MM")), q.value(1).toDate().toString(QStringLiteral("dd/MM")),
                       q.value(2).toString(), q.value(3).toString());
    QCOMPARE(rows, QStringList({"04/03 08/03 CS Cuti Sakit", "07/03 08/03 CS Cuti Sakit", "08/03 08/03 CS Cuti Sakit"}));
  }

  // After the day is changed (to a day with rows or to an empty one), "+" puts the cursor in the
  // teacher box of the new row (not in the Remarks where it stood), so the teacher typed next is
  // the row's teacher; a row posted with no teacher is named as such.
  void insertStartsInTheTeacherBox_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QDate>("day");
    QTest::newRow("daily log, a day with rows") << "frmTchLog" << Tuesday;
    QTest::newRow("daily log, an empty day") << "frmTchLog" << Tuesday.addDays(1);
    QTest::newRow("absent, a day with rows") << "frmTchAbs" << Tuesday;
    QTest::newRow("absent, an empty day") << "frmTchAbs" << Tuesday.addDays(1);
  }
  void insertStartsInTheTeacherBox() {
    QFETCH(QString, form);
    QFETCH(QDate, day);
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T01', 'I')", {At(2016, 3, 7, 7, 20)});
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T02', 'I')", {At(2016, 3, 8, 7, 10)});
    Exec(*school.main, "INSERT INTO TchAbs (AbDate, TchID, ToDate, AType, Reason, Remark) VALUES (?, 'T02', ?, '0', 'LL', 'REM')",
         {Monday, Monday});
    Exec(*school.main, "INSERT INTO TchAbs (AbDate, TchID, ToDate, AType, Reason, Remark) VALUES (?, 'T01', ?, '0', 'LL', 'REM')",
         {Tuesday, Tuesday});
    school.main->Session.WorkDate = Monday;
    SysMem->Supervisor = true;
    school.main->Session.Supervisor = true;
    auto w = Open<TfrmDayEdit>(*school.main, form.toLatin1().constData());
    QVERIFY(w);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* grid = w->grid;
    const int remarks = grid->Model()->ColumnOf(QStringLiteral("REMARK"));
    const int teacher = grid->Model()->ColumnOf(QStringLiteral("TCHID"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, remarks)).center());
    QCOMPARE(grid->currentIndex().column(), remarks);
    w->dtpDate->setDate(day);
    QTest::mouseClick(w->DBNavigator1->Button(qv::widgets::NavBtn::nbInsert), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(grid->currentIndex().column(), teacher);
    QVERIFY(grid->hasFocus() || qvtest::clerk::FocusedCellEditor(grid));
    qvtest::clerk::TypeCell(grid, QStringLiteral("T04"), true);
    QVERIFY(w->DBNavigator1->BtnClick(qv::widgets::NavBtn::nbPost));
    QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
    const char* stored = form == u"frmTchLog"
                             ? "SELECT COUNT(*) FROM TchLog WHERE TchID = 'T04' AND LogDate >= ? AND LogDate < ? AND "
                               "(Remark IS NULL OR Remark = '')"
                             : "SELECT COUNT(*) FROM TchAbs WHERE TchID = 'T04' AND AbDate >= ? AND AbDate < ?";
    QCOMPARE(Count(*school.main, stored, {day.startOfDay(), day.addDays(1).startOfDay()}), 1);
    // A new row posted with the teacher box left empty.
    QTest::mouseClick(w->DBNavigator1->Button(qv::widgets::NavBtn::nbInsert), Qt::LeftButton);
    QVERIFY(!w->DBNavigator1->BtnClick(qv::widgets::NavBtn::nbPost));
    QCOMPARE(school.msgs->Texts, QStringList{QStringLiteral("Teacher ID Cannot Be Blank !")});
  }

  // Without a clock driver both clock windows say so and write nothing; with one installed the
  // staff window loads the clock at the address shown.
  void clockWindows() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "DELETE FROM SysConfig");
    Exec(*school.main, "INSERT INTO SysConfig (BCIPAddrT, BCFaceID, BCIPAddrS) VALUES ('10.0.0.9', 0, '10.0.0.20')");
    qv::clock::SetClockDeviceFactory({});
    auto staff = Open<TfrmBioClock>(*school.main, "frmBioClock");
    QVERIFY(staff);
    QCOMPARE(staff->edtBCIPAddr->text(), QStringLiteral("10.0.0.9"));
    staff->btnStart->click();
    auto students = Open<TfrmBioClockS>(*school.main, "frmBioClockS");
    QCOMPARE(students->edtBCIPAddr.value(0)->text(), QStringLiteral("10.0.0.20"));
    students->btnStart->click();
    QCOMPARE(school.msgs->Texts, QStringList({NoClockDriverMessage, NoClockDriverMessage}));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 0);
    qv::clock::SetClockDeviceFactory([] {
      auto c = std::make_unique<qv::clock::ScriptedClock>();
      c->SetLog(QStringLiteral("10.0.0.9"), {{QStringLiteral("101"), 0, At(2016, 3, 7, 7, 31, 5)}});
      return std::unique_ptr<qv::clock::IClockDevice>(std::move(c));
    });
    staff->btnStart->click();
    qv::clock::SetClockDeviceFactory({});
    QCOMPARE(school.msgs->Texts.last(), QStringLiteral("Load data completed!!!\n1 of the clock's 1 records stored "
                                                       "(records stored before are not stored again)."));
    QCOMPARE(LogRows(*school.main, "T01"), QStringList({"07/03 07:31:05 L Lewat"}));
    QCOMPARE(staff->lblTchID->text(), QStringLiteral("Loading Teacher ID: T01"));
  }
};

QV_REGISTER_TEST(TestStaffWindows)
#include "tst_DayEditFrm.moc"
