// The login: hashed and legacy passwords, the three-strike rule, the service login (a Users row
// marked as service, nothing outside the database), the new password required after a login with
// the initial one, and the per-user lock file against a second program (a child process holding
// or asking for it).
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <optional>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "ShellFixtures.h"
#include "ShellTestUtil.h"
#include "framework/Credentials.h"
#include "framework/PasswordHash.h"
#include "framework/RbFuncReg.h"
#include "framework/RbRepIO.h"
#include "framework/RbStore.h"
#include "platform/settings/SettingsStore.h"
#include "shell/kdUserDm.h"
#include "framework/kvCalendar.h"
#include "framework/kvOpenDb.h"
#include "framework/SysFuc.h"
#include "framework/DBStructureUi.h"
#include "shell/CompDlg.h"
#include "shell/SecurDlg.h"
#include "shell/UserLock.h"
#include "shell/kdMain.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// The test program doubles as "another program" for the lock file: with QV_SHELL_LOCK_CHILD set
// it does only that, before the tests start. "hold:<file>" takes the lock, says "locked" and
// keeps it until its input closes (or it is killed); "try:<file>" answers 0 when it got the lock.
int lockChild() {
  const QByteArray mode = qgetenv("QV_SHELL_LOCK_CHILD");
  if (mode.isEmpty()) return 0;
  const QString file = QString::fromLocal8Bit(mode.mid(mode.indexOf(':') + 1));
  TUserLockFile lock;
  const bool ok = lock.Acquire(file);
  if (mode.startsWith("try:")) std::_Exit(ok ? 0 : 1);
  if (!ok) std::_Exit(2);
  std::fputs("locked\n", stdout);
  std::fflush(stdout);
  char buf[64];
  while (::read(0, buf, sizeof buf) > 0) {
  }
  lock.Release();
  std::_Exit(0);
}
const int kLockChild = lockChild();

QProcessEnvironment childEnv(const QString& mode, const QString& file) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QV_SHELL_LOCK_CHILD", mode + ":" + file);
  return env;
}

// Another program that holds the lock file until it is killed.
std::unique_ptr<QProcess> holdInChild(const QString& file) {
  auto p = std::make_unique<QProcess>();
  p->setProcessEnvironment(childEnv("hold", file));
  p->start(QCoreApplication::applicationFilePath(), {});
  if (!p->waitForStarted(10000) || !p->waitForReadyRead(10000)) return nullptr;
  if (!p->readAll().startsWith("locked")) return nullptr;
  return p;
}

// Whether another program gets the lock file now.
int tryInChild(const QString& file) {
  QProcess p;
  p.setProcessEnvironment(childEnv("try", file));
  p.start(QCoreApplication::applicationFilePath(), {});
  if (!p.waitForFinished(20000)) return -1;
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
}  // namespace

class tst_Login : public QObject {
  Q_OBJECT
  std::optional<qvtest::School> school_;
  std::unique_ptr<DbConnection> db_;
  QTemporaryDir lockDir_;

