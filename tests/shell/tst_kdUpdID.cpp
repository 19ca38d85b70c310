// The ID change windows: their texts and upper-case code boxes, the checks of Start (empty
// boxes, unknown and taken codes, the question answered No) with the box that gets the focus, a
// change through the window (progress window, success box, boxes emptied), a failed change (the
// error box, then the database's error, the typed codes kept), and both windows opened from
// their menu items by the service user only.
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ShellTestUtil.h"
#include "framework/FormFuc.h"
#include "framework/kvMainDm.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "shell/kdUpdStuID.h"
#include "shell/kdUpdTchID.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/shell/tst_kdUpdIDSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using updidtest::Count;
using updidtest::SeedRow;

// Works the two ID change windows by typing and clicking, and checks the messages, the boxes and
// the database rows afterwards. Most cases call make() first, which builds a fresh school with a
// few seeded codes, and cleanup drops it again, so no case sees another's changes. They construct
// the windows directly on that school's main module. openFromMenu instead builds its own school
// and a main window, and reaches the ID windows through the menu under the names registered in
// initTestCase.
class tst_kdUpdID : public QObject {
  Q_OBJECT
  std::optional<qvtest::School> school_;
  // The school exists only after make() has run, so this and db() must not be used before it.
  TdmMain& main() { return *school_->main; }
  DbConnection& db() { return *school_->main->db; }

  // Returns false when the database cannot be created. Otherwise A001 is a student with one
  // absence row, which shows whether related tables follow a change, B001 serves as a code already
  // taken, and T001 is a teacher.
  bool make() {
    school_.emplace(qvtest::School::RecordMessages);
    if (!school_->Create(QStringLiteral("updid.fdb"))) return false;
    main().Session.UserCode = QStringLiteral("SERVICE");
    main().Session.ServiceUser = true;
    SeedRow(db(), "Student", "Code", "A001");
    SeedRow(db(), "Student", "Code", "B001");
    SeedRow(db(), "AbsentD", "StuID", "A001");
    SeedRow(db(), "Teacher", "Code", "T001");
    return true;
  }
  QStringList& texts() { return school_->msgs->Texts; }
  // Sends real key events, so the box treats the text as typed input. It is cleared first because
  // key clicks add to what is already there.
  static void type(QLineEdit* e, const QString& text) {
    e->clear();
    QTest::keyClicks(e, text);
  }

 private Q_SLOTS:
  void initTestCase() {
    RegisterFormClass<TfrmUpdStuID>(QStringLiteral("frmUpdStuID"));
    RegisterFormClass<TfrmUpdTchID>(QStringLiteral("frmUpdTchID"));
  }
  void cleanupTestCase() {
    UnregisterFormClass(QStringLiteral("frmUpdStuID"));
    UnregisterFormClass(QStringLiteral("frmUpdTchID"));
  }
  void init() { shelltest::ResetSettings(); }
  // Qt Test runs this after a failed case too, so the next make() starts from nothing.
  void cleanup() { school_.reset(); }

  void windowTexts_data() {
    QTest::addColumn<bool>("student");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("note");
    QTest::newRow("student") << true << "Change Student ID Process"
                             << "\n  This process will change Student ID for all related transactions.\n\n"
                                "  This may take some time if the database file is big......";
    QTest::newRow("teacher") << false << "Change Teacher ID Process"
                             << "\n  This process will change Teacher ID for all related transactions.\n\n"
                                "  This may take some time if the database file is big......";
  }
  void windowTexts() {
    QFETCH(bool, student);
    QFETCH(QString, title);
    QFETCH(QString, note);
    QVERIFY2(make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    std::unique_ptr<TfrmUpdID> w;
    if (student)
      w = std::make_unique<TfrmUpdStuID>(main());
    else
      w = std::make_unique<TfrmUpdTchID>(main());
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->objectName(), student ? QStringLiteral("frmUpdStuID") : QStringLiteral("frmUpdTchID"));
    QCOMPARE(w->memNote->toPlainText(), note);
    QVERIFY(w->memNote->isReadOnly());
    QCOMPARE(w->btnStart->text(), QStringLiteral("&Start"));
    QCOMPARE(w->btnClose->text(), QStringLiteral("&Close"));
    // Typed in lower case to show that the box itself turns the code into capitals.
    type(w->edtFrom, "a001x");
    QCOMPARE(w->edtFrom->text(), QStringLiteral("A001X"));
    // Eleven characters are typed and the box keeps the first ten: b0123456789 becomes B012345678,
    // without the final 9.
    type(w->edtTo, "b0123456789");
    QCOMPARE(w->edtTo->text(), QStringLiteral("B012345678"));
  }

