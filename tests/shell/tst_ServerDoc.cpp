// What a person does in the program when following docs/server.md, run by
// scripts/server-doc.sh between the page's commands (each function skips without it):
//   backup  the workstation that kept the school makes its backup from the menu the page names;
//   join    a workstation names the school on the server in New School, with the fields of the
//           page's table, types the server's password when asked, adds the school the
//           database holds, logs in and saves;
//   shared  a system user of the school's group (the script runs it as that user) works on the
//           school kept without a server in the shared folder, through the engine's lock folder
//           the package makes: the first makes the school, the others add it, each logs in and
//           saves.
// The script gives the page's names and its example values, moved into its scratch folder, in
// QUORVEL_DOC_* variables, and QUORVEL_SERVER_DOC (the scratch folder) itself.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ShellTestUtil.h"
#include "shell/CompDlg.h"
#include "shell/FormRegistry.h"
#include "shell/kbBackup.h"
#include "shell/kdMain.h"
#include "framework/SharedFiles.h"
#include "platform/db/FbEngine.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/TestRegistry.h"

namespace {
QString doc(const char* name) { return qEnvironmentVariable(name); }

// The menu item at a path as the page writes it ("Tools > Backup Data..."), by its caption.
QAction* docMenuItem(QMenuBar* bar, const QString& path) {
  QList<QAction*> actions = bar->actions();
  QAction* found = nullptr;
  for (const QString& part : path.split(QStringLiteral(" > "))) {
    found = nullptr;
    for (QAction* a : actions)
      if (QString(a->text()).remove(u'&') == part.trimmed()) found = a;
    if (!found) return nullptr;
    actions = found->menu() ? found->menu()->actions() : QList<QAction*>{};
  }
  return found;
}

// The edit box a label of the window names (the one beside it, in its row).
QWidget* docField(QWidget* window, const QString& label) {
  for (QLabel* l : window->findChildren<QLabel*>()) {
    if (l->text().remove(u'&') != label) continue;
    QWidget* best = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!qobject_cast<QLineEdit*>(w) || !w->isVisibleTo(window)) continue;
      const QPoint p = w->mapTo(window, QPoint(0, w->height() / 2));
      const QPoint q = l->mapTo(window, QPoint(0, l->height() / 2));
      if (std::abs(p.y() - q.y()) <= l->height() && p.x() > q.x() &&
          (!best || p.x() < best->mapTo(window, QPoint()).x()))
        best = w;
    }
    return best;
  }
  return nullptr;
}

// Each workstation its own settings folder in the scratch folder.
std::unique_ptr<TSysMem> docWorkstation(const QString& name) {
  const QString folder = QDir(doc("QUORVEL_SERVER_DOC")).filePath("ws-" + name);
  QDir().mkpath(folder);
  qputenv("QUORVEL_CONFIG_DIR", QFile::encodeName(folder));
  return shelltest::MakeSysMem(QDir(doc("QUORVEL_SERVER_DOC")).filePath("home-" + name));
}
}  // namespace