  void addUser(const QString& code, const QString& stored, int supervisor) {
    db_->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES (?, ?, ?, ?, '')",
                         {code, code, stored, supervisor});
  }

 private Q_SLOTS:
  void init() {
    shelltest::ResetSettings();
    school_.emplace();
    QVERIFY2(school_->Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SysMem->LockFolder = lockDir_.path();
    db_ = school_->db->Connect();
    // Hashed once for the whole run: a hash of today's count takes a while.
    static const QString manager = PasswordHash::Hash("QUILTED"), guru = PasswordHash::Hash("rahsia");
    addUser("MANAGER", manager, 1);
    addUser("GURU", guru, 0);
    addUser("LAMA", "plain", 0);   // a clear value left by an older database
    addUser("KOSONG", "", 0);      // no password: never logs in
  }
  void cleanup() {
    db_.reset();
    school_.reset();
  }

  void attempts_data() {
    QTest::addColumn<QStringList>("tries");  // "NAME/password" per attempt
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("user");
    QTest::newRow("first time") << QStringList{"guru/rahsia"} << true << QStringList{} << "GURU";
    QTest::newRow("blanks around the password") << QStringList{"GURU/ rahsia "} << true << QStringList{} << "GURU";
    QTest::newRow("password case counts") << QStringList{"GURU/RAHSIA", "GURU/rahsia"} << true
                                          << QStringList{"Login Failed !"} << "GURU";
    QTest::newRow("third time lucky") << QStringList{"GURU/x", "NOBODY/x", "MANAGER/QUILTED"} << true
                                      << QStringList{"Login Failed !", "Login Failed !"} << "MANAGER";
    QTest::newRow("three strikes") << QStringList{"GURU/x", "NOBODY/rahsia", "MANAGER/rahsia", "GURU/rahsia"} << false
                                   << QStringList{"Login Failed !", "Login Failed !", "Access Denied !"} << "";
    QTest::newRow("empty stored password") << QStringList{"KOSONG/ ", "KOSONG/x", "KOSONG/KOSONG"} << false
                                           << QStringList{"Login Failed !", "Login Failed !", "Access Denied !"} << "";
    QTest::newRow("cancel") << QStringList{} << false << QStringList{} << "";
    // The service login needs the service row; there is none here.
    QTest::newRow("no service row") << QStringList{":VELMOR/anything", "GURU/rahsia"} << true
                                    << QStringList{"Login Failed !"} << "GURU";
    QTest::newRow("colon before an ordinary user") << QStringList{":GURU/rahsia"} << false
                                                   << QStringList{"Login Failed !"} << "";
  }
  void attempts() {
    QFETCH(QStringList, tries);
    QFETCH(bool, ok);
    QFETCH(QStringList, messages);
    QFETCH(QString, user);
    QList<QPair<QString, QString>> entries;
    for (const QString& t : tries) entries.append({t.section('/', 0, 0), t.section('/', 1)});
    shelltest::LoginAnswers answers(entries);
    shelltest::NewPasswordAnswers newPassword("Baru-123");  // MANAGER comes with the initial one
    shelltest::MessageRecorder msgs;
    SysMem->UserCode = "BEFORE";
    QCOMPARE(LoginUser(*db_), ok);
    QCOMPARE(msgs.Texts, messages);
    QCOMPARE(SysMem->UserCode, ok ? user : QString("BEFORE"));
    QCOMPARE(answers.Asked, std::min<int>(int(tries.size()), 3));
    if (ok) QCOMPARE(SysMem->Supervisor, user == "MANAGER");
  }

  // A clear password of an older database logs in once and is stored as a hash from then on.
  void legacyPasswordIsHashed() {
    shelltest::LoginAnswers answers({{"LAMA", "plain"}, {"LAMA", "plain"}});
    QVERIFY(LoginUser(*db_));
    const QString stored = db_->Scalar("SELECT Passwd FROM Users WHERE Code = 'LAMA'").toString();
    QVERIFY(PasswordHash::IsHash(stored));
    QVERIFY(PasswordHash::Verify("plain", stored));
    QVERIFY(LoginUser(*db_));
  }

  // A hash of the earlier iteration count logs in and is replaced by one of today's count; a
  // failed login leaves it as it was.
  void olderHashIsRehashed() {
    addUser("TUA", PasswordHash::Hash("lama", 100000), 0);
    const QString old = db_->Scalar("SELECT Passwd FROM Users WHERE Code = 'TUA'").toString();
    shelltest::LoginAnswers answers({{"TUA", "salah"}, {"TUA", "lama"}});
    shelltest::MessageRecorder msgs;
    QVERIFY(LoginUser(*db_));
    const QString stored = db_->Scalar("SELECT Passwd FROM Users WHERE Code = 'TUA'").toString();
    QVERIFY(stored != old);
    QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    QVERIFY(PasswordHash::Verify("lama", stored));
    QVERIFY(!PasswordHash::NeedsRehash(stored));
  }

  // The service login is the Users row a supervisor marked as service: ":" + its code logs in the
  // service user, who holds no lock file; a wrong password, or its code without ":", is an
  // ordinary failure.
  void serviceLogin() {
    TdmUser(*db_).SaveUser({"SVC", "Service", "", false, true}, true, QString("s3rvis"), {}, {}, false);
    QCOMPARE(db_->Scalar("SELECT Service FROM Users WHERE Code = 'SVC'").toInt(), 1);
    QCOMPARE(db_->Scalar("SELECT Supervisor FROM Users WHERE Code = 'SVC'").toInt(), 0);
    QVERIFY(PasswordHash::IsHash(db_->Scalar("SELECT Passwd FROM Users WHERE Code = 'SVC'").toString()));
    shelltest::LoginAnswers answers({{":SVC", "wrong"}, {"SVC", "s3rvis"}, {":svc", "s3rvis"}});
    shelltest::MessageRecorder msgs;
    TSecurityDlg sec;
    sec.IB_Connection = db_.get();
    QVERIFY(sec.Login());
    QCOMPARE(msgs.Texts, QStringList({"Login Failed !", "Login Failed !"}));
    QCOMPARE(SysMem->UserCode, QString("Velmor"));
    QVERIFY(SysMem->ServiceUser);
    QVERIFY(!SysMem->Supervisor);
    QVERIFY(sec.LockFileName().isEmpty());
    QCOMPARE(QDir(lockDir_.path()).entryList({"*.$$$"}), QStringList());
  }

  // Nothing a workstation user can write outside the database grants the service login: a hash
  // of his own in the ini file (where an older version looked for the service credential) admits
  // nobody, whatever name he types.
  void iniGrantsNoServiceLogin_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("any service name") << ":X";
    QTest::newRow("the service user") << ":VELMOR";
    QTest::newRow("the service row") << ":SVC";
  }
  void iniGrantsNoServiceLogin() {
    QFETCH(QString, name);
    TdmUser(*db_).SaveUser({"SVC", "Service", "", false, true}, true, QString("real-one"), {}, {}, false);
    qv::settings::IniFile ini;
    ini.WriteString("Default", "ServicePassword", PasswordHash::Hash("self-made"));
    ini.WriteString("Default", "ServiceUser", "1");
    shelltest::LoginAnswers answers(name, "self-made");
    shelltest::MessageRecorder msgs;
    SysMem->UserCode = "BEFORE";
    QVERIFY(!LoginUser(*db_));
    QCOMPARE(SysMem->UserCode, QString("BEFORE"));
    QVERIFY(!SysMem->ServiceUser);
    QCOMPARE(msgs.Texts, QStringList({"Login Failed !"}));
  }

  // The first login with the first supervisor's initial password sets a new one before it
  // completes; cancelling ends the login and changes nothing. The new one must be confirmed and
  // differ from the initial one. Later logins with the new password ask nothing.
  void initialPasswordMustChange_data() {
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("new password") << "Baru-123" << "Baru-123" << true << QStringList{};
    QTest::newRow("cancelled") << "" << "" << false << QStringList{};
    QTest::newRow("not confirmed") << "Baru-123" << "Baru-124" << false << QStringList{"Cannot Confirm Password !"};
    QTest::newRow("the same again") << "QUILTED" << "QUILTED" << false
                                    << QStringList{"The New Password Must Differ From The Old One !"};
  }
  void initialPasswordMustChange() {
    QFETCH(QString, newPassword);
    QFETCH(QString, confirm);
    QFETCH(bool, ok);
    QFETCH(QStringList, messages);
    const QString before = db_->Scalar("SELECT Passwd FROM Users WHERE Code = 'MANAGER'").toString();
    SysMem->UserCode = "BEFORE";
    {
      shelltest::LoginAnswers answers("MANAGER", "QUILTED");
      shelltest::NewPasswordAnswers change(newPassword, confirm);
      shelltest::MessageRecorder msgs;
      QCOMPARE(LoginUser(*db_), ok);
      QCOMPARE(change.Asked, 1);
      QCOMPARE(msgs.Texts, messages);
    }
    const QString stored = db_->Scalar("SELECT Passwd FROM Users WHERE Code = 'MANAGER'").toString();
    if (!ok) {
      QCOMPARE(SysMem->UserCode, QString("BEFORE"));
      QCOMPARE(stored, before);
      return;
    }
    QCOMPARE(SysMem->UserCode, QString("MANAGER"));
    QVERIFY(SysMem->Supervisor);
    QVERIFY(PasswordHash::Verify(newPassword, stored));
    QVERIFY(!PasswordHash::Verify("QUILTED", stored));
    shelltest::LoginAnswers again("MANAGER", newPassword);
    shelltest::NewPasswordAnswers notAsked("other");
    QVERIFY(LoginUser(*db_));
    QCOMPARE(notAsked.Asked, 0);
  }

  // The initial password is a setting: the one configured is the one that must be changed.
  void initialPasswordIsTheSetting() {
    qv::settings::IniFile().WriteString("Default", "ManagerPassword", "rahsia");
    shelltest::LoginAnswers answers({{"MANAGER", "QUILTED"}, {"GURU", "rahsia"}});
    shelltest::NewPasswordAnswers change("Baru-123");
    QVERIFY(LoginUser(*db_));
    QCOMPARE(change.Asked, 0);
    QVERIFY(LoginUser(*db_));
    QCOMPARE(change.Asked, 1);
    QVERIFY(PasswordHash::Verify("Baru-123", db_->Scalar("SELECT Passwd FROM Users WHERE Code = 'GURU'").toString()));
  }

  // A new school's first login is told on the login window (MANAGER and the initial password)
  // until the school has another user or the first password is changed.
  void firstLoginIsShown() {
    static const QString manager = PasswordHash::Hash("QUILTED");
    db_->ExecuteNonQuery("DELETE FROM Users");
    addUser("MANAGER", manager, 1);
    const QString hint = FirstLoginHint(*db_);
    QVERIFY2(hint.contains("MANAGER") && hint.contains("QUILTED"), qPrintable(hint));
    QString shown;
    SetLoginPromptHook([&](const QString&, int, TLoginEntry& e) {
      shown = e.Hint;
      return false;
    });
    QVERIFY(!LoginUser(*db_));
    SetLoginPromptHook({});
    QCOMPARE(shown, hint);
    TfrmLogin dlg;
    dlg.SetFirstLoginHint(hint);
    QVERIFY(dlg.lblFirstLogin->isVisibleTo(&dlg));
    QCOMPARE(dlg.lblFirstLogin->text(), hint);
    // Another user, or a changed password: nothing is said.
    addUser("GURU", manager, 0);
    QCOMPARE(FirstLoginHint(*db_), QString());
    db_->ExecuteNonQuery("DELETE FROM Users WHERE Code = 'GURU'");
    db_->ExecuteNonQuery("UPDATE Users SET Passwd = ?", {PasswordHash::Hash("Baru-123")});
    QCOMPARE(FirstLoginHint(*db_), QString());
  }

  void askDatabaseLogin();
  void loginWindow_data();
  void loginWindow();
  void accountLogin_data();
  void accountLogin();
  void connectedUsers_data();
  void lostConnectionAsksAgain_data();
  void lostConnectionAsksAgain();
  void connectedUsers();

  // A second program holding the user's lock file refuses the login and keeps the previous user;
  // once it has died the file left behind is taken over.
  void lockHeldByAnotherProgram() {
    const QString file = UserLockFileName(lockDir_.path(), "GURU");
    auto child = holdInChild(file);
    QVERIFY(child);
    QCOMPARE(CountConnectedUsers(lockDir_.path()), 1);

    TSecurityDlg sec;
    sec.IB_Connection = db_.get();
    SysMem->UserCode = "PREVIOUS";
    {
      shelltest::LoginAnswers answers("GURU", "rahsia");
      shelltest::MessageRecorder msgs;
      QVERIFY(!sec.Login());
      QCOMPARE(msgs.Texts, QStringList({"User GURU Already Login !"}));
      QCOMPARE(SysMem->UserCode, QString("PREVIOUS"));
    }
    // The other program dies without logging out: its file stays, its lock does not.
    ::kill(pid_t(child->processId()), SIGKILL);
    QVERIFY(child->waitForFinished(10000));
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(CountConnectedUsers(lockDir_.path()), 0);
    {
      shelltest::LoginAnswers answers("GURU", "rahsia");
      QVERIFY(sec.Login());
    }
    QCOMPARE(sec.LockFileName(), file);
    QCOMPARE(CountConnectedUsers(lockDir_.path()), 1);
  }

  // While this program holds the user's file another one cannot take it; the same user logging
  // in again keeps the file, another user swaps it, and logging out frees it.
  void lockRefusesSecondProgram() {
    TSecurityDlg sec;
    sec.IB_Connection = db_.get();
    const QString guru = UserLockFileName(lockDir_.path(), "GURU");
    const QString manager = UserLockFileName(lockDir_.path(), "MANAGER");
    {
      shelltest::LoginAnswers answers("GURU", "rahsia");
      QVERIFY(sec.Login());
    }
    QCOMPARE(tryInChild(guru), 1);
    QCOMPARE(tryInChild(manager), 0);  // different users never block each other
    {
      shelltest::LoginAnswers answers("GURU", "rahsia");
      QVERIFY(sec.Login());
      QCOMPARE(sec.LockFileName(), guru);
    }
    {
      shelltest::LoginAnswers answers("MANAGER", "QUILTED");
      shelltest::NewPasswordAnswers change("Baru-123");
      QVERIFY(sec.Login());
    }
    QCOMPARE(sec.LockFileName(), manager);
    QVERIFY(!QFileInfo::exists(guru));
    QCOMPARE(tryInChild(manager), 1);
    sec.Logout();
    QVERIFY(!QFileInfo::exists(manager));
    QCOMPARE(tryInChild(manager), 0);
  }
};

