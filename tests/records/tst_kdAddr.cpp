// The address update window: it opens from Tools > Update Parent Data with the service buttons
// for the service user only; a run asks first, shows its progress, reports completion and closes
// the window; No changes nothing; a student the database refuses is reported and the run goes on;
// a failed run shows its error and leaves the window open.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "records/RecordsForms.h"
#include "records/kdAddr.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

namespace {
// Clicks the real window's buttons against a Firebird test database, then compares the recorded
// message texts and the stored rows with what each run should leave. One school, created once
// before the first test, serves nearly all the tests; its two tables and its session flags are
// reset before each of them. The menu test builds a second school and a main window of its own,
// because it needs a menu and a signed-in user.
const QString kStartQuestion =
    QStringLiteral("This operation will update Address for Parent Master records. \nDo you wish to continue ?");

// Leaves exactly one parent, P1, with no address, and one student, S1, whose FIcNo names P1. A
// completed Start run therefore has one visible effect: P1 takes over S1's first address line.
void Seed(DbConnection& db) {
  db.ExecuteNonQuery(QStringLiteral("DELETE FROM Student"));
  db.ExecuteNonQuery(QStringLiteral("DELETE FROM Parent"));
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Parent (IcNo, Name) VALUES ('P1', 'Father')"));
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, HAddr1, HAddr2, HAddr3, FIcNo) "
                                    "VALUES ('S1', 'Son', '1A', 1, 0, 'NO 12 JALAN MAWAR', 'TAMAN MELATI', '53100 KUALA LUMPUR', 'P1')"));
}

// A null address comes back as the text <null>, because toString() would turn a null into an empty
// string and hide the difference between untouched and blanked.
QString ParentAddr(DbConnection& db) {
  return db.Scalar(QStringLiteral("SELECT COALESCE(Addr1, '<null>') FROM Parent WHERE IcNo = 'P1'")).toString();
}
}  // namespace

