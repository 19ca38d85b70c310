// One school on several workstations: a second workstation adds the school whose database is on
// the server already (New School on the existing database), both log in and save. And the starts
// that follow a New School that was refused or whose creation was interrupted: each brings back
// a dialog, never a program that ends at every start.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ShellFixtures.h"
#include "ShellTestUtil.h"
#include "framework/kvOpenDb.h"
#include "platform/db/FbClient.h"
#include "shell/CompDlg.h"
#include "shell/kdMain.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/TestRegistry.h"

namespace {
const QString kSchools = QStringLiteral("Company List");

// What a technician types into New School: the school's name, the server and its port, the data
// folder chosen with "..." and New Path, then the database (choosing the folder resets it).
struct NewSchoolTyping {
  QString Name, Server, Port, Folder, Database;
  bool Cancel = false;
  QStringList* Shown = nullptr;  // the dialog's title and fields as it came up
};

void typeNewSchool(const NewSchoolTyping& t) {
  qvtest::OnNextModalOf<TfrmComNew>([t](TfrmComNew* dlg) {
    if (t.Shown)
      *t.Shown << dlg->windowTitle() << dlg->edtCompany->text() << dlg->edtServer->text() << dlg->edtPort->text()
               << dlg->edtDataPath->text() << dlg->edtDatabase->text();
    if (t.Cancel) {
      dlg->btnCancel->click();
      return;
    }
    for (QLineEdit* e : {dlg->edtCompany, dlg->edtServer, dlg->edtPort}) e->clear();
    QTest::keyClicks(dlg->edtCompany, t.Name);
    QTest::keyClicks(dlg->edtServer, t.Server);
    QTest::keyClicks(dlg->edtPort, t.Port);
    qvtest::OnNextModalOf<TfrmSetPath>([folder = t.Folder](TfrmSetPath* set) {
      qvtest::OnNextModalOf<QInputDialog>([folder](QInputDialog* ask) {
        ask->setTextValue(folder);
        ask->accept();
      });
      set->findChild<QPushButton*>(QStringLiteral("btnNewPath"))->click();
      set->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    dlg->btnDataPath->click();
    // A server's database is typed where the path's choice leaves the focus, over the hint; a
    // file of this computer over the proposed one.
    if (t.Server.isEmpty()) {
      dlg->edtDatabase->setFocus();
      dlg->edtDatabase->selectAll();
    }
    QTest::keyClicks(dlg->focusWidget(), t.Database);
    dlg->btnSave->click();
    if (dlg->isVisible()) dlg->reject();  // refused at Save: the technician gives up
  });
}

// Saves the school profile's address through its window.
void saveProfile(TfrmMain& main, const QString& field, const QString& value) {
  qvtest::OnNextModalOf<QDialog>([field, value](QDialog* w) {
    auto* e = w->findChild<QLineEdit*>(field);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, value);
    w->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
  });
  ShowSchoolProfile(main.db());
}

// The server of the tests as host and port.
struct TestServer {
  QString Host, Port, Password;
  static std::optional<TestServer> Get() {
    if (!qvtest::FbTestDb::ServerConfigured()) return std::nullopt;
    const QString target = qEnvironmentVariable("QUORVEL_TEST_SERVER");
    return TestServer{target.section('/', 0, 0), target.section('/', 1), qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD")};
  }
};
}  // namespace

class tst_JoinSchool : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QByteArray configDir_;
  std::unique_ptr<TSysMem> mem_;
  QList<std::function<void()>> dropAtEnd_;

  // A path in the folder of the current case.
  QString casePath(const QString& name) const {
    return dir_.filePath(QStringLiteral("%1-%2/")
                             .arg(QTest::currentTestFunction(), QString(QTest::currentDataTag()))
                             .replace(u' ', u'_')
                             .remove(u',') +
                         name);
  }
  // Starts work on a workstation: its own settings folder, and a settings object reading it.
  void workstation(const QString& name) {
    SysMem = nullptr;
    mem_.reset();
    const QString folder = casePath("ws-" + name);
    QDir().mkpath(folder);
    qputenv("QUORVEL_CONFIG_DIR", QFile::encodeName(folder));
    mem_ = shelltest::MakeSysMem(dir_.path());
  }

 private Q_SLOTS:
  void init() {
    configDir_ = qgetenv("QUORVEL_CONFIG_DIR");
    QVERIFY(dir_.isValid());
  }
  void cleanup() {
    SysMem = nullptr;
    mem_.reset();
    qputenv("QUORVEL_CONFIG_DIR", configDir_);
    for (auto& drop : dropAtEnd_) drop();
    dropAtEnd_.clear();
    SetLoginPromptHook({});
  }

  void secondWorkstationJoins();
  void restartAfterRefusedOpen_data();
  void restartAfterRefusedOpen();
  void restartAfterInterruptedCreation_data();
  void restartAfterInterruptedCreation();
};

// The first workstation makes the school on the server; the second names the same server,
// data folder and database in New School, is told which school the database holds, adds it and
// works on it; each sees what the other saved, and neither is asked anything at its next start.
void tst_JoinSchool::secondWorkstationJoins() {
  const auto server = TestServer::Get();
  if (!server) QSKIP("No Firebird test server (QUORVEL_TEST_SERVER)");
  const QString data = casePath("shared/SKTamanDesa");
  const QString database = casePath("db/sktamandesa.fdb");
  QVERIFY(QDir().mkpath(QFileInfo(database).path()));
  QFile::setPermissions(QFileInfo(database).path(), QFile::Permissions(0x7777));
  const QString target = server->Host + "/" + server->Port + ":" + database;
  dropAtEnd_ << [target, pw = server->Password] {
    try {
      FbClient::DropDatabase(target, "SYSDBA", pw);
    } catch (...) {
    }
  };
  const NewSchoolTyping typing{"SK Taman Desa", server->Host, server->Port, data, database};
  QStringList prompts;
  QString managerPassword = "QUILTED";  // a new school's; then the one the first login chose
  SetLoginPromptHook([&](const QString& caption, int, TLoginEntry& e) {
    prompts << caption;
    e.Name = caption == "Login*" ? "SYSDBA" : "MANAGER";
    e.Password = caption == "Login*" ? server->Password : managerPassword;
    return true;
  });
  shelltest::NewPasswordAnswers newPassword("Baru-123");

  // Workstation A: the school made new on the server.
  workstation("A");
  {
    shelltest::MessageRecorder msgs;
    TfrmMain main;
    typeNewSchool(typing);
    QVERIFY2(main.Startup(), qPrintable(msgs.Texts.join('|')));
    QCOMPARE(prompts, QStringList({"Login*", "Login"}));
    QCOMPARE(main.windowTitle(), QString("Quorvel - SK Taman Desa"));
    saveProfile(main, "edtADDRESS1", "Jalan Satu");
    main.CompanyDlg()->DoClose(true);
  }

  // Workstation B: New School on that database.
  workstation("B");
  prompts.clear();
  managerPassword = "Baru-123";
  {
    shelltest::MessageRecorder msgs;
    TfrmMain main;
    typeNewSchool(typing);
    QVERIFY2(main.Startup(), qPrintable(msgs.Texts.join('|')));
    QCOMPARE(msgs.Texts.join("\n---\n"), JoinSchoolQuestion(database, "SK Taman Desa"));
    QCOMPARE(prompts, QStringList({"Login*", "Login"}));
    QCOMPARE(newPassword.Asked, 1);  // the school's own login, not a new school's
    QCOMPARE(main.windowTitle(), QString("Quorvel - SK Taman Desa"));
    QCOMPARE(main.db().Scalar("SELECT Address1 FROM Company").toString().trimmed(), QString("Jalan Satu"));
    QCOMPARE(main.db().Scalar("SELECT COUNT(*) FROM Users").toInt(), 1);
    saveProfile(main, "edtADDRESS2", "Taman Desa");
    main.CompanyDlg()->DoClose(true);
    QVERIFY(!IsPendingNewCompany("SK Taman Desa"));
  }

  // Each workstation's next start opens the school without a question and sees both saves.
  for (const char* ws : {"A", "B"}) {
    workstation(ws);
    prompts.clear();
    shelltest::MessageRecorder msgs;
    TfrmMain main;
    int dialogs = 0;
    main.CompanyDlg()->NewDialog = [&] { return ++dialogs, false; };
    main.CompanyDlg()->OpenDialog = [&](bool) { return ++dialogs, false; };
    QVERIFY2(main.Startup(), qPrintable(msgs.Texts.join('|')));
    QCOMPARE(dialogs, 0);
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join('|')));
    QCOMPARE(prompts, QStringList({"Login"}));
    QCOMPARE(main.db().Scalar("SELECT Address1 || '/' || Address2 FROM Company").toString(), QString("Jalan Satu/Taman Desa"));
    main.CompanyDlg()->DoClose(true);
  }
}

