// The rights, test and class checks and GetUserRights against a real school database.
#include <QTest>
#include <optional>
#include <memory>

#include "framework/DBStructureEngine.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kvSchema.h"
#include "framework/kvStdFuc.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

// All tests share one database, filled once in initTestCase. The functions under test find the
// login through the global SysMem and the connection through the provider, so both are set up
// here, and init puts login, switch and messages back before each test. The hook collects the
// texts that would otherwise be shown.
class tst_StdFuc : public QObject {
  Q_OBJECT
  std::optional<qvtest::MessageRecorder> hook_;
  std::unique_ptr<TSysMem> sysMem_;
  std::unique_ptr<qvtest::FbTestDb> db_;
  std::unique_ptr<DbConnection> c_;
  QStringList shown_;

  // Sets the login that the checks read from SysMem. By default it is an ordinary user, so a test
  // has to ask for a privilege by name.
  void user(const QString& code, bool supervisor = false, bool service = false) {
    SysMem->UserCode = code;
    SysMem->Supervisor = supervisor;
    SysMem->ServiceUser = service;
  }
  // Switches the class and subject checks on (1) or off (0). There is no WHERE, as SysConfig holds
  // the single row inserted in initTestCase.
  void secuChk(int v) { c_->ExecuteNonQuery(QStringLiteral("UPDATE SysConfig SET SecuChk = ?"), {v}); }

