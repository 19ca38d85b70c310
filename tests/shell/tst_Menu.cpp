// The main menu table and the menu rights rule.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "ShellTestUtil.h"
#include "framework/Translat.h"
#include "shell/FormRegistry.h"
#include "shell/MenuRights.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "shell/kdMenuDef.h"
#include "platform/widgets/Tag.h"
#include "tests/support/TestRegistry.h"

using qv::widgets::GetTag;

namespace {
// The visible items of a menu, as "name" lists per submenu path, depth first.
QStringList visibleTree(const QList<QAction*>& items, const QString& prefix = {}) {
  QStringList out;
  for (QAction* a : items) {
    if (!a->isVisible()) continue;
    const QString path = prefix + a->objectName();
    out << path;
    if (a->menu()) out += visibleTree(a->menu()->actions(), path + u'/');
  }
  return out;
}
}  // namespace

class tst_Menu : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() { shelltest::ResetSettings(); }

  // The table holds the whole tree: 269 items, 241 leaves (18 separators), 28 submenus, and the
  // rights classes of the non-zero Tags.
  void table() {
    int items = 0, leaves = 0, separators = 0, submenus = 0;
    QMap<int, QStringList> byTag;
    for (const TMenuDef& d : MainMenuDefs()) {
      ++items;
      if (d.Cmd == TMenuCmd::Submenu) ++submenus; else ++leaves;
      if (d.Cmd == TMenuCmd::Separator) ++separators;
      if (d.Tag != 0) byTag[d.Tag] << QLatin1String(d.Name);
      QVERIFY2(d.Cmd != TMenuCmd::Separator || QString::fromLatin1(d.Caption) == "-", d.Name);
    }
    QCOMPARE(items, 269);
    QCOMPARE(leaves, 241);
    QCOMPARE(separators, 18);
    QCOMPARE(submenus, 28);
    QCOMPARE(byTag[1], QStringList({"mniNew", "mniOpen", "mniClose", "mniLogin", "mniChgPass", "mniExit", "mniReIndex",
                                    "mnuChgLang", "mniEnglish", "mniCloseAll", "mniHideAll", "mniShowAll",
                                    "mniWindowList", "mniAbout"}));
    QCOMPARE(byTag[2], QStringList({"mniChinese"}));
    QCOMPARE(byTag[3], QStringList({"mniMalay"}));
    QCOMPARE(byTag[8].size(), 14);
    QCOMPARE(byTag[9], QStringList({"frmUpdStuID", "frmUpdTchID"}));
    QCOMPARE(MenuFormName("repTPSubj", false), QString("repTPSubject"));
    QCOMPARE(MenuFormName("repPNRdRwdstuLs", false), QString("repPNRdRwStuLs"));
    QCOMPARE(MenuFormName("kbRestore", false), QString("frmRestore"));
    QCOMPARE(MenuFormName("frmAbsent", true), QString("frmAbsentQ"));
    QCOMPARE(MenuFormName("frmAbsent", false), QString("frmAbsent"));
  }

  // The users dialog offers the 192 Tag-0 leaves, by caption without "&" and ".".
  void grantable() {
    QMenuBar bar;
    BuildMainMenu(&bar, {});
    const QList<TFormRights> list = CollectFormRights(&bar);
    QCOMPARE(list.size(), 192);
    bool found = false;
    for (const TFormRights& r : list) {
      QVERIFY(!r.Text.contains(u'&') && !r.Text.contains(u'.'));
      if (r.FormName == "FRMSTU") {
        QCOMPARE(r.Text, QString("Student Maintenance"));
        found = true;
      }
      QVERIFY(r.FormName != "MNIUSER" && r.FormName != "FRMUPDSTUID");
    }
    QVERIFY(found);
    for (int i = 1; i < list.size(); ++i) QVERIFY(list[i - 1].Text.compare(list[i].Text, Qt::CaseInsensitive) <= 0);
  }

  // The rule, per Tag class and kind of user.
  void rule_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("shown");
    const struct { const char* who; const char* item; bool shown; } rows[] = {
        {"ordinary", "frmStu", true},       // granted (Rights 0 still counts)
        {"ordinary", "frmTch", false},      // not granted
        {"ordinary", "frmCnf", false},      // Tag 8, not granted
        {"ordinary", "mniUser", true},      // Tag 8, granted row
        {"ordinary", "frmUpdStuID", false}, // Tag 9, even granted
        {"ordinary", "mniAbout", true},     // Tag 1
        {"ordinary", "N4", false},          // separators are Tag 0
        {"supervisor", "frmTch", true},
        {"supervisor", "frmCnf", true},
        {"supervisor", "frmUpdStuID", false},
        {"supervisor", "N4", true},
        {"service", "frmUpdStuID", true},
        {"service", "frmUpdTchID", true},
        {"logout", "frmStu", false},
        {"logout", "mniUser", false},
        {"logout", "mniAbout", true},
        {"logout", "mniChinese", true},
    };
    for (const auto& r : rows)
      QTest::addRow("%s %s", r.who, r.item) << QString(r.who) << QString(r.item) << r.shown;
  }
  void rule() {
    QFETCH(QString, who);
    QFETCH(QString, item);
    QFETCH(bool, shown);
    QMenuBar bar;
    BuildMainMenu(&bar, {});
    TMenuRightsInput in;
    in.Granted = {"FRMSTU", "MNIUSER", "FRMUPDSTUID"};
    in.Supervisor = who == "supervisor";
    in.ServiceUser = who == "service";
    in.Logout = who == "logout";
    ApplyMenuRules(&bar, in);
    QAction* a = FindMenuAction(&bar, item);
    QVERIFY(a);
    QCOMPARE(a->isVisible(), shown);
    QCOMPARE(a->isEnabled(), shown);
  }

  // A submenu shows when one of its items does; an unavailable item stays visible but disabled;
  // a negative Tag is never shown.
  void submenusAndAvailability() {
    QMenuBar bar;
    BuildMainMenu(&bar, {});
    qv::widgets::SetTag(FindMenuAction(&bar, "mniAbout"), -1);
    TMenuRightsInput in;
    in.Granted = {"FRMTBLRACE"};
    in.Available = [](QAction* a) { return a->objectName() != "frmTblRace"; };
    ApplyMenuRules(&bar, in);
    QVERIFY(FindMenuAction(&bar, "mnuGen")->isVisible());
    QVERIFY(FindMenuAction(&bar, "mnuTable")->isVisible());
    QVERIFY(FindMenuAction(&bar, "mnuSetup")->isVisible());
    QVERIFY(!FindMenuAction(&bar, "mnuStu")->isVisible());
    QVERIFY(!FindMenuAction(&bar, "mnuReport")->isVisible());
    QVERIFY(FindMenuAction(&bar, "frmTblRace")->isVisible());
    QVERIFY(!FindMenuAction(&bar, "frmTblRace")->isEnabled());
    QVERIFY(!FindMenuAction(&bar, "mniAbout")->isVisible());
  }

  void languageButton();

  // The main window's menus: with a school open, a user without any rights rows sees File
  // (without separators), Tools with Rebuild Index alone, Windows with the language submenu and
  // the four window commands, and About; logged out, the school commands go too.
  void mainWindowWithoutRights() {
    auto mem = shelltest::MakeSysMem();
    TfrmMain main;
    SysMem->CompanyName = "Sekolah";
    SysMem->UserCode = "GURU";
    SysMem->Supervisor = SysMem->ServiceUser = false;
    main.SecurityDlg()->ApplyMenuRights(false);
    QCOMPARE(visibleTree(main.menuBar()->actions()),
             QStringList({"mnuFile", "mnuFile/mniNew", "mnuFile/mniOpen", "mnuFile/mniClose", "mnuFile/mniLogin",
                          "mnuFile/mniChgPass", "mnuFile/mniExit", "mnuTools", "mnuTools/mniReIndex", "mnuWindows",
                          "mnuWindows/mnuChgLang", "mnuWindows/mnuChgLang/mniEnglish",
                          "mnuWindows/mnuChgLang/mniChinese", "mnuWindows/mnuChgLang/mniMalay",
                          "mnuWindows/mniCloseAll", "mnuWindows/mniHideAll", "mnuWindows/mniShowAll",
                          "mnuWindows/mniWindowList", "mniAbout"}));
    for (const char* b : {"tBtnStu", "tBtnTch", "tBtnClass", "tBtnMark", "tBtnAttend", "tBtnComen", "tBtnHW"})
      QVERIFY2(!main.ToolButton(b)->isEnabled(), b);
    QVERIFY(main.ToolButton("tBtnExit")->isEnabled());

    SysMem->CompanyName.clear();
    main.SecurityDlg()->ApplyMenuRights(true);
    QVERIFY(!main.MenuItem("mniClose")->isVisible());
    QVERIFY(!main.MenuItem("mniLogin")->isVisible());
    QVERIFY(!main.MenuItem("mniReIndex")->isVisible());
    QVERIFY(!main.MenuItem("mnuTools")->isVisible());
    QVERIFY(main.MenuItem("mniNew")->isVisible());
    SysMem = nullptr;
  }

  // A registered window enables its item and tool button; an unregistered one leaves the item
  // visible and disabled.
  void registeredWindowEnablesItem() {
    auto mem = shelltest::MakeSysMem();
    TfrmMain main;
    SysMem->CompanyName = "Sekolah";
    SysMem->Supervisor = true;
    main.SecurityDlg()->ApplyMenuRights(false);
    QVERIFY(main.MenuItem("frmStu")->isVisible());
    QVERIFY(!main.MenuItem("frmStu")->isEnabled());
    QVERIFY(!main.ToolButton("tBtnStu")->isEnabled());
    RegisterFormClass("frmStu", [](TdmMain&, QWidget* owner) -> QWidget* {
      auto* w = new QWidget(owner, Qt::Window);
      return w;
    });
    main.SecurityDlg()->ApplyMenuRights(false);
    QVERIFY(main.MenuItem("frmStu")->isEnabled());
    QVERIFY(main.ToolButton("tBtnStu")->isEnabled());
    main.RunMenuItem("frmStu");
    QWidget* opened = FindFormByName("frmStu");
    QVERIFY(opened);
    main.RunMenuItem("frmStu");  // a second click brings the same window forward
    int count = 0;
    for (QWidget* w : ScreenForms()) count += w->objectName() == "frmStu";
    QCOMPARE(count, 1);
    delete opened;
    UnregisterFormClass("frmStu");
    // The shell's own registrations: the user listing and the report-format command.
    QVERIFY(!main.MenuItemAvailable(main.MenuItem("repUserLs")));
    RegisterShellForms();
    QVERIFY(main.MenuItemAvailable(main.MenuItem("repUserLs")));
    QVERIFY(main.MenuItemAvailable(main.MenuItem("frmRbRepIO")));
    UnregisterFormClass("repUserLs");
    RegisterMenuCommand("frmRbRepIO", {});
    SysMem = nullptr;
  }
};