// The database account prompt: the typed account, never a service login (that is a row of the
// school database, which is not open yet). Nothing of it reaches the Users table.
void tst_Login::askDatabaseLogin() {
  QString user, password;
  {
    shelltest::LoginAnswers answers("sysdba", " masterkey ");
    QVERIFY(AskDatabaseLogin("SYSDBA", "stored", user, password));
    QCOMPARE(user, QString("SYSDBA"));
    QCOMPARE(password, QString("masterkey"));
    QVERIFY(!SysMem->ServiceUser);
  }
  qv::settings::IniFile().WriteString("Default", "ServicePassword", PasswordHash::Hash("s3rvis"));
  {
    shelltest::LoginAnswers answers(":X", "s3rvis");
    QVERIFY(AskDatabaseLogin("SYSDBA", "stored", user, password));
    QCOMPARE(user, QString(":X"));
    QCOMPARE(password, QString("s3rvis"));  // an ordinary answer: the stored account is not given out
    QVERIFY(!SysMem->ServiceUser);
  }
  {
    shelltest::LoginAnswers answers(QList<QPair<QString, QString>>{});
    QVERIFY(!AskDatabaseLogin("SYSDBA", "stored", user, password));
    QVERIFY(user.isEmpty() && password.isEmpty());
  }
  QCOMPARE(db_->Scalar("SELECT COUNT(*) FROM Users WHERE Code = 'SYSDBA'").toInt(), 0);
}

