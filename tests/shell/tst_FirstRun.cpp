// The first run of the program on a computer: nothing configured, the New School dialog, the new
// embedded database, the first supervisor's login, the caption; then a user without rights, and
// the next start that opens the one known school without asking.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QToolBar>

#include "ShellFixtures.h"
#include "ShellTestUtil.h"
#include "shell/CompDlg.h"
#include "shell/SecurDlg.h"
#include "shell/UserLock.h"
#include "shell/kdMain.h"
#include "shell/kdUserDm.h"
#include "framework/FormFuc.h"
#include "framework/kvDBFrm.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/MsgDlg.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

namespace {
QStringList visibleTree(const QList<QAction*>& items, const QString& prefix = {}) {
  QStringList out;
  for (QAction* a : items) {
    if (!a->isVisible()) continue;
    out << prefix + a->objectName();
    if (a->menu()) out += visibleTree(a->menu()->actions(), prefix + a->objectName() + u'/');
  }
  return out;
}
}  // namespace

class tst_FirstRun : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  shelltest::CaseSettings settings_;

 private Q_SLOTS:
  void init() { settings_.Begin(dir_.path()); }
  void cleanup() { settings_.End(); }

  // Told to end by a signal (a workstation shutting down): an open dialog is closed, the window
  // closes without its question, and a message met on the way out is answered No, as nobody is
  // there: a box shown then held the program open until it was killed.
  void endOnSignal() {
    TfrmMain main;
    main.show();
    QDialog open(&main);
    open.show();
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QObject::connect(&open, &QDialog::rejected, [&] {
      answer = MessageDlg(TMsgKind::Confirmation, "Save Changes ?", QMessageBox::Yes | QMessageBox::No);
    });
    bool boxShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (QWidget* m = QApplication::activeModalWidget(); m && m != &open) {
        boxShown = true;
        m->close();
      }
    });
    watch.start(200);
    main.EndOnSignal();
    SetMessageHook({});
    QVERIFY(!boxShown);
    QCOMPARE(answer, QMessageBox::No);
    QVERIFY(!open.isVisible());
    QVERIFY(!main.isVisible());
  }

  // A signal that came while a dialog was being made (the login, as its school opened): the
  // dialog shown after it closes at once instead of waiting for a person who is not there.
  void endOnSignalClosesALaterDialog() {
    TfrmMain main;
    main.EndOnSignal();
    SetMessageHook({});
    QDialog later(&main);
    QTimer::singleShot(10000, &later, &QDialog::accept);  // a person, much later
    QCOMPARE(later.exec(), int(QDialog::Rejected));
  }

  // Cancelling the New School dialog at the very first start ends the program without a message.
  void cancelFirstStart() {
    shelltest::MessageRecorder msgs;
    TfrmMain main;
    int asked = 0;
    main.CompanyDlg()->NewDialog = [&] {
      ++asked;
      return false;
    };
    QVERIFY(!main.Startup());
    QCOMPARE(asked, 1);
    QVERIFY(msgs.Texts.isEmpty());
    QCOMPARE(main.windowTitle(), QString("Quorvel"));
  }

  void serverSchool();

  // While the main window lives the framework reaches the open school through it: the connection
  // the windows read and the shared tables a navigator Refresh re-reads; when it goes, neither.
  void mainWindowProvidesItsSchool() {
    auto tdb = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("mainwin.fdb"));
    QVERIFY2(tdb, qPrintable(qvtest::FbTestDb::SkipReason()));
    auto other = tdb->Connect();  // another workstation
    shelltest::CreateTables(*other, {QStringLiteral("Class")});
    QVERIFY(!MainConnection());
    {
      shelltest::MessageRecorder msgs;
      TfrmMain main;
      QCOMPARE(MainConnection(), &main.db());
      tdb->Configure(main.db());
      main.db().Connect();
      TdmMain& dm = *main.MainModule();
      dm.OpenOrRefresh({dm.tblClass});
      QCOMPARE(dm.tblClass->RecordCount(), 0);
      other->ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('1A', 'Satu A', '1')"));
      RefreshSharedDataSets();
      QCOMPARE(dm.tblClass->RecordCount(), 1);
      QVERIFY(!dm.tblSubject->Active());  // closed ones stay closed
      dm.CloseDataSets();
      main.db().Disconnect();
    }
    QVERIFY(!MainConnection());
    RefreshSharedDataSets();  // nothing installed: nothing to do
  }

  void firstRun() {
    const QString data = dir_.filePath("skt");
    QVERIFY(QDir().mkpath(data));
    const QString name = "Sekolah Kebangsaan Taman";
    QString lockFolder;
    {
      TfrmMain main;
      QString newTitle;
      main.CompanyDlg()->NewDialog = [&] {
        // What the New School dialog does when the user fills it in and saves.
        TfrmComNew dlg;
        main.CompanyDlg()->OnInitNewCompanyDlg(&dlg);
        newTitle = dlg.windowTitle();
        dlg.edtCompany->setText(name);
        dlg.edtDataPath->setText(data);
        dlg.edtDatabase->setText(data + "/skt");
        dlg.SetDefault = true;
        dlg.btnSaveClick();
        return dlg.result() == QDialog::Accepted;
      };
      shelltest::LoginAnswers login("manager", "QUILTED");
      // The first login with the initial password sets a new one before the main window opens.
      shelltest::NewPasswordAnswers newPassword("Baru-123");
      shelltest::MessageRecorder msgs;
      QVERIFY(main.Startup());
      QCOMPARE(newPassword.Asked, 1);
      QCOMPARE(newTitle, QString("New School"));
      QCOMPARE(main.windowTitle(), "Quorvel - " + name);
      QCOMPARE(SysMem->UserCode, QString("MANAGER"));
      QVERIFY(SysMem->Supervisor);
      QCOMPARE(main.StatusPanel("statUser")->text(), QString("MANAGER"));
      QVERIFY(QFileInfo::exists(data + "/skt.fdb"));
      // The school holds the name it was given as its profile's name, before School Profile is
      // ever saved: the files and reports that name the school read it from there.
      QCOMPARE(main.db().Scalar("SELECT Name FROM Company").toString().trimmed(), name);
      QCOMPARE(SysMem->CompanyInfo.Name, name);
      lockFolder = SysMem->LockFolder;
      QVERIFY(QFileInfo::exists(UserLockFileName(lockFolder, "MANAGER")));
      {
        qv::settings::IniFile ini;
        QCOMPARE(ini.ReadString("Company List", name), data + ";" + data + "/skt.fdb");
        QCOMPARE(ini.ReadString("Default", "CompanyName"), name);
      }
      // The supervisor sees the supervisor items; the purge item stays hidden.
      QVERIFY(main.MenuItem("mniUser")->isVisible());
      QVERIFY(main.MenuItem("frmCnf")->isEnabled());
      QVERIFY(!main.MenuItem("frmPurge")->isVisible());
      QVERIFY(!main.MenuItem("frmUpdStuID")->isVisible());

      // With another user connected the whole-database commands do nothing, without a message.
      {
        TUserLockFile other;
        QVERIFY(other.Acquire(UserLockFileName(lockFolder, "OTHER")));
        bool sawDialog = false;
        QTimer guard;
        guard.setInterval(1000);
        QObject::connect(&guard, &QTimer::timeout, [&] {
          if (QWidget* m = QApplication::activeModalWidget()) {
            sawDialog = true;
            m->close();
          }
        });
        guard.start();
        msgs.Texts.clear();
        main.RunMenuItem("mniReIndex");
        main.RunMenuItem("mniRestruct");
        QVERIFY(!sawDialog);
        QVERIFY(msgs.Texts.isEmpty());
      }

      // A user without rights rows logs in through File > Login.
      TdmUser(main.db()).SaveUser({"GURU", "Guru", "", false, false}, true, QString("rahsia"), {}, {}, false);
      {
        shelltest::LoginAnswers again("GURU", "rahsia");
        main.RunMenuItem("mniLogin");
      }
      QCOMPARE(SysMem->UserCode, QString("GURU"));
      QVERIFY(!QFileInfo::exists(UserLockFileName(lockFolder, "MANAGER")));
      QVERIFY(QFileInfo::exists(UserLockFileName(lockFolder, "GURU")));
      QCOMPARE(visibleTree(main.menuBar()->actions()),
               QStringList({"mnuFile", "mnuFile/mniNew", "mnuFile/mniOpen", "mnuFile/mniClose", "mnuFile/mniLogin",
                            "mnuFile/mniChgPass", "mnuFile/mniExit", "mnuTools", "mnuTools/mniReIndex",
                            "mnuWindows", "mnuWindows/mnuChgLang", "mnuWindows/mnuChgLang/mniEnglish",
                            "mnuWindows/mnuChgLang/mniChinese", "mnuWindows/mnuChgLang/mniMalay",
                            "mnuWindows/mniCloseAll", "mnuWindows/mniHideAll", "mnuWindows/mniShowAll",
                            "mnuWindows/mniWindowList", "mniAbout"}));

      // An ordinary user's bar choices last only for the run (a granted row lets him switch).
      main.db().ExecuteNonQuery("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('GURU', 'MNITOOLBAR', 0)");
      main.SecurityDlg()->ApplyMenuRights(false);
      main.MenuItem("mniToolbar")->trigger();
      QVERIFY(main.CoolBar()->isHidden());
      msgs.Texts.clear();
      QVERIFY(main.close());
      QCOMPARE(msgs.Texts, QStringList({name + " Database Will Be Disconnected !"}));
      QVERIFY(!QFileInfo::exists(UserLockFileName(lockFolder, "GURU")));
      QCOMPARE(main.windowTitle(), QString("Quorvel"));
      qv::settings::IniFile ini;
      QVERIFY(!ini.ValueExists("Default", "ShowToolbar"));
    }

    // The next start: one school, the default names it: it opens without a dialog.
    SysMem->UserCode.clear();
    SysMem->Supervisor = false;
    TfrmMain main;
    int dialogs = 0;
    main.CompanyDlg()->NewDialog = [&] { return ++dialogs, false; };
    main.CompanyDlg()->OpenDialog = [&](bool) { return ++dialogs, false; };
    shelltest::LoginAnswers login("MANAGER", "Baru-123");
    login.Date = QDate(2027, 1, 15);  // the office works on another day than the computer's
    shelltest::NewPasswordAnswers notAsked("other");
    shelltest::MessageRecorder msgs;
    QVERIFY(main.Startup());
    QCOMPARE(notAsked.Asked, 0);
    QCOMPARE(main.MainModule()->Session.WorkDate, QDate(2027, 1, 15));
    QCOMPARE(main.StatusPanel("statDate")->text(), QString("15/01/2027"));
    QCOMPARE(dialogs, 0);
    QCOMPARE(main.windowTitle(), "Quorvel - " + name);
    QVERIFY(main.CoolBar()->isVisibleTo(&main));
    // A supervisor's choice is kept.
    main.MenuItem("mniStatusbar")->trigger();
    QVERIFY(main.close());
    qv::settings::IniFile ini;
    QCOMPARE(ini.ReadBool("Default", "ShowStatusbar", true), false);
    QCOMPARE(ini.ReadBool("Default", "ShowToolbar", false), true);
  }
};