// The Language button steps English, Chinese, Malay and back; the dictionary editor is refused
// while another language than English is chosen.
void tst_Menu::languageButton() {
  auto mem = shelltest::MakeSysMem();
  TTranslator tr;
  TfrmMain main;
  QCOMPARE(tr.LanguageID(), 0);
  main.ToolButton("tBtnLang")->click();
  QCOMPARE(tr.LanguageID(), 1);
  QVERIFY(main.MenuItem("mniChinese")->isChecked());
  {
    shelltest::MessageRecorder msgs;
    main.RunMenuItem("mniEditDictionary");
    QVERIFY(msgs.Texts.isEmpty());  // hidden from a user without rights: nothing runs
    SysMem->Supervisor = true;
    main.SecurityDlg()->ApplyMenuRights(false);
    main.RunMenuItem("mniEditDictionary");
    QCOMPARE(msgs.Texts, QStringList({"Please change language setting to English."}));
  }
  main.ToolButton("tBtnLang")->click();
  QCOMPARE(tr.LanguageID(), 2);
  QVERIFY(main.MenuItem("mniMalay")->isChecked());
  main.ToolButton("tBtnLang")->click();
  QCOMPARE(tr.LanguageID(), 0);
  QVERIFY(main.MenuItem("mniEnglish")->isChecked());
  SysMem = nullptr;
}

QV_REGISTER_TEST(tst_Menu)
#include "tst_Menu.moc"
