// The main window as the office meets it: the windows it opens are its own (they stay above it),
// its background picture when the user names none, its status panels, and its texts taken from
// the dictionary like every other window's.
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>
#include <QToolButton>

#include "MainOnSchool.h"
#include "ShellTestUtil.h"
#include "framework/FormFuc.h"
#include "framework/Translat.h"
#include "shell/CompDlg.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdCnf.h"
#include "shell/kdMain.h"
#include "shell/kdMenuDef.h"
#include "shell/kvAbout.h"
#include "tests/framework/FrmTestSupport.h"
#include "platform/db/FbWait.h"
#include "tests/support/School.h"
#include "tests/support/StallingRelay.h"
#include "tests/support/TestRegistry.h"

class tst_kdMain : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The Honour button (no menu item) is enabled only for a login with the honour window's right,
  // as the menu shows a window's item: pressed, it opens the window. A login without the right
  // finds it disabled, and the command itself still says "Access Denied !"; after the logout it is
  // disabled.
  void honourButtonAsksTheRight() {
    qvtest::MainOnSchool m;
    QVERIFY2(m.Make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    RegisterFormClass(QStringLiteral("frmCcHnr"), [](TdmMain&, QWidget* owner) -> QWidget* {
      auto* w = new QWidget(owner, Qt::Window);
      w->setObjectName(QStringLiteral("frmCcHnr"));
      return w;
    });
    const auto unregister = qScopeGuard([] { UnregisterFormClass(QStringLiteral("frmCcHnr")); });
    TSecurityDlg* security = m.main->SecurityDlg();
    QToolButton* honour = m.main->ToolButton(QStringLiteral("tBtnHonor"));
    auto login = [&](const QString& user, bool supervisor) {
      SysMem->UserCode = user;
      SysMem->Supervisor = supervisor;
      Q_EMIT security->AfterLogin();
      m.school.msgs->Texts.clear();
      if (!honour->isEnabled()) return false;
      honour->click();
      std::unique_ptr<QWidget> w(FindFormByName(QStringLiteral("frmCcHnr")));
      return w != nullptr;
    };
    QVERIFY(login(QStringLiteral("MANAGER"), true));
    QVERIFY(!login(QStringLiteral("CLERK"), false));
    QVERIFY(m.school.msgs->Texts.isEmpty());
    m.main->honourClick();  // below the button
    QCOMPARE(m.school.msgs->Texts, QStringList{"Access Denied !"});
    QVERIFY(!FindFormByName(QStringLiteral("frmCcHnr")));
    m.main->db().ExecuteNonQuery(
        QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('CLERK', 'FRMCCHNR', 0)"));
    QVERIFY(login(QStringLiteral("CLERK"), false));
    Q_EMIT security->AfterLogout();
    QVERIFY(!honour->isEnabled());
  }

  // Every button of the tool bar follows the menu's rule for what it opens, for every login: a
  // button of a menu item is enabled exactly when that item is; the Honour button when the login
  // may open the honour window; Language always.
  void toolButtonsFollowTheMenu_data() {
    QTest::addColumn<QString>("user");  // "" = logged out
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<QStringList>("granted");
    QTest::newRow("supervisor") << "MANAGER" << true << QStringList{};
    QTest::newRow("clerk without rights") << "CLERK" << false << QStringList{};
    QTest::newRow("clerk with some") << "CLERK" << false << QStringList{"FRMHDAY", "FRMCCHNR", "FRMSTU", "FRMTCH"};
    QTest::newRow("logged out") << "" << false << QStringList{"FRMCCHNR"};
  }
  void toolButtonsFollowTheMenu() {
    QFETCH(QString, user);
    QFETCH(bool, supervisor);
    QFETCH(QStringList, granted);
    qvtest::MainOnSchool m;
    QVERIFY2(m.Make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    // Windows of the modules stand in registered, so their items and buttons can be offered.
    const QStringList stand = {"frmStu", "frmTch", "frmClass", "frmMark", "frmAbsent", "frmComen", "frmGrow", "frmCcHnr"};
    for (const QString& f : stand)
      RegisterFormClass(f, [f](TdmMain&, QWidget* owner) -> QWidget* {
        auto* w = new QWidget(owner, Qt::Window);
        w->setObjectName(f);
        return w;
      });
    const auto unregister = qScopeGuard([stand] {
      for (const QString& f : stand) UnregisterFormClass(f);
    });
    for (const QString& g : granted)
      m.main->db().ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('CLERK', ?, 15)"), {g});
    TSecurityDlg* security = m.main->SecurityDlg();
    if (user.isEmpty()) {
      SysMem->UserCode = QStringLiteral("CLERK");
      SysMem->Supervisor = false;
      security->ApplyMenuRights(false);
      Q_EMIT security->AfterLogin();
      SysMem->UserCode.clear();
      security->ApplyMenuRights(true);
      Q_EMIT security->AfterLogout();
    } else {
      SysMem->UserCode = user;
      SysMem->Supervisor = supervisor;
      security->ApplyMenuRights(false);
      Q_EMIT security->AfterLogin();
    }
    int checked = 0;
    for (const TToolDef& t : ToolButtonDefs()) {
      const QString name = QLatin1String(t.Name), item = QLatin1String(t.Item);
      QToolButton* b = m.main->ToolButton(name);
      QVERIFY2(b, qPrintable(name));
      bool expected = true;
      if (name == QLatin1String("tBtnHonor")) {
        expected = !user.isEmpty() && (supervisor || granted.contains(QStringLiteral("FRMCCHNR")));
      } else if (!item.isEmpty()) {
        QAction* a = m.main->MenuItem(item);
        QVERIFY2(a, qPrintable(item));
        expected = a->isEnabled() && a->isVisible() && m.main->MenuItemAvailable(a);
      }
      QVERIFY2(b->isEnabled() == expected, qPrintable(name + (expected ? " should be enabled" : " should be disabled")));
      ++checked;
    }
    QCOMPARE(checked, int(ToolButtonDefs().size()));
    // The clerk's granted windows are offered, the others not.
    if (user == QLatin1String("CLERK") && !granted.isEmpty()) {
      QVERIFY(m.main->ToolButton(QStringLiteral("tBtnStu"))->isEnabled());
      QVERIFY(!m.main->ToolButton(QStringLiteral("tBtnMark"))->isEnabled());
    }
  }

  void initTestCase() { RegisterShellForms(); }
  void init() { shelltest::ResetSettings(); }
  void cleanup() { SysMem = nullptr; }

  // The school is closed (Exit answered Yes) while its server does not answer: the network stopped
  // passing anything and the connections stay open. Nothing is asked of the server at that point,
  // so the close neither waits for it nor shows its wait window or any word about reads or
  // changes: the connection is given up within a few seconds, and ended on the server by the
  // program's next connection once the server answers again.
  void closeWhileTheServerDoesNotAnswer() {
    if (!qvtest::FbTestDb::ServerConfigured()) QSKIP("no loopback Firebird server is configured");
    qvtest::MainOnSchool s;
    QVERIFY2(s.Make("main.fdb", qvtest::FbTestDb::Mode::Server), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = s.main->db();
    DbTarget target = DbTarget::Parse(db.DatabaseName());
    qvtest::TStallingRelay relay(target.port);
    target.port = relay.Port();
    db.Disconnect();
    db.SetDatabaseName(target.ToString());
    db.Connect();
    // Logged in (its name kept with the connection on the server), a window of its open.
    DbConnection::SetProgramLogin(SysMem->UserCode);
    s.main->RunMenuItem("frmHDay");
    QVERIFY(FindFormByName("frmHDay"));
    const qint64 attachment = db.AttachmentId();
    QVERIFY(attachment > 0);

    std::atomic<int> waitsShown{0};
    FbWait::SetHandler([&](const FbWait::TWait&, const std::function<bool()>& waiting) {
      ++waitsShown;
      while (waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return false;
    });
    const auto handlerBack = qScopeGuard([] { FbWait::SetHandler({}); });
    s.school.msgs->Texts.clear();
    relay.Stall(true);
    QElapsedTimer closing;
    closing.start();
    s.main->close();
    const qint64 tookMs = closing.elapsed();
    QCOMPARE(s.school.msgs->Texts, QStringList{QStringLiteral("SK Taman Database Will Be Disconnected !")});
    QCOMPARE(waitsShown.load(), 0);
    QVERIFY(!db.Connected());
    QVERIFY(!FindFormByName("frmHDay"));
    // Given up, not waited for: well within the time a server that answers nothing is given (45 s).
    QVERIFY2(tookMs < 10000, qPrintable(QString::number(tookMs)));
    qInfo("the close took %lld ms", tookMs);
    QVERIFY(DbConnection::GivenUpAttachments(target.ToString()).contains(attachment));

    // The server answers again: the next connection ends the one given up.
    relay.Stall(false);
    db.Connect();
    QVERIFY(DbConnection::GivenUpAttachments(target.ToString()).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"), {attachment}).toInt(),
        0, 5000);
  }

  // A window opened from the menu belongs to the main window, so clicking the main window leaves
  // it above; the modal windows too.
  void windowsBelongToTheMainWindow() {
    qvtest::MainOnSchool s;
    QVERIFY2(s.Make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    s.main->RunMenuItem("frmHDay");
    QWidget* w = FindFormByName("frmHDay");
    QVERIFY(w);
    QVERIFY(w->isWindow());
    QCOMPARE(w->parentWidget(), s.main.get());
    QVERIFY(w->isVisible());
    // The same item again brings the same window forward.
    s.main->RunMenuItem("frmHDay");
    QCOMPARE(FindFormByName("frmHDay"), w);

    QWidget* aboutParent = nullptr;
    qvtest::OnNextModal([&](QWidget* m) {
      aboutParent = m->parentWidget();
      m->close();
    });
    s.main->RunMenuItem("mniAbout");
    QCOMPARE(aboutParent, s.main.get());
  }

  // No picture named (System Configuration saved with an empty "Background Image"): the main
  // window keeps the program's own picture instead of turning black, at start and when the
  // configuration closes; a picture of the user's is shown in its style.
  void backgroundWithoutPicture() {
    qvtest::MainOnSchool s;
    QVERIFY2(s.Make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    QVERIFY(s.main->Background()->HasPicture());  // the default name, no such file: our own
    qvtest::OnNextModal([](QWidget* w) {
      auto* cnf = qobject_cast<TfrmCnf*>(w);
      QVERIFY(cnf);
      QVERIFY(cnf->cboBgImg->currentText().isEmpty());
      cnf->btnSaveClick();
    });
    s.main->RunMenuItem("frmCnf");
    QCOMPARE(TBackground::Read().Image, QString());
    QVERIFY(s.main->Background()->HasPicture());
    QCOMPARE(s.main->Background()->Style(), 2);
    {
      TfrmMain next;  // the next start
      QVERIFY(next.Background()->HasPicture());
    }

    QTemporaryDir dir;
    const QString picture = dir.filePath("bg.png");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::green);
    QVERIFY(img.save(picture));
    {
      qv::settings::RegistryKey reg;
      reg.WriteString("Default", "BackGroundImage", picture);
      reg.WriteInteger("Default", "BackGroundImageStyle", 3);
    }
    s.main->ReloadBackground(false);
    QVERIFY(s.main->Background()->HasPicture());
    QCOMPARE(s.main->Background()->Style(), 3);
    // A named file that is gone: the error, and the picture stays.
    {
      qv::settings::RegistryKey reg;
      reg.WriteString("Default", "BackGroundImage", dir.filePath("gone.png"));
    }
    s.school.msgs->Texts.clear();
    s.main->ReloadBackground(false);
    QCOMPARE(s.school.msgs->Texts, QStringList({"Cannot open file \"" + dir.filePath("gone.png") + "\"."}));
    QVERIFY(s.main->Background()->HasPicture());
    QCOMPARE(s.main->Background()->Style(), 3);
  }

  // The start does not wait for the background picture: the main window is made without it, the
  // picture is loaded a moment later without anyone asking (the login is shown by then), and a
  // picture chosen meanwhile is not put back by that load.
  void backgroundLoadedAfterTheStart() {
    qvtest::MainOnSchool s;
    QVERIFY2(s.Make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    {
      TfrmMain next;
      auto* view = next.findChild<TBackgroundView*>(QStringLiteral("bgImg"));
      QVERIFY(view);
      QVERIFY(!view->HasPicture());
      QTRY_VERIFY(view->HasPicture());
      QCOMPARE(view->Style(), 2);  // the program's own, filling the window
    }
    QTemporaryDir dir;
    const QString picture = dir.filePath("chosen.png");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QVERIFY(img.save(picture));
    {
      TfrmMain next;
      auto* view = next.findChild<TBackgroundView*>(QStringLiteral("bgImg"));
      QVERIFY(view);
      {
        qv::settings::RegistryKey reg;
        reg.WriteString("Default", "BackGroundImage", picture);
        reg.WriteInteger("Default", "BackGroundImageStyle", 3);
      }
      next.ReloadBackground(false);
      {
        qv::settings::RegistryKey reg;
        reg.WriteString("Default", "BackGroundImage", dir.filePath("gone.png"));
        reg.WriteInteger("Default", "BackGroundImageStyle", 1);
      }
      QTest::qWait(700);  // past the load of the start
      QVERIFY(view->HasPicture());
      QCOMPARE(view->Style(), 3);
    }
  }

  // The language the clerk switches to is written at once, by the tool button and by the menu
  // item alike: a program killed or a power cut afterwards starts in it.
  void languageKeptWhenSwitched() {
    auto mem = shelltest::MakeSysMem();
    QTemporaryDir dir;
    const QString dic = dir.filePath("lang.dic");
    QVERIFY(TTranslator::SaveFile(dic, {TDictionaryRow{{"File", "文件", "Fail"}}}));
    TTranslator tr(nullptr, dic);
    TTranslator* was = Translator;
    Translator = &tr;
    const auto back = qScopeGuard([was] { Translator = was; });
    const auto stored = [] { return qv::settings::RegistryKey().ReadInteger("Default", "LanguageID", -1); };
    TfrmMain main;
    main.show();
    main.ToolButton("tBtnLang")->click();
    QCOMPARE(tr.LanguageID(), int(TTranslator::Chinese));
    QCOMPARE(stored(), int(TTranslator::Chinese));
    main.MenuItem("mniMalay")->trigger();
    QCOMPARE(tr.LanguageID(), int(TTranslator::Malay));
    QCOMPARE(stored(), int(TTranslator::Malay));
    main.close();
  }

  // The shell's windows take their texts from the dictionary: the main window's menus, tool
  // buttons and their hints, the school dialogs, the Set Path question and About; the data they
  // show (the user, the date, paths) is neither translated nor collected.
  void shellTextsFromDictionary() {
    auto mem = shelltest::MakeSysMem();
    QTemporaryDir dir;
    const QString dic = dir.filePath("shell.dic");
    QVERIFY(TTranslator::SaveFile(dic, {
        TDictionaryRow{{"File", "zh", "Fail"}},
        TDictionaryRow{{"Open School", "zh", "Buka Sekolah"}},
        TDictionaryRow{{"Student", "zh", "Murid"}},
        TDictionaryRow{{"Student Maintenance", "zh", "Penyelenggaraan Murid"}},
        TDictionaryRow{{"New School", "zh", "Sekolah Baru"}},
        TDictionaryRow{{"School Name", "zh", "Nama Sekolah"}},
        TDictionaryRow{{"Data Path", "zh", "Laluan Data"}},
        TDictionaryRow{{"Enter New Path", "zh", "Masukkan Laluan Baru"}},
        TDictionaryRow{{"Current User", "zh", "Pengguna Semasa"}},
    }));
    TTranslator tr(nullptr, dic);
    tr.SetLanguageID(TTranslator::Malay);
    {
      TfrmMain main;
      main.show();
      QCOMPARE(main.MenuItem("mnuFile")->text(), QString("(&F) Fail"));
      QCOMPARE(main.MenuItem("mniOpen")->text(), QString("(&O) Buka Sekolah..."));
      QToolButton* stu = main.ToolButton("tBtnStu");
      QCOMPARE(stu->text(), QString("Murid"));
      QCOMPARE(stu->toolTip(), QString("Penyelenggaraan Murid"));
      QCOMPARE(stu->statusTip(), QString("Penyelenggaraan Murid"));

      TfrmComNew dlg;
      main.CompanyDlg()->OnInitNewCompanyDlg(&dlg);
      TranslateForm(&dlg);
      QCOMPARE(dlg.windowTitle(), QString("Sekolah Baru"));
      QCOMPARE(dlg.Label1->text(), QString("Nama Sekolah"));

      SysMem->UserCode = "MANAGER";
      SysMem->DataPath = dir.path();
      TfrmAbout about(&main);
      TranslateForm(&about);
      QStringList labels;
      for (QLabel* l : about.findChildren<QLabel*>()) labels << l->text();
      QVERIFY(labels.contains("Pengguna Semasa"));
      QVERIFY(labels.contains("Laluan Data"));
      QCOMPARE(about.lblUserID->text(), QString(": MANAGER"));
      QCOMPARE(about.lblDataPath->text(), ": " + dir.path());

      TfrmSetPath set(dir.path(), "SK");
      TranslateForm(&set);
      QString asked;
      qvtest::OnNextModal([&](QWidget* w) {
        if (auto* d = qobject_cast<QInputDialog*>(w)) asked = d->labelText();
        w->close();
      });
      set.NewPath();
      QCOMPARE(asked, QString("Masukkan Laluan Baru"));
      main.close();
    }

    // Shown in English the same windows add their interface texts to the dictionary, never the
    // data their panels and labels show.
    TTranslator en(nullptr, dir.filePath("english.dic"));
    en.SetLanguageID(TTranslator::English);
    Translator = &en;
    TfrmMain main;
    main.show();
    SysMem->UserCode = "MANAGER";
    SysMem->DataPath = dir.path();
    TfrmAbout about(&main);
    TranslateForm(&about);
    QVERIFY(en.FindRow(0, "Open School") >= 0);
    QVERIFY(en.FindRow(0, "Current User") >= 0);
    QCOMPARE(en.FindRow(0, main.StatusPanel("statDate")->text()), -1);
    QCOMPARE(en.FindRow(0, ": " + dir.path()), -1);
    QCOMPARE(en.FindRow(0, ": MANAGER"), -1);
    QCOMPARE(en.FindRow(0, about.lblPhysMem->text()), -1);
    QCOMPARE(en.FindRow(0, about.lblVersion->text()), -1);
    main.close();
    Translator = &tr;
  }
};

QV_REGISTER_TEST(tst_kdMain)
#include "tst_kdMain.moc"