  void startChecks_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    const QString ask =
        "This operation will change Student ID for all transaction records. \nDo you wish to continue ?";
    // An empty box gives no message, only the focus. The first four rows answer Yes and their
    // lists lack the question, which shows that these checks come before it.
    QTest::newRow("no old code") << "" << "A002" << "Yes" << QStringList{} << "edtFrom";
    QTest::newRow("no new code") << "A001" << "" << "Yes" << QStringList{} << "edtTo";
    QTest::newRow("unknown old code") << "Z001" << "A002" << "Yes" << QStringList{"Record not exist"} << "edtFrom";
    QTest::newRow("new code taken") << "A001" << "B001" << "Yes" << QStringList{"Record already exist"} << "edtTo";
    // Both codes are fine here, so the question is reached and No ends the run. The empty focus
    // means that the focus is not checked.
    QTest::newRow("answered No") << "A001" << "A002" << "No" << QStringList{ask} << "";
  }
  // Nothing is changed and the codes stay in their boxes.
  void startChecks() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QVERIFY2(make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    // The recorder gives this answer to the question, so no real message box waits for a user.
    school_->msgs->SetAnswer(answer == u"Yes" ? QMessageBox::Yes : QMessageBox::No);
    TfrmUpdStuID w(main());
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    w.edtFrom->setText(from);
    w.edtTo->setText(to);
    // The focus is put on the button first, so finding it in an edit box afterwards proves that
    // the failed check moved it there.
    w.btnStart->setFocus();
    w.btnStart->click();
    QCOMPARE(texts(), messages);
    if (!focus.isEmpty()) QCOMPARE(w.focusWidget()->objectName(), focus);
    QCOMPARE(w.edtFrom->text(), from);
    QCOMPARE(w.edtTo->text(), to);
    // The absence row is still under A001, so the stopped start has not touched the related table.
    QCOMPARE(Count(db(), {"AbsentD", "StuID"}, "A001"), 1);
  }

  // A change through the window: the progress window, the success box, the boxes emptied for the
  // next change, which then sees the new code.
  void changeThroughWindow() {
    QVERIFY2(make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    TfrmUpdStuID w(main());
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    // Has to exist before the click, since the progress window comes and goes while click() is
    // running.
    qvtest::ProgressWatch progress;
    type(w.edtFrom, "a001");
    type(w.edtTo, "a002");
    // No answer is set in this case; the recorder's default lets the change go ahead.
    w.btnStart->click();
    QCOMPARE(texts(), (QStringList{"This operation will change Student ID for all transaction records. \nDo you "
                                   "wish to continue ?",
                                   "Update Process Completed."}));
    QCOMPARE(progress.shown, QStringList{"Change Student ID"});
    // Checked in the absence table rather than in Student, to show that the related row moved
    // along with the student.
    QCOMPARE(Count(db(), {"AbsentD", "StuID"}, "A002"), 1);
    QVERIFY(w.edtFrom->text().isEmpty() && w.edtTo->text().isEmpty());
    QCOMPARE(w.focusWidget(), w.edtFrom);
    // After clearing, index 0 is the second run's question and index 1 its result, which is what
    // the check below reads.
    texts().clear();
    // A002 exists only because of the first change. A window still working from the old codes
    // would stop here with an unknown code.
    type(w.edtFrom, "A002");
    type(w.edtTo, "A003");
    w.btnStart->click();
    QCOMPARE(texts().value(1), QStringLiteral("Update Process Completed."));
    QCOMPARE(Count(db(), {"Student", "Code"}, "A003"), 1);
  }

  // A failing statement: the error box, then the database's own error; the codes stay typed and
  // nothing is changed.
  void failedChangeKeepsCodes() {
    QVERIFY2(make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedRow(db(), "Users", "Code", "T001");  // his login
    // No teacher has the code T003, so the start checks pass and the question is asked. Moving the
    // login T001 to T003 then meets this row, and the change fails midway.
    SeedRow(db(), "Users", "Code", "T003");  // a login of someone else, not a teacher
    TfrmUpdTchID w(main());
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    type(w.edtFrom, "T001");
    type(w.edtTo, "T003");
    w.btnStart->click();
    // The question, the process error and the database's error, in that order. The last two are
    // also counted in errors, which therefore holds two.
    QVERIFY2(texts().size() == 3, qPrintable(texts().join(" / ")));
    QCOMPARE(texts().at(0), QStringLiteral("This operation will change Teacher ID for all transaction records. \nDo "
                                           "you wish to continue ?"));
    QCOMPARE(school_->msgs->errors.value(0), QStringLiteral("Update Process Error ! Please check your data."));
    QCOMPARE(school_->msgs->errors.size(), 2);  // and the database's error
    QCOMPARE(w.edtFrom->text(), QStringLiteral("T001"));
    QCOMPARE(w.edtTo->text(), QStringLiteral("T003"));
    // The teacher still has the old code, so nothing of the failed change was kept. The next check
    // shows that its transaction was ended as well.
    QCOMPARE(Count(db(), {"Teacher", "Code"}, "T001"), 1);
    QVERIFY(!db().InTransaction());
  }

  void openFromMenu_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("student") << "frmUpdStuID";
    QTest::newRow("teacher") << "frmUpdTchID";
  }
  // The service user opens each window modally from its item; a supervisor does not see them.
  void openFromMenu() {
    QFETCH(QString, item);
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create("menu.fdb"), qPrintable(qvtest::FbTestDb::SkipReason()));
    TfrmMain m;
    // The main window has a connection of its own, which is pointed at the test database before it
    // connects.
    school.db->Configure(m.db());
    m.db().Connect();
    SysMem->CompanyName = QStringLiteral("SK Taman");
    SysMem->UserCode = QStringLiteral("MANAGER");
    SysMem->Supervisor = true;
    // The session is taken from SysMem after its fields are set and before the menu rights are
    // applied. The same order is repeated below for the service user.
    m.MainModule()->Session = SysMem->Session();
    m.SecurityDlg()->ApplyMenuRights(false);
    QVERIFY(!m.MenuItem(item)->isVisible());

    // Supervisor is switched off, so the item can be visible only because of the service user
    // flag.
    SysMem->Supervisor = false;
    SysMem->ServiceUser = true;
    m.MainModule()->Session = SysMem->Session();
    m.SecurityDlg()->ApplyMenuRights(false);
    QVERIFY(m.MenuItem(item)->isVisible() && m.MenuItem(item)->isEnabled());
    QString opened;
    QString title;
    // Whatever modal window comes up is closed, so the run cannot hang on a wrong one. In that
    // case opened stays empty and the comparison with the item fails.
    qvtest::OnNextModal([&](QWidget* w) {
      if (qobject_cast<TfrmUpdStuID*>(w) || qobject_cast<TfrmUpdTchID*>(w)) opened = w->objectName();
      title = w->windowTitle();
      w->close();
    });
    m.RunMenuItem(item);
    QCOMPARE(opened, item);
    QVERIFY(title.startsWith("Change "));
    QVERIFY(school.msgs->Texts.isEmpty());
    // Forms are closed while the connection is still up, and only then is it disconnected.
    CloseAllForms(false);
    m.db().Disconnect();
  }
};

QV_REGISTER_TEST(tst_kdUpdID)
#include "tst_kdUpdID.moc"