class tst_ServerDoc : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() {
    if (doc("QUORVEL_SERVER_DOC").isEmpty()) QSKIP("run by scripts/server-doc.sh");
    RegisterShellForms();
  }
  void cleanup() {
    SysMem = nullptr;
    SetLoginPromptHook({});
  }

  // The school as it was kept on one workstation (made there, with a student's worth of data in
  // its profile), and its backup through the page's menu item; the archive's path is written to
  // <scratch>/archive for the script.
  void backup() {
    auto mem = docWorkstation("old");
    const QString data = QDir(doc("QUORVEL_SERVER_DOC")).filePath("old/SKTamanDesa");
    QVERIFY(QDir().mkpath(data));
    shelltest::MessageRecorder msgs;
    TfrmMain main;
    main.CompanyDlg()->NewDialog = [&] {
      return SaveCompanyEntry(doc("QUORVEL_DOC_SCHOOL"), data, data + "/" + doc("QUORVEL_DOC_DBFILE"), true, true).Saved();
    };
    shelltest::LoginAnswers login("MANAGER", "QUILTED");
    shelltest::NewPasswordAnswers newPassword("Baru-123");
    QVERIFY2(main.Startup(), qPrintable(msgs.Texts.join('|')));
    // New School kept the school's name in its profile; the address is added to it.
    QCOMPARE(main.db().Scalar("SELECT COUNT(*) FROM Company").toInt(), 1);
    main.db().ExecuteNonQuery("UPDATE Company SET Address1 = 'Jalan Satu'");

    QAction* item = docMenuItem(main.menuBar(), doc("QUORVEL_DOC_MENU_BACKUP"));
    QVERIFY2(item && item->isVisible() && item->isEnabled(), qPrintable("no menu item " + doc("QUORVEL_DOC_MENU_BACKUP")));
    QString archive;
    qvtest::OnNextModalOf<TfrmBackup>([&](TfrmBackup* w) {
      archive = w->edtDestDir->text();
      w->btnBackup->click();
      if (w->isVisible()) w->close();
    });
    item->trigger();
    QVERIFY2(QFileInfo::exists(archive), qPrintable(msgs.Texts.join('|')));
    QFile out(QDir(doc("QUORVEL_SERVER_DOC")).filePath("archive"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QFile::encodeName(archive));
    main.CompanyDlg()->DoClose(true);
  }

  // A system user (QUORVEL_DOC_WORKSTATION, his name) on the school kept without a server
  // (QUORVEL_DOC_DATAPATH, QUORVEL_DOC_DATABASE): the engine's lock folder is the program's own,
  // not one of his; the first user makes the school in New School, the others add the school the
  // database holds; each logs in, finds what the users before him saved and saves his name.
  void shared() {
    const FbEngine::TLockFolder locks = FbEngine::UseProgramLockFolder();
    QVERIFY2(locks.problem.isEmpty(), qPrintable(locks.problem));
    QCOMPARE(locks.path, FbEngine::ProgramLockFolder());
    const QString user = doc("QUORVEL_DOC_WORKSTATION");
    auto mem = docWorkstation(user);
    const QString data = doc("QUORVEL_DOC_DATAPATH"), database = doc("QUORVEL_DOC_DATABASE");
    QString why;
    QVERIFY2(MakeSharedFolder(data, &why), qPrintable(why));
    const bool first = !QFileInfo::exists(database);
    shelltest::MessageRecorder msgs;
    shelltest::LoginAnswers login("MANAGER", first ? "QUILTED" : "Baru-123");
    shelltest::NewPasswordAnswers newPassword("Baru-123");
    TfrmMain main;
    main.CompanyDlg()->NewDialog = [&] {
      return SaveCompanyEntry(doc("QUORVEL_DOC_SCHOOL"), data, database, true, true).Saved();
    };
    QVERIFY2(main.Startup(), qPrintable(msgs.Texts.join('|')));
    QCOMPARE(main.windowTitle(), "Quorvel - " + doc("QUORVEL_DOC_SCHOOL"));
    // New School keeps the school's name in its profile: one profile, which each user adds to.
    QCOMPARE(main.db().Scalar("SELECT COUNT(*) FROM Company").toInt(), 1);
    if (first) main.db().ExecuteNonQuery("UPDATE Company SET Address1 = ?", {user});
    QCOMPARE(main.db().Scalar("SELECT Address1 FROM Company").toString().trimmed(), doc("QUORVEL_DOC_EXPECT"));
    main.db().ExecuteNonQuery("UPDATE Company SET Address2 = ?", {user});
    main.CompanyDlg()->DoClose(true);
  }

  // A workstation (QUORVEL_DOC_WORKSTATION) names the school: Create New in the list (the
  // first start shows New School straight away), the fields of the page's table, the server's
  // password at "Login*", Yes to adding the school the database holds, the school's own login,
  // then a save of its profile (QUORVEL_DOC_SAVE "field=value") and what the others saved
  // (QUORVEL_DOC_EXPECT "field=value,...").
  void join() {
    auto mem = docWorkstation(doc("QUORVEL_DOC_WORKSTATION"));
    const QStringList fields = doc("QUORVEL_DOC_FIELDS").split(u'|');
    QCOMPARE(fields.size(), 5);
    const QStringList values = {doc("QUORVEL_DOC_SCHOOL"), doc("QUORVEL_DOC_SERVER"), doc("QUORVEL_DOC_PORT"),
                                doc("QUORVEL_DOC_DATAPATH"), doc("QUORVEL_DOC_DATABASE")};
    QStringList missing;
    qvtest::OnNextModalOf<TfrmComNew>([&](TfrmComNew* dlg) {
      auto type = [&](int i) {
        auto* e = qobject_cast<QLineEdit*>(docField(dlg, fields[i]));
        if (!e) return void(missing << fields[i]);
        e->selectAll();  // typed over what the field holds (Database: the hint the Data Path left)
        QTest::keyClicks(e, values[i]);
      };
      type(0);
      type(1);
      type(2);
      // Data Path: "...", New Path, the folder typed, Ok.
      QWidget* path = docField(dlg, fields[3]);
      if (!path) missing << fields[3];
      qvtest::OnNextModalOf<TfrmSetPath>([&](TfrmSetPath* set) {
        qvtest::OnNextModalOf<QInputDialog>([&](QInputDialog* ask) {
          ask->setTextValue(values[3]);
          ask->accept();
        });
        set->findChild<QPushButton*>("btnNewPath")->click();
        set->findChild<QPushButton*>("btnOk")->click();
      });
      dlg->btnDataPath->click();
      type(4);
      dlg->btnSave->click();
      if (dlg->isVisible()) dlg->reject();
    });
    QStringList prompts;
    SetLoginPromptHook([&](const QString& caption, int, TLoginEntry& e) {
      prompts << caption;
      e.Name = caption == "Login*" ? "SYSDBA" : "MANAGER";
      e.Password = caption == "Login*" ? qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD") : QStringLiteral("Baru-123");
      return true;
    });
    shelltest::MessageRecorder msgs;
    {
      TfrmMain main;
      QVERIFY2(main.Startup(), qPrintable(msgs.Texts.join('|')));
      QVERIFY2(missing.isEmpty(), qPrintable("New School has no field " + missing.join(", ")));
      QCOMPARE(prompts, QStringList({"Login*", "Login"}));
      QCOMPARE(msgs.Texts.size(), 1);
      QVERIFY2(msgs.Texts[0].contains("It holds the school " + doc("QUORVEL_DOC_SCHOOL") + "."), qPrintable(msgs.Texts[0]));
      QCOMPARE(main.windowTitle(), "Quorvel - " + doc("QUORVEL_DOC_SCHOOL"));
      const QString save = doc("QUORVEL_DOC_SAVE");
      main.db().ExecuteNonQuery("UPDATE Company SET " + save.section('=', 0, 0) + " = ?", {save.section('=', 1)});
      for (const QString& e : doc("QUORVEL_DOC_EXPECT").split(u',', Qt::SkipEmptyParts))
        QCOMPARE(main.db().Scalar("SELECT " + e.section('=', 0, 0) + " FROM Company").toString().trimmed(), e.section('=', 1));
      main.CompanyDlg()->DoClose(true);
    }
    // The list keeps the school as the page says, and the server's password is kept.
    qv::settings::IniFile ini;
    QCOMPARE(ini.ReadString("Company List", values[0]),
             values[1] + (values[2].isEmpty() ? QString() : "/" + values[2]) + ":" + values[3] + ";" + values[4]);
    QVERIFY(ini.ValueExists("Default", "SYSDBA"));
  }
};

QV_REGISTER_TEST(tst_ServerDoc)
#include "tst_ServerDoc.moc"