// The login window as a person meets it, in both of its uses: "Login" for the user of the school
// and "Login*" for the database account. A blank name or password keeps it open with the focus
// on the blank one; the name is typed in capitals, the password is masked and compared without
// the blanks around it, and the chosen date becomes the working date.
void tst_Login::loginWindow_data() {
  QTest::addColumn<bool>("account");
  QTest::newRow("Login") << false;
  QTest::newRow("Login*") << true;
}
void tst_Login::loginWindow() {
  QFETCH(bool, account);
  struct {
    QString caption, name;
    bool blankName = false, blankPassword = false, masked = false;
  } seen;
  qvtest::OnNextModal([&](QWidget* w) {
    auto* dlg = qobject_cast<TfrmLogin*>(w);
    if (!dlg) {
      w->close();
      return;
    }
    seen.caption = dlg->windowTitle();
    dlg->btnOk->click();
    seen.blankName = dlg->isVisible() && dlg->focusWidget() == dlg->edtName;
    QTest::keyClicks(dlg->edtName, "guru");
    seen.name = dlg->edtName->text();
    dlg->btnOk->click();
    seen.blankPassword = dlg->isVisible() && dlg->focusWidget() == dlg->edtPasswd;
    seen.masked = dlg->edtPasswd->echoMode() == QLineEdit::Password;
    dlg->edtPasswd->setText(" rahsia ");
    dlg->dtpDate->setDate(QDate(2026, 3, 16));
    dlg->btnOk->click();
  });
  SysMem->UserCode = "BEFORE";
  if (account) {
    QString user, password;
    QVERIFY(AskDatabaseLogin("SYSDBA", "stored", user, password));
    QCOMPARE(user, QString("GURU"));
    QCOMPARE(password, QString("rahsia"));
    QCOMPARE(SysMem->UserCode, QString("BEFORE"));  // no user of the school yet
  } else {
    QVERIFY(LoginUser(*db_));
    QCOMPARE(SysMem->UserCode, QString("GURU"));
    QVERIFY(!SysMem->Supervisor);
  }
  QCOMPARE(seen.caption, account ? QString("Login*") : QString("Login"));
  QVERIFY(seen.blankName);
  QCOMPARE(seen.name, QString("GURU"));
  QVERIFY(seen.blankPassword);
  QVERIFY(seen.masked);
  QCOMPARE(SysMem->WorkDate, QDate(2026, 3, 16));
}