 private Q_SLOTS:
  void initTestCase() {
    sysMem_ = std::make_unique<TSysMem>(nullptr, [](const QString&) { return QDir::tempPath(); });
    SysMem = sysMem_.get();
    db_ = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("stdfuc.fdb"));
    QVERIFY2(db_, qPrintable(qvtest::FbTestDb::SkipReason()));
    c_ = db_->Connect();
    // The tables are created from the application's own schema definitions, so the queries under
    // test meet the columns they expect.
    for (const char* t : {"UserRights", "SysConfig", "Teacher", "Class", "ClassD", "TestFile", "StdSubj"})
      CreateTableFromStructure(*MakeTableDef(*FindSchemaTable(QString::fromLatin1(t))), *c_);
    auto& c = *c_;
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (1)"));
    // Class 5A gives each post to another teacher: T1 form, T2 health, T3 reading, and below T4
    // for BM and T5 for MT. The canEditClass rows rely on this.
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, FormTch, HealTch, NlamTch) VALUES ('5A', 'T1', 'T2', 'T3')"));
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('5A', 'BM', 'T4')"));
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('5A', 'MT', 'T5')"));
    // Standard 5 has test 1 open and test 2 closed. Test 3 is left out on purpose, for the case of
    // a test that was not set up.
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, Closed) VALUES ('5', 1, 0)"));
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, Closed) VALUES ('5', 2, 1)"));
    // BM takes part in test 1 but not in test 2, which isTestNotValid uses.
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, TestNo1, TestNo2) VALUES ('5', 'BM', 1, 0)"));
    // Quit dates are taken relative to the current day, so the today and tomorrow cases hold
    // whenever the tests run.
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO Teacher (Code, QDate) VALUES (?, ?)"), {"TODAY", QDate::currentDate()});
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO Teacher (Code, QDate) VALUES (?, ?)"),
                      {"TOMORROW", QDate::currentDate().addDays(1)});
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO Teacher (Code, QDate) VALUES (?, NULL)"), {"T1"});
    // The form name is stored in capitals while the tests ask for frmStu, so the lookup has to
    // bridge the difference in case.
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('U1', 'FRMSTU', 5)"));
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('U2', 'FRMSTU', NULL)"));
    // The lambda reads c_ at each call, so it must be removed before this object goes away.
    SetMainConnectionProvider([this] { return c_.get(); });
    hook_.emplace([this](TMsgKind, const QString& text, QMessageBox::StandardButtons) {
      shown_ << text;
      return QMessageBox::Ok;
    });
  }
  // The order matters: the provider goes before the connection it hands out, the connection before
  // its database, and the global pointer before the object it points to.
  void cleanupTestCase() {
    hook_.reset();
    SetMainConnectionProvider({});
    c_.reset();
    db_.reset();
    SysMem = nullptr;
    sysMem_.reset();
  }
  void init() {
    shown_.clear();
    secuChk(1);
    user(QStringLiteral("U1"));
  }

  void getUserRights_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("rights");
    QTest::newRow("row") << "U1" << false << "frmStu" << 5;
    QTest::newRow("no row for the form") << "U1" << false << "frmTch" << 0;
    QTest::newRow("null mask") << "U2" << false << "frmStu" << 0;
    // U9 has no row in UserRights, so the full mask comes from the supervisor flag alone.
    QTest::newRow("supervisor") << "U9" << true << "frmStu" << AllRights;
    // The whole string is compared as a user code. No such code exists, so the result is 0 and not
    // the rights of U1.
    QTest::newRow("quote in the code") << "U1' OR '1'='1" << false << "frmStu" << 0;
  }
  void getUserRights() {
    QFETCH(QString, code);
    QFETCH(bool, supervisor);
    QFETCH(QString, form);
    QFETCH(int, rights);
    user(code, supervisor);
    QCOMPARE(GetUserRights(c_.get(), form), rights);
  }

  // Rights fail closed: no connection, a closed one, or a table that cannot be read.
  void getUserRightsFailsClosed() {
    QCOMPARE(GetUserRights(nullptr, QStringLiteral("frmStu")), 0);
    auto other = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("empty.fdb"));
    QVERIFY(other);
    auto conn = other->Connect();
    QCOMPARE(GetUserRights(conn.get(), QStringLiteral("frmStu")), 0);  // no UserRights table
    // The same connection is tried again after closing, which must give 0 and not an exception.
    conn->Disconnect();
    QCOMPARE(GetUserRights(conn.get(), QStringLiteral("frmStu")), 0);
    user(QStringLiteral("SUP"), true);
    // A supervisor gets all rights even without a connection, because the flag is decided before
    // the database is needed.
    QCOMPARE(GetUserRights(nullptr, QStringLiteral("frmStu")), AllRights);
  }

  void checkTeacherNotQuit_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("service");
    QTest::addColumn<bool>("ok");
    // The quit date itself already counts as gone: today is refused, tomorrow still passes.
    QTest::newRow("quit today") << "TODAY" << false << false;
    QTest::newRow("quits tomorrow") << "TOMORROW" << false << true;
    QTest::newRow("no quit date") << "T1" << false << true;
    // A login without a Teacher row has no quit date to check and is let through.
    QTest::newRow("not a teacher") << "ADMIN" << false << true;
    // Uses the code that was refused above, so passing can come from the service flag alone.
    QTest::newRow("service user") << "TODAY" << true << true;
  }
  void checkTeacherNotQuit() {
    QFETCH(QString, code);
    QFETCH(bool, service);
    QFETCH(bool, ok);
    user(code, false, service);
    QCOMPARE(CheckTeacherNotQuit(), ok);
    // The text can name TODAY directly because that is the one data row expected to fail.
    if (!ok) QCOMPARE(shown_, QStringList{QStringLiteral("Teacher TODAY Already Quit !  Application Terminated.")});
    else QVERIFY(shown_.isEmpty());
  }

  void canEditClass_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("secu");
    QTest::addColumn<bool>("ok");
    QTest::newRow("form teacher, own records") << "T1" << "5A" << "" << 1 << true;
    // The form teacher may edit any subject of the class, even BM, which T4 teaches.
    QTest::newRow("form teacher, another's subject") << "T1" << "5A" << "BM" << 1 << true;
    QTest::newRow("health teacher") << "T2" << "5A" << "HEALTH" << 1 << true;
    // The health post covers the HEALTH kind alone. An empty kind means the class's own records,
    // which need the form teacher.
    QTest::newRow("health teacher, class records") << "T2" << "5A" << "" << 1 << false;
    QTest::newRow("reading teacher") << "T3" << "5A" << "NILAM" << 1 << true;
    QTest::newRow("subject teacher, own subject") << "T4" << "5A" << "BM" << 1 << true;
    QTest::newRow("subject teacher, other subject") << "T4" << "5A" << "MT" << 1 << false;
    QTest::newRow("unknown class") << "T1" << "9Z" << "" << 1 << false;
    QTest::newRow("case matters") << "t1" << "5A" << "" << 1 << false;
    // T9 holds no post in 5A, so the yes comes from the switch being off.
    QTest::newRow("switch off") << "T9" << "5A" << "" << 0 << true;
  }
  void canEditClass() {
    QFETCH(QString, code);
    QFETCH(QString, cls);
    QFETCH(QString, kind);
    QFETCH(int, secu);
    QFETCH(bool, ok);
    secuChk(secu);
    user(code);
    QCOMPARE(CanEditClass(cls, kind), ok);
    // A refusal shows exactly one message, and a granted edit shows none.
    QCOMPARE(shown_, ok ? QStringList{} : QStringList{QStringLiteral("You have no right to add/edit/delete.")});
  }

  void privilegedUsersEditEveryClass() {
    user(QStringLiteral("SUP"), true);
    // Class 9Z does not exist, so the privilege is granted without looking for a post in the
    // class.
    QVERIFY(CanEditClass(QStringLiteral("9Z"), {}));
    user(QStringLiteral(":svc"), false, true);
    QVERIFY(CanEditClass(QStringLiteral("9Z"), {}));
    QVERIFY(shown_.isEmpty());
  }

  // A data module's check works for the session it is given, not for the settings object's
  // login, shows nothing and refuses with the rights error the window's guard shows.
  void classRightsOfASession_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("secu");
    QTest::addColumn<bool>("ok");
    QTest::newRow("form teacher") << "T1" << false << "" << 1 << true;
    QTest::newRow("subject teacher, own subject") << "T4" << false << "BM" << 1 << true;
    QTest::newRow("subject teacher, class records") << "T4" << false << "" << 1 << false;
    QTest::newRow("no login") << "" << false << "" << 1 << false;
    QTest::newRow("supervisor") << "SUP" << true << "" << 1 << true;
    QTest::newRow("switch off") << "T9" << false << "" << 0 << true;
  }
  void classRightsOfASession() {
    QFETCH(QString, code);
    QFETCH(bool, supervisor);
    QFETCH(QString, kind);
    QFETCH(int, secu);
    QFETCH(bool, ok);
    secuChk(secu);
    // The global login is given the opposite outcome: SUP as supervisor where a refusal is
    // expected, an unrelated T9 where a yes is. A check that read SysMem instead of the session
    // would fail in the rows where the switch is on.
    user(ok ? QStringLiteral("T9") : QStringLiteral("SUP"), !ok);  // the settings object says the opposite
    TSessionInfo session;
    session.UserCode = code;
    session.Supervisor = supervisor;
    // MayEditClass answers with a bool and RequireClassRights turns a no into an exception, so
    // both are run on the same input.
    QCOMPARE(MayEditClass(*c_, session, QStringLiteral("5A"), kind), ok);
    if (ok) {
      RequireClassRights(*c_, session, QStringLiteral("5A"), kind);
    } else {
      try {
        RequireClassRights(*c_, session, QStringLiteral("5A"), kind);
        QFAIL("refused rights did not throw");
      } catch (const ERightsError& e) {
        QCOMPARE(e.Message(), QStringLiteral("You have no right to add/edit/delete."));
      }
    }
    QVERIFY(shown_.isEmpty());
  }

  // The closed test applies to everyone, the supervisor too; a test the standard lacks is closed,
  // and the message says where tests are set up (a new school has none).
  void isTestClosed() {
    user(QStringLiteral("SUP"), true);
    QVERIFY(!IsTestClosed(QStringLiteral("5"), 1));
    QVERIFY(IsTestClosed(QStringLiteral("5"), 2));
    QVERIFY(IsTestClosed(QStringLiteral("5"), 3));
    QCOMPARE(shown_, (QStringList{QStringLiteral("Test# already closed !"),
                                  QStringLiteral("Test# 3 is not set up for Standard 5 ! Add it on the Test page of "
                                                 "Setup > Standard Maintenance.")}));
    // Standard 6 has no tests at all. RequireTestOpen reports this by throwing, where IsTestClosed
    // shows a message and returns true.
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, RequireTestOpen(*c_, QStringLiteral("6"), 1));
  }

  void isTestNotValid() {
    QVERIFY(!IsTestNotValid(QStringLiteral("5"), QStringLiteral("BM"), 1));
    // Three ways to be invalid: the subject's flag for the test is 0, the standard lacks the
    // subject, or the number has no flag, as with 7. Each shows one message.
    QVERIFY(IsTestNotValid(QStringLiteral("5"), QStringLiteral("BM"), 2));
    QVERIFY(IsTestNotValid(QStringLiteral("5"), QStringLiteral("XX"), 1));
    QVERIFY(IsTestNotValid(QStringLiteral("5"), QStringLiteral("BM"), 7));
    QCOMPARE(shown_.size(), 3);
    QCOMPARE(shown_[0], QStringLiteral("Test# not valid !"));
    shown_.clear();
    secuChk(0);
    // Unlike the closed test, this check is skipped when the switch is off, and also for a
    // supervisor, as the call further down shows.
    QVERIFY(!IsTestNotValid(QStringLiteral("5"), QStringLiteral("XX"), 1));
    secuChk(1);
    user(QStringLiteral("SUP"), true);
    QVERIFY(!IsTestNotValid(QStringLiteral("5"), QStringLiteral("XX"), 1));
    QVERIFY(shown_.isEmpty());
  }

  // Without a database the checks never answer yes silently.
  void noConnectionIsAnError() {
    SetMainConnectionProvider([] { return nullptr; });
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, CanEditClass(QStringLiteral("5A"), {}));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, IsTestClosed(QStringLiteral("5"), 1));
    // This connection was not opened. The check must throw, since a plain false would look like a
    // real refusal.
    DbConnection closed;
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, MayEditClass(closed, TSessionInfo{}, QStringLiteral("5A"), {}));
    // Puts the working provider back, because init does not restore it.
    SetMainConnectionProvider([this] { return c_.get(); });
  }
};

QV_REGISTER_TEST(tst_StdFuc)
#include "tst_StdFuc.moc"
