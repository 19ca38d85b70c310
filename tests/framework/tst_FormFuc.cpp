#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <QScopeGuard>
#include <memory>
#include <vector>

#include "framework/FormFuc.h"
#include "framework/ProgressDlg.h"
#include "framework/SysMems.h"
#include "framework/WaitDlg.h"
#include "framework/WinList.h"
#include "framework/kvFrm.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/Tag.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/TestRegistry.h"

using qv::widgets::SetTag;

namespace {
QWidget* makeForm(QWidget* parent = nullptr, const QString& title = {}) {
  auto* w = new QWidget(parent, Qt::Window);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setWindowTitle(title);
  return w;
}
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
}  // namespace

class tst_FormFuc : public QObject {
  Q_OBJECT
  std::unique_ptr<TSysMem> sysMem_;
  std::vector<QPointer<QWidget>> made_;

  void closeMade() {
    for (auto& w : made_) delete w.data();
    made_.clear();
    SetMainForm(nullptr);
    flushDeletes();
  }

 private Q_SLOTS:
  void initTestCase() {
    sysMem_ = std::make_unique<TSysMem>(nullptr, [](const QString&) { return QDir::tempPath(); });
    SysMem = sysMem_.get();
  }
  void cleanupTestCase() {
    SysMem = nullptr;
    sysMem_.reset();
  }
  void init() {
    flushDeletes();
    QCOMPARE(FormCount(), 0);
  }
  void cleanup() { closeMade(); }

  // With exactly ten forms open (hidden ones and the main window count) an eleventh opens; with
  // eleven open the next is refused with "Too many forms opened !".
  void windowLimit() {
    QStringList shown;
    qvtest::MessageHookGuard guard([&](TMsgKind, const QString& msg, QMessageBox::StandardButtons) {
      shown << msg;
      return QMessageBox::Ok;
    });
    auto* main = makeForm();
    made_.push_back(main);
    SetMainForm(main);
    for (int i = 1; i < 10; ++i) made_.push_back(makeForm());
    QCOMPARE(FormCount(), 10);
    int created = 0;
    auto factory = [&](QWidget* owner) -> QWidget* {
      ++created;
      return makeForm(owner);
    };
    QWidget* eleventh = ShowForm(nullptr, factory, QStringLiteral("frmEleven"));
    QVERIFY(eleventh);
    made_.push_back(eleventh);
    QVERIFY(eleventh->isVisible());
    QCOMPARE(eleventh->objectName(), QStringLiteral("frmEleven"));
    QCOMPARE(FormCount(), 11);
    QVERIFY(shown.isEmpty());
    QVERIFY(!ShowForm(nullptr, factory, QStringLiteral("frmTwelve")));
    QCOMPARE(shown, QStringList{QStringLiteral("Too many forms opened !")});
    QCOMPARE(created, 1);
    // Closing one makes room again (before it is actually deleted).
    made_.back()->close();
    QVERIFY(ShowForm(nullptr, factory, QStringLiteral("frmTwelve")));
    made_.push_back(FindFormByName(QStringLiteral("FRMTWELVE")));
  }

  // A name already open is brought to the front (restored when minimised); nothing is created.
  void showFormReusesOpenWindow() {
    int created = 0;
    auto factory = [&](QWidget* owner) -> QWidget* {
      ++created;
      return makeForm(owner, QStringLiteral("Students"));
    };
    QWidget* first = ShowForm(nullptr, factory, QStringLiteral("frmStu"));
    made_.push_back(first);
    first->showMinimized();
    QVERIFY(first->isMinimized());
    QWidget* again = ShowForm(nullptr, factory, QStringLiteral("FRMSTU"));
    QCOMPARE(again, first);
    QCOMPARE(created, 1);
    QVERIFY(!first->isMinimized());
    QVERIFY(first->isVisible());
  }