class tst_kdAddr : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};
  // Valid only once initTestCase has created the school, since main is dereferenced unchecked.
  DbConnection& db() { return *school_.main->db; }
  qvtest::MessageRecorder& msgs() { return *school_.msgs; }

  // Makes the window through the registered factory, as the menu does, but without a parent, so
  // the caller's unique_ptr is its only owner. Returns null if the factory made another class.
  std::unique_ptr<TfrmUpdAddr> open() {
    std::unique_ptr<TfrmUpdAddr> w(
        qobject_cast<TfrmUpdAddr*>(FindFormClass(QStringLiteral("frmUpdAddr"), *school_.main)(nullptr)));
    if (w) {
      // A successful run closes the window. With delete-on-close set, Qt would free it as well as
      // the unique_ptr, and the isVisible() checks after the click would read a dead object.
      w->setAttribute(Qt::WA_DeleteOnClose, false);
      w->show();
    }
    return w;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("addrwin.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    RegisterRecordsForms();
    school_.main->Session.DataPath = school_.folder.filePath(QStringLiteral("Data"));
  }
  // Runs before every test and data row. The session is a service user's because the tests click
  // Student Addr and Verify Data, which other users are not shown.
  void init() {
    Seed(db());
    msgs().Texts.clear();
    msgs().errors.clear();
    msgs().others.clear();
    msgs().Answer = {};
    school_.main->Session.Supervisor = false;
    school_.main->Session.ServiceUser = true;
  }

  // The menu item opens the window; the two service runs are offered to the service user only.
  void opensFromItsMenuItem_data() {
    QTest::addColumn<bool>("service");
    QTest::newRow("supervisor") << false;
    QTest::newRow("service user") << true;
  }
  void opensFromItsMenuItem() {
    QFETCH(bool, service);
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("addrmenu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // The rest of this test works on the second school's SysMem. Being declared before the main
    // window, the guard puts the shared school's back only after that window is destroyed.
    const auto restore = qScopeGuard([this] { SysMem = school_.sysMem.get(); });
    TfrmMain main;
    school.db->Configure(main.db());
    main.db().Connect();
    SysMem->UserCode = QStringLiteral("MANAGER");
    // Exactly one of the two flags is set per row, so the first row proves that supervisor rights
    // alone do not bring the service buttons.
    SysMem->Supervisor = !service;
    SysMem->ServiceUser = service;
    main.MainModule()->Session = SysMem->Session();
    main.SecurityDlg()->ApplyMenuRights(false);
    QVERIFY(main.MenuItemAvailable(main.MenuItem(QStringLiteral("frmUpdAddr"))));
    QString title;
    QStringList shown;
    bool modal = false;
    // Must be set up before RunMenuItem, which returns only after the modal window has closed; the
    // callback notes what it needs and closes it.
    qvtest::OnNextModal([&](QWidget* w) {
      title = w->windowTitle();
      modal = qobject_cast<TfrmUpdAddr*>(w) != nullptr;
      for (auto* b : w->findChildren<QPushButton*>())
        if (!b->isHidden()) shown << b->text();
      w->close();
    });
    main.RunMenuItem(QStringLiteral("frmUpdAddr"));
    QVERIFY(modal);
    QCOMPARE(title, QStringLiteral("Update Parent Address Process"));
    // findChildren gives no caption order; sorting puts the captions starting with & before those
    // starting with a letter.
    shown.sort();
    QCOMPARE(shown, service ? QStringList({"&Close", "&Start", "Student Addr", "Verify Data"})
                            : QStringList({"&Close", "&Start"}));
    main.db().Disconnect();
  }

  // Yes runs with its progress window, reports completion and closes the window.
  void startRunsAndCloses() {
    qvtest::ProgressWatch progress;
    auto w = open();
    QVERIFY(w);
    QTest::mouseClick(w->btnStart, Qt::LeftButton);
    QCOMPARE(msgs().Texts, QStringList({kStartQuestion, "Update Process Completed."}));
    QCOMPARE(progress.shown, QStringList{"Update Parent Address"});
    QCOMPARE(ParentAddr(db()), QStringLiteral("NO 12 JALAN MAWAR"));
    QVERIFY(!w->isVisible());
  }

  // No changes nothing and keeps the window.
  void noChangesNothing() {
    // The guard restores Yes even when a failed check leaves the test early.
    msgs().SetAnswer(QMessageBox::No);
    const auto yes = qScopeGuard([this] { msgs().SetAnswer(QMessageBox::Yes); });
    auto w = open();
    QTest::mouseClick(w->btnStuAddr, Qt::LeftButton);
    QTest::mouseClick(w->btnStart, Qt::LeftButton);
    // One question per click and nothing more: a completion message would make it three or four.
    QCOMPARE(msgs().Texts.size(), 2);
    QCOMPARE(ParentAddr(db()), QStringLiteral("<null>"));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT HAddr2 FROM Student WHERE Code = 'S1'")).toString(), QStringLiteral("TAMAN MELATI"));
    QVERIFY(w->isVisible());
  }

  // Student Addr: each refused student is shown, the others are converted, then completion.
  void studentAddressReportsRefusals() {
    // S2's lines are 35 characters each, 105 together before any separator, too long for the run
    // that joins the lines.
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, HAddr1, HAddr2, HAddr3) "
                                        "VALUES ('S2', 'Long', '1A', 2, 0, ?, ?, ?)"),
                         {QStringLiteral("X ") + QString(33, u'Y'), QString(35, u'Z'), QString(35, u'W')});
    auto w = open();
    QTest::mouseClick(w->btnStuAddr, Qt::LeftButton);
    QCOMPARE(msgs().Texts, QStringList({"This operation will update Student Address records. \n Do you wish to continue ?",
                                        "Error in Address for Student code 'S2'", "Update Address Completed."}));
    // The first two lines are joined, each followed by a blank, hence the one before the bar;
    // '53100 KUALA LUMPUR' is split into postcode and district.
    QCOMPARE(db().Scalar(QStringLiteral("SELECT HAddr1 || '|' || PosCod || '|' || District FROM Student WHERE Code = 'S1'")).toString(),
             QStringLiteral("NO 12 JALAN MAWAR TAMAN MELATI |53100|KUALA LUMPUR"));
    QVERIFY(!w->isVisible());
  }

  // Verify Data asks with its own text and reports its own completion.
  void verifyAsksAndReports() {
    db().ExecuteNonQuery(QStringLiteral("UPDATE Parent SET HTel = '03-1234 567'"));
    auto w = open();
    QTest::mouseClick(w->btnVerify, Qt::LeftButton);
    QCOMPARE(msgs().Texts, QStringList({"This operation will verify I/C#; Tel# for Parent Master records. \n(Remove\" \" & \"-\") "
                                        "Do you wish to continue ?",
                                        "Verify Process Completed."}));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT HTel FROM Parent")).toString(), QStringLiteral("031234567"));
  }

  // A failed run shows the run's error; the window stays for another try.
  void failureShowsErrorAndStays() {
    // Makes every update of Parent fail. The exception must exist before the trigger that names
    // it, and the guard drops them in reverse order; left behind, the trigger would break later
    // updates of Parent.
    db().ExecuteNonQuery(QStringLiteral("CREATE EXCEPTION eAddrRefused 'refused by the test'"));
    db().ExecuteNonQuery(QStringLiteral("CREATE TRIGGER AddrRefuse FOR Parent BEFORE UPDATE AS BEGIN EXCEPTION eAddrRefused; END"));
    const auto drop = qScopeGuard([this] {
      db().ExecuteNonQuery(QStringLiteral("DROP TRIGGER AddrRefuse"));
      db().ExecuteNonQuery(QStringLiteral("DROP EXCEPTION eAddrRefused"));
    });
    auto w = open();
    QTest::mouseClick(w->btnStart, Qt::LeftButton);
    QCOMPARE(msgs().errors, QStringList{"Update Process Error ! Please check your data."});
    QCOMPARE(ParentAddr(db()), QStringLiteral("<null>"));
    QVERIFY(w->isVisible());
    // The failed run must end its own transaction, or the guard's drops and the next test's
    // seeding would run inside it.
    QVERIFY(!db().InTransaction());
  }

  void cleanupTestCase() { recordstest::CloseSchool(school_); }
};

QV_REGISTER_TEST(tst_kdAddr)
#include "tst_kdAddr.moc"