// New School on a database that holds no school of this program (or the question about the
// school it holds answered No): the dialog comes back with what was typed; cancelled, the
// program ends without having touched the file; the next start asks for a new school again,
// without the server's password and without the refused database.
void tst_JoinSchool::restartAfterRefusedOpen_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("school");  // the file holds a school (the question is answered No)
  for (const char* mode : {"embedded", "server"}) {
    QTest::addRow("%s, another program's database", mode) << mode << false;
    QTest::addRow("%s, a school, not added", mode) << mode << true;
  }
}
void tst_JoinSchool::restartAfterRefusedOpen() {
  QFETCH(QString, mode);
  QFETCH(bool, school);
  const auto server = TestServer::Get();
  if (mode == "server" && !server) QSKIP("No Firebird test server (QUORVEL_TEST_SERVER)");
  workstation("A");
  auto held = qvtest::FbTestDb::Create(mode, "held.fdb");
  QVERIFY2(held, qPrintable(qvtest::FbTestDb::SkipReason()));
  {
    auto c = held->Connect();
    c->ExecuteNonQuery("CREATE TABLE Users (Code VARCHAR(10))");
    if (school) c->ExecuteNonQuery("CREATE TABLE Company (Name VARCHAR(70))");
    c->ExecuteNonQuery("INSERT INTO Users (Code) VALUES ('KEPT')");
  }
  const QString data = casePath("data/SKB");
  NewSchoolTyping typing{"SK Bukit", mode == "server" ? server->Host : QString(), mode == "server" ? server->Port : QString(),
                         data, held->Path()};
  QStringList prompts;
  SetLoginPromptHook([&](const QString& caption, int, TLoginEntry& e) {
    prompts << caption;
    e.Name = "SYSDBA";
    e.Password = held->Password();
    return caption == "Login*";
  });
  {
    shelltest::MessageRecorder msgs(QMessageBox::No);
    TfrmMain main;
    // A file of this computer is looked into at Save, and the dialog stays; a server's is looked
    // into when the school is opened, and the dialog comes back as New School with what was
    // typed. Then the technician cancels.
    typeNewSchool(typing);
    QStringList shownAgain;
    NewSchoolTyping cancel;
    cancel.Cancel = true;
    cancel.Shown = &shownAgain;
    if (mode == "server") QTimer::singleShot(0, [&] { typeNewSchool(cancel); });
    QVERIFY(!main.Startup());
    QCOMPARE(msgs.Texts, QStringList{school ? JoinSchoolQuestion(held->Path(), QString()) : NotASchoolMessage(held->Path())});
    if (mode == "server") {
      QCOMPARE(prompts, QStringList{"Login*"});
      QCOMPARE(shownAgain, QStringList({"New School", "SK Bukit", typing.Server, typing.Port, data, held->Path()}));
    } else {
      QVERIFY(prompts.isEmpty());
    }
  }
  auto c = held->Connect();
  QCOMPARE(c->Scalar("SELECT Code FROM Users").toString().trimmed(), QString("KEPT"));
  c->Disconnect();
  {
    qv::settings::IniFile ini;
    QVERIFY(!ini.ValueExists(kSchools, "SK Bukit"));
    QVERIFY(!IsPendingNewCompany("SK Bukit"));
  }

  // The next start: New School again, nothing else.
  prompts.clear();
  shelltest::MessageRecorder msgs;
  TfrmMain main;
  int dialogs = 0;
  main.CompanyDlg()->NewDialog = [&] { return ++dialogs, false; };
  main.CompanyDlg()->OpenDialog = [&](bool) { return dialogs += 10, false; };
  QVERIFY(!main.Startup());
  QCOMPARE(dialogs, 1);
  QVERIFY(prompts.isEmpty());
  QVERIFY(msgs.Texts.isEmpty());
}