  // While the form is made the wait window is up and the other windows are disabled.
  void waitWindowWhileCreating() {
    auto* other = makeForm();
    made_.push_back(other);
    other->show();
    bool sawWait = false, otherDisabled = false;
    QWidget* f = ShowForm(nullptr, [&](QWidget* owner) -> QWidget* {
      sawWait = FindFormByName(QStringLiteral("frmWaitDlg")) != nullptr;
      otherDisabled = !other->isEnabled();
      return makeForm(owner);
    }, QStringLiteral("frmNew"));
    made_.push_back(f);
    QVERIFY(sawWait);
    QVERIFY(otherDisabled);
    QVERIFY(other->isEnabled());
    flushDeletes();
    QVERIFY(!FindFormByName(QStringLiteral("frmWaitDlg")));
  }

  // A modal form: reused by name, no window limit, the caller keeps it.
  void showFormModal() {
    int created = 0;
    auto factory = [&](QWidget* owner) -> QWidget* {
      ++created;
      auto* d = new QDialog(owner);
      d->setWindowTitle(QStringLiteral("Modal"));
      return d;
    };
    for (int i = 0; i < 11; ++i) made_.push_back(makeForm());
    qvtest::OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    QWidget* dlg = ShowFormModal(nullptr, factory, QStringLiteral("dlgModal"));
    QVERIFY(dlg);
    made_.push_back(dlg);
    QCOMPARE(dlg->objectName(), QStringLiteral("dlgModal"));
    QVERIFY(!QApplication::overrideCursor());
    qvtest::OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QCOMPARE(ShowFormModal(nullptr, factory, QStringLiteral("dlgModal")), dlg);
    QCOMPARE(created, 1);
  }

  // Any other window is shown modally and waited for until it is closed; one that frees itself
  // on closing is gone then, one that stays is the caller's.
  void showFormModalWindow() {
    bool upWhileWaiting = false;
    qvtest::OnNextModal([&](QWidget* w) {
      upWhileWaiting = w->objectName() == QLatin1String("frmModal") && w->isVisible() &&
                       w->windowModality() == Qt::ApplicationModal;
      w->close();
    });
    QWidget* freed = ShowFormModal(
        nullptr,
        [](QWidget* owner) -> QWidget* {
          auto* w = new QWidget(owner, Qt::Window);
          w->setAttribute(Qt::WA_DeleteOnClose);
          return w;
        },
        QStringLiteral("frmModal"));
    QVERIFY(upWhileWaiting);
    QVERIFY(!freed);
    QVERIFY(!FindFormByName(QStringLiteral("frmModal")));
    qvtest::OnNextModal([](QWidget* w) { w->close(); });
    std::unique_ptr<QWidget> kept(ShowFormModal(
        nullptr, [](QWidget* owner) -> QWidget* { return new QWidget(owner, Qt::Window); }, QStringLiteral("frmKept")));
    QVERIFY(kept);
    QVERIFY(!kept->isVisible());
    QVERIFY(!QApplication::overrideCursor());
  }