// The database-account mode (login mode 1) on a server: no window; the account the server
// accepted is the user, a supervisor when its Users row says so, and nothing is written into
// Users. The embedded engine has no accounts: the window is shown all the same.
void tst_Login::accountLogin_data() { qvtest::AddDbModes(); }
void tst_Login::accountLogin() {
  QV_TEST_DB(server);
  auto conn = server->Connect();
  shelltest::CreateTables(*conn, {QStringLiteral("Users")});
  conn->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES ('SYSDBA', 'SYSDBA', '', 1, '')");
  conn->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES ('GURU', 'Guru', ?, 0, '')",
                        {db_->Scalar("SELECT Passwd FROM Users WHERE Code = 'GURU'")});
  SysMem->LoginMode = 1;
  shelltest::LoginAnswers answers("GURU", "rahsia");
  QVERIFY(LoginUser(*conn));
  if (server->IsServer()) {
    QCOMPARE(answers.Asked, 0);
    QCOMPARE(SysMem->UserCode, QString("SYSDBA"));
    QVERIFY(SysMem->Supervisor);
  } else {
    QCOMPARE(answers.Asked, 1);
    QCOMPARE(SysMem->UserCode, QString("GURU"));
    QVERIFY(!SysMem->Supervisor);
  }
  QCOMPARE(conn->Scalar("SELECT COUNT(*) FROM Users").toInt(), 2);
}

// The connection lost at the Login window (the server restarted, the network dropped): the clerk
// is told and asked again, and the next attempt connects again and logs in.
void tst_Login::lostConnectionAsksAgain_data() { qvtest::AddDbModes(); }
void tst_Login::lostConnectionAsksAgain() {
  QV_TEST_DB(server);
  auto conn = server->Connect();
  shelltest::CreateTables(*conn, {QStringLiteral("Users")});
  conn->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES ('GURU', 'Guru', ?, 0, '')",
                        {db_->Scalar("SELECT Passwd FROM Users WHERE Code = 'GURU'")});
  const QVariant id = conn->Scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
  auto other = server->Connect();
  // The connection is lost while the Login window is open (after it read what it shows).
  int asked = 0;
  SetLoginPromptHook([&](const QString&, int, TLoginEntry& e) {
    if (++asked > 2) return false;
    if (asked == 1) other->ExecuteNonQuery("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {id});
    e.Name = "GURU";
    e.Password = "rahsia";
    return true;
  });
  const auto unhook = qScopeGuard([] { SetLoginPromptHook({}); });
  shelltest::MessageRecorder msgs;
  SysMem->UserCode = "BEFORE";
  QVERIFY(LoginUser(*conn));
  QCOMPARE(asked, 2);
  QCOMPARE(msgs.Texts.size(), 1);
  QVERIFY2(msgs.Texts.first().startsWith("The connection to the database was lost."), qPrintable(msgs.Texts.first()));
  QCOMPARE(SysMem->UserCode, QString("GURU"));
}