// A creation interrupted (the program killed, the power gone) leaves the database file half made,
// or empty, its creation mark and the lock file of the making. The next start says so and offers
// to make the school again: Yes makes it whole and opens it; No removes what the making left, the
// school leaves the list, and the list comes instead of the end of the program.
void tst_JoinSchool::restartAfterInterruptedCreation_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("left");  // "empty file", "tables, no user", "nothing"
  QTest::addColumn<bool>("yes");
  for (const char* mode : {"embedded", "server"}) {
    QTest::addRow("%s, empty file", mode) << mode << "empty file" << true;
    QTest::addRow("%s, tables without a user", mode) << mode << "tables, no user" << true;
    QTest::addRow("%s, no file yet", mode) << mode << "nothing" << true;
    QTest::addRow("%s, empty file, not made again", mode) << mode << "empty file" << false;
    QTest::addRow("%s, tables without a user, not made again", mode) << mode << "tables, no user" << false;
  }
}
void tst_JoinSchool::restartAfterInterruptedCreation() {
  QFETCH(QString, mode);
  QFETCH(QString, left);
  QFETCH(bool, yes);
  const auto server = TestServer::Get();
  if (mode == "server" && !server) QSKIP("No Firebird test server (QUORVEL_TEST_SERVER)");
  workstation("A");
  const QString data = casePath("data/SKT");
  QVERIFY(QDir().mkpath(data));
  const QString dbFolder = casePath("db");
  QVERIFY(QDir().mkpath(dbFolder));
  QFile::setPermissions(dbFolder, QFile::Permissions(0x7777));
  const QString database = dbFolder + "/skt.fdb";
  const QString hostPort = mode == "server" ? server->Host + "/" + server->Port : QString();
  const QString target = DatabaseConnectionString(hostPort, database);
  const QString password = mode == "server" ? server->Password : QString();
  dropAtEnd_ << [target, password] {
    try {
      FbClient::DropDatabase(target, "SYSDBA", password);
    } catch (...) {
    }
  };
  // What the interrupted first start left: the school's entry to be made, its creation mark
  // (unlocked: its program is gone), and the file as far as it got.
  {
    qv::settings::IniFile ini;
    ini.WriteString(kSchools, "SK Taman", ComposeDataPath(hostPort.section('/', 0, 0), hostPort.section('/', 1).toInt(), data) +
                                           ";" + database);
    ini.WriteBool("New Company List", "SK Taman", true);
    ini.WriteString("Default", "CompanyName", "SK Taman");
    if (mode == "server") ini.WriteString("Default", "SYSDBA", ScramblePassword(password));
  }
  const QString lockFolder = LockFolderFor(data, database);
  {
    TCreationMark mark;
    QVERIFY(QDir().mkpath(lockFolder));
    QVERIFY(mark.Begin(lockFolder, target));
    QFile making(QDir(lockFolder).filePath("LockAll.$$$"));
    QVERIFY(making.open(QIODevice::WriteOnly));
  }
  if (left == "empty file") {
    QFile f(database);
    QVERIFY(f.open(QIODevice::WriteOnly));
  } else if (left == "tables, no user") {
    FbClient::CreateDatabase(target, "SYSDBA", password, 4096);
    DbConnection c;
    c.SetDatabaseName(target);
    c.SetUserName("SYSDBA");
    c.SetPassword(password);
    c.Connect();
    c.ExecuteNonQuery("CREATE TABLE Company (Name VARCHAR(70))");
    c.ExecuteNonQuery("CREATE TABLE Users (Code VARCHAR(10))");
    c.Disconnect();
  }

  shelltest::MessageRecorder msgs(yes ? QMessageBox::Yes : QMessageBox::No);
  shelltest::LoginAnswers login("MANAGER", "QUILTED");
  shelltest::NewPasswordAnswers newPassword("Baru-123");
  TfrmMain main;
  int lists = 0;
  main.CompanyDlg()->OpenDialog = [&](bool) { return ++lists, false; };
  const bool opened = main.Startup();
  // A server does not tell a missing file from one it cannot read: it asks for both.
  const bool asked = left != "nothing" || mode == "server";
  QCOMPARE(opened, yes);
  QCOMPARE(msgs.Texts, asked ? QStringList{InterruptedCreationQuestion(database)} : QStringList{});
  QCOMPARE(lists, yes ? 0 : 1);
  if (opened) {
    QCOMPARE(main.windowTitle(), QString("Quorvel - SK Taman"));
    QCOMPARE(main.db().Scalar("SELECT COUNT(*) FROM Users").toInt(), 1);
    QVERIFY(!QFileInfo::exists(CreationMarkFile(lockFolder)));
    QVERIFY(!IsPendingNewCompany("SK Taman"));
    QVERIFY(!QFileInfo::exists(QDir(lockFolder).filePath("LockAll.$$$")));
    main.CompanyDlg()->DoClose(true);
  } else {
    QVERIFY(!QFileInfo::exists(database));
    QVERIFY(!QFileInfo::exists(CreationMarkFile(lockFolder)));
    QVERIFY(!QFileInfo::exists(QDir(lockFolder).filePath("LockAll.$$$")));
    QVERIFY(!IsPendingNewCompany("SK Taman"));
    QVERIFY(!qv::settings::IniFile().ValueExists(kSchools, "SK Taman"));
  }
}

QV_REGISTER_TEST(tst_JoinSchool)
#include "tst_JoinSchool.moc"