// A school on a database server: the entry names the server and port in front of its folder,
// the database account is asked with "Login*" and is not written into Users.
void tst_FirstRun::serverSchool() {
  if (!qvtest::FbTestDb::ServerConfigured()) QSKIP("No Firebird test server (QUORVEL_TEST_SERVER)");
  const QString target = qEnvironmentVariable("QUORVEL_TEST_SERVER");
  const QString host = target.section('/', 0, 0);
  const int port = target.section('/', 1).toInt();
  const QString data = dir_.filePath("srv");
  QVERIFY(QDir().mkpath(data));
  QFile::setPermissions(data, QFile::Permissions(0x7777));
  TfrmMain main;
  QStringList captions;
  main.CompanyDlg()->NewDialog = [&] {
    return SaveCompanyEntry("Server School", ComposeDataPath(host, port, data), data + "/srv.fdb", true, true).Error.isEmpty();
  };
  SetLoginPromptHook([&](const QString& caption, int, TLoginEntry& e) {
    captions << caption;
    if (caption == "Login*") {
      e.Name = "SYSDBA";
      e.Password = qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD");
    } else {
      e.Name = "MANAGER";
      e.Password = "QUILTED";
    }
    return true;
  });
  shelltest::NewPasswordAnswers newPassword("Baru-123");
  shelltest::MessageRecorder msgs;
  const bool ok = main.Startup();
  SetLoginPromptHook({});
  QVERIFY2(ok, qPrintable(msgs.Texts.join('|')));
  QCOMPARE(captions, QStringList({"Login*", "Login"}));
  QCOMPARE(SysMem->Server, QString("%1/%2").arg(host).arg(port));
  QCOMPARE(main.windowTitle(), QString("Quorvel - Server School"));
  QCOMPARE(main.db().Scalar("SELECT COUNT(*) FROM Users WHERE Code = 'SYSDBA'").toInt(), 0);
  qv::settings::IniFile ini;
  QCOMPARE(ini.ReadString("Company List", "Server School"),
           QString("%1/%2:%3;%3/srv.fdb").arg(host).arg(port).arg(data));
  main.CompanyDlg()->DoClose(true);
}

QV_REGISTER_TEST(tst_FirstRun)
#include "tst_FirstRun.moc"