// Connected users: the held lock files, and on a server also the attachments of programs that
// hold none.
void tst_Login::connectedUsers_data() { qvtest::AddDbModes(); }
void tst_Login::connectedUsers() {
  QV_TEST_DB(server);
  auto first = server->Connect();
  QCOMPARE(ConnectedUsers(first.get()), server->IsServer() ? 1 : 0);
  TUserLockFile mine;
  QVERIFY(mine.Acquire(UserLockFileName(lockDir_.path(), "GURU")));
  QCOMPARE(ConnectedUsers(first.get()), 1);
  auto second = server->Connect();
  QCOMPARE(ConnectedUsers(first.get()), server->IsServer() ? 2 : 1);
}

// A teacher who has quit is shut out: the login itself succeeds, then "Teacher <code> Already
// Quit !  Application Terminated." and the program ends, at the start as after File > Login.
class tst_QuitTeacher : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  shelltest::CaseSettings settings_;

 private Q_SLOTS:
  void init() { settings_.Begin(dir_.path()); }
  void cleanup() { settings_.End(); }

  void shutOut() {
    const QString data = dir_.filePath("quit");
    QVERIFY(QDir().mkpath(data));
    const QString quitMessage = "Teacher GURU Already Quit !  Application Terminated.";
    {
      TfrmMain main;
      main.CompanyDlg()->NewDialog = [&] {
        return SaveCompanyEntry("Quit School", data, data + "/quit.fdb", true, true).Error.isEmpty();
      };
      shelltest::LoginAnswers login("MANAGER", "QUILTED");
      shelltest::NewPasswordAnswers newPassword("Baru-123");
      shelltest::MessageRecorder msgs;
      QVERIFY2(main.Startup(), qPrintable(msgs.Texts.join('|')));
      // A teacher with a login who left yesterday, and one who leaves tomorrow.
      main.db().ExecuteNonQuery("INSERT INTO Teacher (Code, Name, Sex, QDate) VALUES ('GURU', 'Guru', 'M', ?)",
                                {QDate::currentDate().addDays(-1)});
      main.db().ExecuteNonQuery("INSERT INTO Teacher (Code, Name, Sex, QDate) VALUES ('ESOK', 'Esok', 'F', ?)",
                                {QDate::currentDate().addDays(1)});
      TdmUser users(main.db());
      users.SaveUser({"GURU", "Guru", "", false, false}, true, QString("rahsia"), {}, {}, false);
      users.SaveUser({"ESOK", "Esok", "", false, false}, true, QString("rahsia"), {}, {}, false);
      {
        shelltest::LoginAnswers again("ESOK", "rahsia");
        main.RunMenuItem("mniLogin");
      }
      QVERIFY(!main.Terminating());
      QCOMPARE(SysMem->UserCode, QString("ESOK"));
      msgs.Texts.clear();
      {
        shelltest::LoginAnswers again("GURU", "rahsia");
        main.RunMenuItem("mniLogin");
      }
      QVERIFY(msgs.Texts.contains(quitMessage));
      QCOMPARE(msgs.Texts.last(), quitMessage);
      QVERIFY(main.Terminating());
      QCoreApplication::processEvents();  // the program's end, posted for its event loop
    }
    // The next start: the teacher's login is accepted, then the program ends.
    TfrmMain main;
    main.CompanyDlg()->NewDialog = [] { return false; };
    main.CompanyDlg()->OpenDialog = [](bool) { return false; };
    shelltest::LoginAnswers login("GURU", "rahsia");
    shelltest::MessageRecorder msgs;
    QVERIFY(!main.Startup());
    QCOMPARE(login.Asked, 1);
    QCOMPARE(msgs.Texts, QStringList({quitMessage}));
    QVERIFY(main.Terminating());
    QCoreApplication::processEvents();
  }
};

QV_REGISTER_TEST(tst_QuitTeacher)