  void placeBelowMainForm() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect geo = screen->geometry();
    const QRect avail = screen->availableGeometry();
    auto* main = makeForm();
    made_.push_back(main);
    SetMainForm(main);
    main->setGeometry(50, 20, 400, 100);
    main->show();
    auto* form = makeForm();
    made_.push_back(form);
    form->resize(300, 200);
    PlaceBelowMainForm(form);
    QCOMPARE(form->x(), geo.x() + (geo.width() - form->frameGeometry().width()) / 2);
    QCOMPARE(form->y(), main->frameGeometry().bottom() + 2);
    // Too low: kept above the bottom of the available area less 3.
    main->move(50, avail.bottom() - 120);
    PlaceBelowMainForm(form);
    QCOMPARE(form->y(), avail.y() + avail.height() - 3 - form->frameGeometry().height());
    // A form centred on the screen is left where it is.
    auto* centred = makeForm();
    made_.push_back(centred);
    centred->setProperty("Position", int(TPosition::poScreenCenter));
    centred->move(7, 9);
    PlaceBelowMainForm(centred);
    QCOMPARE(centred->pos(), QPoint(7, 9));
    // The main window itself is never moved.
    const QPoint mainPos = main->pos();
    PlaceBelowMainForm(main);
    QCOMPARE(main->pos(), mainPos);
  }

  // The wait window draws with what every font has: its picture is the style's icon, its text
  // plain dots; no character is missing from its font (no empty squares).
  void waitWindowGlyphs() {
    TfrmWaitDlg wait;
    wait.show();
    using A = TfrmWaitDlg::Animation;
    for (A a : {A::FindFolder, A::FindFile, A::FindComputer, A::CopyFiles, A::CopyFile, A::RecycleFile}) {
      wait.SelectAnimation(a);
      for (int frame = 0; frame < 4; ++frame) {
        const QString text = wait.Animate1->text();
        const QFontMetrics fm(wait.Animate1->font());
        for (char32_t c : text.toUcs4()) QVERIFY2(fm.inFontUcs4(c), qPrintable(QString::number(c, 16)));
        QVERIFY(!wait.imgAnimate->pixmap().isNull());
        QTest::qWait(70);
      }
    }
  }

  // The wait window reads whole: its title, in the bold title font a window manager draws, has
  // room beside the frame's icon and buttons, also once made longer by a translation; its text
  // shows every line, a long file name never cut; and it never goes beyond the screen.
  void waitWindowReadsWhole() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto titleRoom = [](const QString& title) {
      int room = 0;
      for (QFont font : {QApplication::font(), QFontDatabase::systemFont(QFontDatabase::TitleFont)}) {
        font.setBold(true);
        const QFontMetrics fm(font);
        room = std::max(room, fm.horizontalAdvance(title) + 3 * fm.height());
      }
      return room;
    };
    auto onScreen = [&](const QWidget& w) { return screen.contains(w.frameGeometry()); };
    {
      TfrmWaitDlg wait;
      wait.show();
      QVERIFY2(wait.width() >= titleRoom(wait.windowTitle()), qPrintable(QString::number(wait.width())));
      QVERIFY(onScreen(wait));
      const QString translated = QStringLiteral("Sila Tunggu Sebentar, Data Sedang Dikumpulkan...");
      wait.hide();
      wait.setWindowTitle(translated);
      wait.show();
      QVERIFY2(wait.width() >= titleRoom(translated), qPrintable(QString::number(wait.width())));
      QVERIFY(onScreen(wait));
    }
    const QString file = QStringLiteral("/home/clerk/Documents/Mark Sheets/2026/") +
                         QStringLiteral("1ACH01-20261_Bahasa_Cina_Ujian_Pertama_Semester_Satu.xlsx");
    const QString endless = QString(300, u'W');
    for (const QString& text : {QStringLiteral("Preparing the report's pages"), QStringLiteral("Reading ") + file, endless}) {
      TfrmWaitDlg wait;
      wait.SetWaitText(text);
      wait.show();
      const QFontMetrics fm(wait.lblWhat->font());
      int widest = 0;
      for (const QString& word : text.split(u' ')) widest = std::max(widest, fm.horizontalAdvance(word));
      QVERIFY2(onScreen(wait), qPrintable(text.left(20)));
      QVERIFY2(wait.lblWhat->height() >= wait.lblWhat->heightForWidth(wait.lblWhat->width()), qPrintable(text.left(20)));
      if (text == endless) {
        QCOMPARE(wait.frameGeometry().width(), screen.width());  // as wide as it may be
      } else {
        QVERIFY2(wait.lblWhat->width() >= widest, qPrintable(text.left(20)));
        QVERIFY(wait.width() >= titleRoom(wait.windowTitle()));
      }
    }
  }

  void closeAllForms() {
    auto* main = makeForm();
    made_.push_back(main);
    SetMainForm(main);
    QPointer<QWidget> owned = makeForm(main);
    QPointer<QWidget> a = makeForm(), b = makeForm();
    made_.push_back(a);
    made_.push_back(b);
    for (QWidget* w : {main, owned.data(), a.data(), b.data()}) w->show();
    QStringList shown;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    qvtest::MessageHookGuard guard([&](TMsgKind, const QString& msg, QMessageBox::StandardButtons) {
      shown << msg;
      return answer;
    });
    QVERIFY(!CloseAllForms(true));
    QCOMPARE(shown, QStringList{QStringLiteral("All Windows Will Be Closed !")});
    flushDeletes();
    QVERIFY(a && b && a->isVisible());
    answer = QMessageBox::Ok;
    QVERIFY(CloseAllForms(true));
    flushDeletes();
    QVERIFY(!a && !b);
    QVERIFY(owned && owned->isVisible());
    QVERIFY(main->isVisible());
    // With only the main window and its own windows left nothing is asked.
    shown.clear();
    QVERIFY(CloseAllForms(true));
    QVERIFY(shown.isEmpty());
  }

  // A window opened through ShowForm with the application (or nothing) for owner belongs to the
  // main window, so it stays above it; it is still a module window that CloseAllForms closes and
  // HideAllForms hides. A window given its own owner keeps it.
  void showFormOwnedByMainWindow() {
    auto* main = makeForm();
    made_.push_back(main);
    SetMainForm(main);
    main->show();
    auto factory = [](QWidget* owner) -> QWidget* { return makeForm(owner); };
    QPointer<QWidget> fromApp = ShowForm(qApp, factory, QStringLiteral("frmFromApp"));
    QPointer<QWidget> fromNone = ShowForm(nullptr, factory, QStringLiteral("frmFromNone"));
    QVERIFY(fromApp && fromNone);
    for (QWidget* w : {fromApp.data(), fromNone.data()}) {
      QCOMPARE(w->parentWidget(), main);
      QVERIFY(w->isWindow());
      QVERIFY(w->isVisible());
    }
    auto* other = makeForm();
    made_.push_back(other);
    QPointer<QWidget> fromOther = ShowForm(other, factory, QStringLiteral("frmFromOther"));
    QCOMPARE(fromOther->parentWidget(), other);
    HideAllForms();
    QVERIFY(!fromApp->isVisible() && !fromNone->isVisible());
    QVERIFY(main->isVisible());
    ShowAllForms();
    QVERIFY(fromApp->isVisible());
    QStringList shown;
    qvtest::MessageHookGuard guard([&](TMsgKind, const QString& msg, QMessageBox::StandardButtons) {
      shown << msg;
      return QMessageBox::Ok;
    });
    QVERIFY(CloseAllForms(true));
    QCOMPARE(shown, QStringList{QStringLiteral("All Windows Will Be Closed !")});
    flushDeletes();
    QVERIFY(!fromApp && !fromNone && !fromOther);
    QVERIFY(main->isVisible());
  }

  void hideAndShowAll() {
    auto* main = makeForm();
    made_.push_back(main);
    SetMainForm(main);
    auto* a = makeForm();
    auto* hiddenBefore = makeForm();
    made_.push_back(a);
    made_.push_back(hiddenBefore);
    main->show();
    a->show();
    HideAllForms();
    QVERIFY(main->isVisible());
    QVERIFY(!a->isVisible());
    ShowAllForms();
    QVERIFY(a->isVisible());
    QVERIFY(!hiddenBefore->isVisible());
  }

  void enableControlsByTag_data() {
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<bool>("service");
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<bool>("tag1");
    QTest::addColumn<bool>("tag8");
    QTest::addColumn<bool>("tag9");
    QTest::newRow("user inserting") << false << false << true << true << false << false;
    QTest::newRow("user editing") << false << false << false << false << false << false;
    QTest::newRow("supervisor inserting") << true << false << true << true << true << false;
    QTest::newRow("supervisor editing") << true << false << false << false << false << false;
    QTest::newRow("service editing") << false << true << false << false << true << true;
    QTest::newRow("service inserting") << false << true << true << true << true << true;
  }
  void enableControlsByTag() {
    QFETCH(bool, supervisor);
    QFETCH(bool, service);
    QFETCH(bool, inserting);
    QFETCH(bool, tag1);
    QFETCH(bool, tag8);
    QFETCH(bool, tag9);
    SysMem->Supervisor = supervisor;
    SysMem->ServiceUser = service;
    QWidget form;
    auto* e1 = new QLineEdit(&form);
    SetTag(e1, -1);  // key, and the first focus when it is enabled
    auto* e8 = new QLineEdit(&form);
    SetTag(e8, 8);
    auto* e9 = new QLineEdit(&form);
    SetTag(e9, 9);
    auto* other = new QLineEdit(&form);
    SetTag(other, -5);
    other->setEnabled(true);
    QWidget* focus = EnableControlsByTag(&form, inserting);
    QCOMPARE(e1->isEnabled(), tag1);
    QCOMPARE(e8->isEnabled(), tag8);
    QCOMPARE(e9->isEnabled(), tag9);
    QVERIFY(other->isEnabled());
    QCOMPARE(focus, tag1 ? static_cast<QWidget*>(e1) : static_cast<QWidget*>(other));
    SysMem->Supervisor = false;
    SysMem->ServiceUser = false;
  }

  void enableTabSheets() {
    QTabWidget tabs;
    auto* p1 = new QWidget;
    auto* p2 = new QWidget;
    SetTag(p2, 99);
    tabs.addTab(p1, QStringLiteral("One"));
    tabs.addTab(p2, QStringLiteral("Two"));
    EnableTabSheets(&tabs, false);
    QVERIFY(!p1->isEnabled());
    QVERIFY(p2->isEnabled());
  }

  // The title-bar command becomes an action of the window, shown in its context menu.
  void systemMenuItem() {
    QWidget form;
    QAction* act = AddSystemMenuItem(&form, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
    QVERIFY(act);
    QCOMPARE(SystemMenuItem(&form, SC_SETUSERRIGHTS), act);
    QCOMPARE(form.contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(form.actions().size(), 2);  // separator and the command
    QVERIFY(form.actions().first()->isSeparator());
    QCOMPARE(AddSystemMenuItem(&form, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights")), act);
    QString askedFor;
    SetShowSetUserRightsHandler([&](DbConnection*, const QString& name) { askedFor = name; });
    ShowSetUserRights(nullptr, QStringLiteral("frmStu"));
    SetShowSetUserRightsHandler({});
    QCOMPARE(askedFor, QStringLiteral("FRMSTU"));
  }

  // The progress window is brought up through ShowForm under the name "frmProgress"; with too
  // many windows open it stays hidden and the work goes on.
  void progressThroughShowForm() {
    {
      TProgressDlg dlg;
      dlg.SetStatus(QStringLiteral("Step 1"), 10);
      QVERIFY(dlg.Form());
      QCOMPARE(dlg.Form()->objectName(), QStringLiteral("frmProgress"));
      QVERIFY(dlg.Form()->isVisible());
      QCOMPARE(dlg.Position(), 10);
      QCOMPARE(FindFormByName(QStringLiteral("frmProgress")), static_cast<QWidget*>(dlg.Form()));
      dlg.Close();
      QVERIFY(!dlg.Form());
    }
    QStringList shown;
    qvtest::MessageHookGuard guard([&](TMsgKind, const QString& msg, QMessageBox::StandardButtons) {
      shown << msg;
      return QMessageBox::Ok;
    });
    for (int i = 0; i < 11; ++i) made_.push_back(makeForm());
    TProgressDlg dlg;
    dlg.SetProgress(50);
    QCOMPARE(shown, QStringList{QStringLiteral("Too many forms opened !")});
    QVERIFY(dlg.Form() && !dlg.Form()->isVisible());
    QCOMPARE(dlg.Position(), 50);
  }

  // The progress window comes up over the middle of the main window, wholly on the screen (a main
  // window near the screen's edge too); work that lets it live has it on the screen, drawn, before
  // the work goes on. Without a main window it is centred on the screen; at a place the caller
  // gives, it goes there.
  void progressPlacement() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto* main = makeForm(nullptr, QStringLiteral("Main"));
    made_.push_back(main);
    SetMainForm(main);
    const auto restore = qScopeGuard([] { SetMainForm(nullptr); });
    main->resize(500, 300);
    for (const QPoint at : {QPoint(30, 40), QPoint(screen.right() - 200, screen.bottom() - 100)}) {
      main->move(at);
      main->show();
      TProgressDlg dlg;
      dlg.Live = true;
      dlg.SetCaption(QStringLiteral("Create Tables"));
      dlg.SetLabel1(QStringLiteral("Database SCHOOL"));
      dlg.Show();
      QWidget* w = dlg.Form();
      QVERIFY(w && w->isVisible());
      QVERIFY(w->windowHandle() && w->windowHandle()->isExposed());
      QVERIFY2(screen.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1,%2").arg(w->x()).arg(w->y())));
      if (at == QPoint(30, 40)) {
        const QPoint off = w->frameGeometry().center() - main->frameGeometry().center();
        QVERIFY2(off.manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
      }
      dlg.SetStatus(QStringLiteral("Creating Table - STUDENT"), 40);
      QCOMPARE(dlg.Position(), 40);
    }
    main->hide();
    {
      TProgressDlg dlg;
      dlg.SetProgress(5);
      const QPoint off = dlg.Form()->frameGeometry().center() - screen.center();
      QVERIFY2(off.manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
    }
    TProgressDlg dlg;
    dlg.TopPos = 50;
    dlg.LeftPos = 60;
    dlg.Show();
    QCOMPARE(dlg.Form()->pos(), QPoint(60, 50));
  }

  // Enter in a progress window with Cancel (the restore's, the ranking's) goes on with the work;
  // Escape and the button ask to stop it.
  void progressEnterDoesNotCancel() {
    TProgressDlg dlg;
    dlg.Cancellable = true;
    dlg.SetStatus(QStringLiteral("Restoring"), 10);
    QVERIFY(dlg.Form() && dlg.Form()->isVisible());
    dlg.Form()->activateWindow();
    dlg.Form()->btnCancel->setFocus();
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(dlg.Form(), Qt::Key(key));
      QVERIFY(!dlg.CancelRequested());
      QTest::keyClick(dlg.Form()->btnCancel, Qt::Key(key));
      QVERIFY(!dlg.CancelRequested());
    }
    QTest::keyClick(dlg.Form(), Qt::Key_Escape);
    QVERIFY(dlg.CancelRequested());
    dlg.Close();
  }

  // The list leaves out the main window, itself and a wait window; choosing a minimised window
  // restores it.
  void windowList() {
    auto* main = makeForm(nullptr, QStringLiteral("Main"));
    made_.push_back(main);
    SetMainForm(main);
    auto* a = makeForm(nullptr, QStringLiteral("Alpha"));
    auto* b = makeForm(nullptr, QStringLiteral("Beta"));
    made_.push_back(a);
    made_.push_back(b);
    for (QWidget* w : {main, a, b}) w->show();
    auto wait = std::make_unique<TfrmWaitDlg>();
    b->showMinimized();
    {
      TfrmWinList list;
      QStringList titles;
      for (int i = 0; i < list.lstWindows->count(); ++i) titles << list.lstWindows->item(i)->text();
      QCOMPARE(titles, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    }
    wait.reset();
    qvtest::OnNextModal([](QWidget* w) {
      auto* dlg = qobject_cast<TfrmWinList*>(w);
      QVERIFY(dlg);
      dlg->lstWindows->setCurrentRow(1);
      dlg->btnSwitchTo->click();
    });
    ShowWindowList();
    QVERIFY(!b->isMinimized());
    QVERIFY(b->isVisible());
  }

  // While the wait window is up the other windows do not react; afterwards they do again.
  void waitWindowDisablesOthers() {
    auto* a = makeForm();
    made_.push_back(a);
    a->show();
    {
      TfrmWaitDlg wait;
      wait.show();
      QVERIFY(!a->isEnabled());
      wait.hide();
      QVERIFY(a->isEnabled());
    }
    {
      auto wait = std::make_unique<TfrmWaitDlg>();
      QVERIFY(!a->isEnabled());
    }
    QVERIFY(a->isEnabled());
  }
};

QV_REGISTER_TEST(tst_FormFuc)
#include "tst_FormFuc.moc"