// A school of the previous version of the program opened at the start: the question before its
// structure is rewritten comes only after a supervisor logged in, who is not asked to log in
// again; a user who is no supervisor is told so and nothing is changed. The office is told the
// backup the upgrade made and the table it keeps.
class tst_UpgradeLogin : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  shelltest::CaseSettings settings_;
  QString data_, database_;

  // Starts the program on the earlier school with the one login given; answers whether it opened,
  // and how many logins were asked when the upgrade's warning came (-1: none came).
  bool start(const QString& user, const QString& password, int& loginsAtWarning, QStringList& said) {
    TfrmMain main;
    int news = 0;
    main.CompanyDlg()->NewDialog = [&] {
      return ++news == 1 && SaveCompanyEntry("Earlier School", data_, database_, true, true).Saved();
    };
    main.CompanyDlg()->OpenDialog = [](bool) { return false; };
    shelltest::LoginAnswers login(user, password);
    shelltest::MessageRecorder msgs;
    loginsAtWarning = -1;
    msgs.Answer = [&](const QString& text) {
      if (text.contains("PLEASE BACKUP YOUR DATA BEFORE CONTINUE ! Proceed ?")) loginsAtWarning = login.Asked;
      return QMessageBox::Yes;
    };
    const bool opened = main.Startup();
    said = msgs.Texts;
    if (opened) {
      [&] {
        QCOMPARE(login.Asked, 1);
        QCOMPARE(SysMem->UserCode, user);
        QVERIFY(QFileInfo::exists(QDir(SysMem->LockFolder).filePath(user + ".$$$")));
      }();
      main.CompanyDlg()->DoClose(true);
    } else {
      // The refused login holds no lock file.
      [&] { QCOMPARE(CountConnectedUsers(LockFolderFor(data_, database_)), 0); }();
    }
    return opened;
  }

 private Q_SLOTS:
  void init() {
    settings_.Begin(dir_.path());
    ResetDbUi();
  }
  void cleanup() { settings_.End(); }

  void supervisorFirst() {
    data_ = dir_.filePath("earlier");
    database_ = data_ + "/earlier.fdb";
    QVERIFY(QDir().mkpath(data_));
    const QString why = qvtest::RestoreEarlierSchool(database_);
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    const QString warning = "PLEASE BACKUP YOUR DATA BEFORE CONTINUE ! Proceed ?";

    int loginsAtWarning = -1;
    QStringList said;
    QVERIFY(!start("GURU1", "rahsia'1 \"x\"", loginsAtWarning, said));
    QCOMPARE(loginsAtWarning, -1);
    QVERIFY2(said.contains(UpgradeNeedsSupervisorMessage("Earlier School")), qPrintable(said.join('|')));
    {
      DbConnection c;
      c.SetDatabaseName(database_);
      c.Connect();
      QCOMPARE(DatabaseSchemaStamp(c), QString());  // untouched
    }

    QVERIFY2(start("KERANI", "Kerani-2026", loginsAtWarning, said), qPrintable(said.join('|')));
    QCOMPARE(loginsAtWarning, 1);
    QCOMPARE(said.filter(warning).size(), 1);
    const QString upgraded = said.filter("brought up to date").join('|');
    QVERIFY2(upgraded.contains(QDir(data_).filePath("earlier.before-upgrade-to-" + ProgramFileVersion() + ".")),
             qPrintable(said.join('|')));
    QVERIFY2(upgraded.contains("BK_ABSENTD"), qPrintable(upgraded));
    const QStringList backups =
        QDir(data_).entryList({"earlier.before-upgrade-to-" + ProgramFileVersion() + ".*.fbk"}, QDir::Files);
    QCOMPARE(backups.size(), 1);
    QVERIFY2(upgraded.contains(backups[0]), qPrintable(upgraded));
  }

  // A user whose login another running program holds is told "User <code> Already Login !" at
  // the start, and OK ends the program: no second login window, no school list, and nothing of the
  // school changed, whether the school is to be brought up to date after the login or not.
  void heldLoginEndsTheProgram() {
    data_ = dir_.filePath("held");
    database_ = data_ + "/held.fdb";
    QVERIFY(QDir().mkpath(data_));
    const QString why = qvtest::RestoreEarlierSchool(database_);
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QVERIFY(!MakeLockFolder(data_, database_).isEmpty());
    const QString lockFile = UserLockFileName(LockFolderFor(data_, database_), "KERANI");
    const QString held = "User KERANI Already Login !";
    struct Run {
      bool opened = false, ending = false;
      int logins = 0, lists = 0;
      QStringList said;
    };
    const auto startOnce = [&] {
      Run r;
      TfrmMain main;
      int news = 0;
      main.CompanyDlg()->NewDialog = [&] {
        ++r.lists;
        return ++news == 1 && SaveCompanyEntry("Held School", data_, database_, true, true).Saved();
      };
      main.CompanyDlg()->OpenDialog = [&](bool) { return ++r.lists, false; };
      shelltest::LoginAnswers login({{"KERANI", "Kerani-2026"}, {"KERANI", "Kerani-2026"}});
      shelltest::MessageRecorder msgs;
      r.opened = main.Startup();
      r.ending = main.Terminating();
      r.logins = login.Asked;
      r.said = msgs.Texts;
      if (r.opened) main.CompanyDlg()->DoClose(true);
      QCoreApplication::processEvents();
      return r;
    };
    // The earlier school: its login comes before the upgrade.
    {
      auto child = holdInChild(lockFile);
      QVERIFY(child);
      const auto release = qScopeGuard([&] {
        child->closeWriteChannel();
        if (!child->waitForFinished(10000)) child->kill();
      });
      const Run r = startOnce();
      QVERIFY(!r.opened);
      QVERIFY(r.ending);
      QCOMPARE(r.logins, 1);
      QCOMPARE(r.said.filter("Already Login"), QStringList({held}));
      QCOMPARE(r.said.last(), held);
      QCOMPARE(r.lists, 1);  // the New School that added it, never the list again
      DbConnection c;
      c.SetDatabaseName(database_);
      c.Connect();
      QCOMPARE(DatabaseSchemaStamp(c), QString());  // untouched
    }
    // Once the other program has ended the school is brought up to date and opens; held again,
    // the school of this version is refused the same way.
    {
      const Run r = startOnce();
      QVERIFY2(r.opened, qPrintable(r.said.join('|')));
    }
    {
      auto child = holdInChild(lockFile);
      QVERIFY(child);
      const auto release = qScopeGuard([&] {
        child->closeWriteChannel();
        if (!child->waitForFinished(10000)) child->kill();
      });
      const Run r = startOnce();
      QVERIFY(!r.opened);
      QVERIFY(r.ending);
      QCOMPARE(r.logins, 1);
      QCOMPARE(r.said.filter("Already Login"), QStringList({held}));
      QCOMPARE(r.said.last(), held);
      QCOMPARE(r.lists, 0);  // the school opens from the list without a dialog
    }
  }

  // A school of this structure whose factory report layouts are of an earlier version: nothing is
  // rewritten before the login. A user who is no supervisor logs in and works with the school's
  // formats, asked nothing; at a supervisor's open they are brought up to date after his login.
  void factoryLayoutsWaitForASupervisor() {
    if (qvtest::School::TemplateFile().isEmpty()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    InitReportEngine();
    data_ = dir_.filePath("layouts");
    database_ = data_ + "/layouts.fdb";
    QVERIFY(QDir().mkpath(data_));
    QVERIFY(QFile::copy(qvtest::School::TemplateFile(), database_));
    QFile::setPermissions(database_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    const QString fixture = qvtest::SourceDir() + "/tests/framework/fixtures/UserListing-earlier.json";
    QString error;
    const auto earlier = ReadLayoutFile(fixture, &error);
    QVERIFY2(earlier && !earlier->isEmpty(), qPrintable(error));
    auto listing = [&](DbConnection& c) {
      return RbItemTemplate(c, RbFindItem(c, RbFindFolder(c, "User Listing"), earlier->first().Name));
    };
    {
      DbConnection c;
      c.SetDatabaseName(database_);
      c.Connect();
      // The school with this program's factory layouts, as a new school gets them.
      CreateReportExplorerTriggers(c);
      ImportReportTemplates(c, data_);
      QVERIFY(!c.Scalar("SELECT FIRST 1 1 FROM RB_Item").isNull());
      for (const TRbLayoutEntry& e : *earlier) {
        const int item = RbFindItem(c, RbFindFolder(c, "User Listing"), e.Name);
        QVERIFY(item > 0);
        RbReplaceTemplate(c, item, e.Template);
      }
      c.ExecuteNonQuery("DELETE FROM RB_Factory");
      for (const char* code : {"KERANI", "GURU1"})
        c.ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES (?, ?, ?, ?, '')",
                          {QString(code), QString(code), PasswordHash::Hash("sandi-2026"), QString(code) == "KERANI" ? 1 : 0});
    }
    const QString updated = "Factory report formats brought up to this version of the program (";
    auto run = [&](const QString& user, int& loginsAtMessage, QStringList& said) {
      TfrmMain main;
      int news = 0;
      main.CompanyDlg()->NewDialog = [&] {
        return ++news == 1 && SaveCompanyEntry("Layout School", data_, database_, true, true).Saved();
      };
      main.CompanyDlg()->OpenDialog = [](bool) { return false; };
      shelltest::LoginAnswers login(user, "sandi-2026");
      shelltest::MessageRecorder msgs;
      loginsAtMessage = -1;
      msgs.Answer = [&](const QString& text) {
        if (text.contains(updated)) loginsAtMessage = login.Asked;
        return QMessageBox::Yes;
      };
      const bool opened = main.Startup();
      said = msgs.Texts;
      if (opened) {
        [&] {
          QCOMPARE(login.Asked, 1);
          QCOMPARE(SysMem->UserCode, user);
        }();
        main.CompanyDlg()->DoClose(true);
      }
      return opened;
    };

    int loginsAtMessage = -1;
    QStringList said;
    QVERIFY2(run("GURU1", loginsAtMessage, said), qPrintable(said.join('|')));
    QCOMPARE(loginsAtMessage, -1);
    QVERIFY2(said.filter(updated).isEmpty(), qPrintable(said.join('|')));
    {
      DbConnection c;
      c.SetDatabaseName(database_);
      c.Connect();
      QCOMPARE(listing(c), earlier->first().Template);  // untouched
    }

    QVERIFY2(run("KERANI", loginsAtMessage, said), qPrintable(said.join('|')));
    QCOMPARE(loginsAtMessage, 1);
    QCOMPARE(said.filter(updated).size(), 1);
    DbConnection c;
    c.SetDatabaseName(database_);
    c.Connect();
    QVERIFY(listing(c) != earlier->first().Template);
  }
};

QV_REGISTER_TEST(tst_UpgradeLogin)

QV_REGISTER_TEST(tst_Login)
#include "tst_Login.moc"
