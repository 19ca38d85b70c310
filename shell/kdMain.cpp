#include "kdMain.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <cstdio>
#include <exception>

#include "ChgPass.h"
#include "CompDlg.h"
#include "FormRegistry.h"
#include "MenuRights.h"
#include "SecurDlg.h"
#include "User.h"
#include "UsrRight.h"
#include "kbBackup.h"
#include "kdCnf.h"
#include "kdHDay.h"
#include "kdQryDB.h"
#include "kdMenuDef.h"
#include "kdUpdStuID.h"
#include "kdUpdTchID.h"
#include "kvAbout.h"
#include "platform/widgets/FrameMove.h"
#include "platform/widgets/MsgDlg.h"
#include "framework/FormFuc.h"
#include "framework/General.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "framework/WinList.h"
#include "framework/RbRepIO.h"
#include "framework/ReIndex.h"
#include "framework/kvCalendar.h"
#include "framework/kvDBFrm.h"
#include "framework/kvMainDm.h"
#include "framework/kvStdFuc.h"
#include "framework/kvUserLs.h"
#include "framework/kvOpenDb.h"
#include "framework/kvSchema.h"
#include "framework/kvStdFuc.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/Tag.h"
#include "framework/TrxLog.h"
#include "shell/TrxLogFm.h"
#include "shell/kdTblForms.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/FitScreen.h"

QPointer<TfrmMain> frmMain;

namespace {
const QString kDefault = QStringLiteral("Default");
// How long after the main window is made its background picture is loaded, when nothing asked for
// it before: the start has shown the login by then.
constexpr int kBackgroundLoadDelayMs = 300;

// The commands of the main window itself (the other items open windows or run registered
// commands).
const QSet<QString>& ownCommands() {
  static const QSet<QString> s = {
      "mniNew",       "mniOpen",     "mniClose",      "mniReIndex",      "mniLogin",  "mniChgPass",   "mniExit",
      "mniComPro",    "mniUser",     "frmCnf",        "mniRestruct", "mniStatusbar", "mniToolbar",
      "mniStartup",   "mniEnglish",  "mniChinese",    "mniMalay",  "mniEditDictionary", "mniCloseAll",
      "mniHideAll",   "mniShowAll",  "mniWindowList", "mniAbout"};
  return s;
}
// The tool buttons that follow their menu item.
const QStringList kRefinedButtons = {"tBtnStu", "tBtnTch", "tBtnClass", "tBtnMark", "tBtnAttend", "tBtnComen", "tBtnHW"};

QIcon toolIcon(QStyle* st, const QString& name) {
  static const QHash<QString, QStyle::StandardPixmap> icons = {
      {"tBtnStu", QStyle::SP_FileDialogContentsView}, {"tBtnTch", QStyle::SP_DirHomeIcon},
      {"tBtnClass", QStyle::SP_DirIcon},              {"tBtnMark", QStyle::SP_FileDialogDetailedView},
      {"tBtnAttend", QStyle::SP_DialogApplyButton},   {"tBtnComen", QStyle::SP_FileIcon},
      {"tBtnHW", QStyle::SP_ArrowUp},                 {"tBtnHonor", QStyle::SP_DialogYesButton},
      {"tBtnLang", QStyle::SP_BrowserReload},         {"tBtnExit", QStyle::SP_DialogCloseButton}};
  return st->standardIcon(icons.value(name, QStyle::SP_FileIcon));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Background

TBackgroundView::TBackgroundView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("bgImg"));
  qv::widgets::SetTag(this, 99);
  setAutoFillBackground(false);
}

bool TBackgroundView::LoadPicture(const QString& fileName) {
  QImageReader reader(fileName);
  const QImage img = reader.read();
  if (img.isNull()) return false;
  picture_ = QPixmap::fromImage(img);
  update();
  return true;
}

void TBackgroundView::ClearPicture() {
  picture_ = QPixmap();
  update();
}

void TBackgroundView::SetStyle(int style) {
  style_ = (style < 0 || style > 4) ? 0 : style;
  update();
}

void TBackgroundView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (picture_.isNull()) return;
  const QSize ps = picture_.size();
  switch (style_) {
    case 1:  // centred
      p.drawPixmap((width() - ps.width()) / 2, (height() - ps.height()) / 2, picture_);
      break;
    case 2:  // stretched
      p.drawPixmap(rect(), picture_);
      break;
    case 3:  // tiled
      p.drawTiledPixmap(rect(), picture_);
      break;
    case 4: {  // proportional: the whole picture, as large as fits
      const QSize s = ps.scaled(size(), Qt::KeepAspectRatio);
      p.drawPixmap(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), picture_);
      break;
    }
    default:
      p.drawPixmap(0, 0, picture_);
  }
}

// ---------------------------------------------------------------------------------------------
// Main window

static void initShellResources() { Q_INIT_RESOURCE(shell); }

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  initShellResources();
  setObjectName(QStringLiteral("frmMain"));
  frmMain = this;
  SetMainForm(this);
  // The main data module holds the one connection of the open school.
  dm_ = new TdmMain(this);
  db_ = dm_->db;
  // The framework reaches the open school through these two while the window lives: the
  // connection the windows and rights read, and the shared tables a navigator Refresh re-reads.
  SetMainConnectionProvider([db = QPointer<DbConnection>(db_)]() -> DbConnection* { return db; });
  SetRefreshDataSetsHandler([dm = QPointer<TdmMain>(dm_)] {
    if (dm) dm->RefreshDataSets();
  });
  SetShowSetUserRightsHandler([](DbConnection* c, const QString& form) { ShowSetUserRightsDlg(c, form); });

  QFont f(QStringLiteral("Arial"));
  setFont(f);
  setWindowTitle(AppTitleWithoutVersion());

  BuildMainMenu(menuBar(), [this](QAction* a) { menuClick(a); });
  menuBar()->setObjectName(QStringLiteral("mnuMain"));
  for (const char* n : {"mniStatusbar", "mniToolbar", "mniStartup"}) {
    MenuItem(QLatin1String(n))->setCheckable(true);
    MenuItem(QLatin1String(n))->setChecked(true);
  }
  auto* langGroup = new QActionGroup(this);
  for (const char* n : {"mniEnglish", "mniChinese", "mniMalay"}) {
    MenuItem(QLatin1String(n))->setCheckable(true);
    langGroup->addAction(MenuItem(QLatin1String(n)));
  }
  buildToolBar();
  buildStatusBar();
  // The background: a window of its own below the main window's strip, owned by it. It keeps
  // below every other window (a click on it raises nothing), takes no focus and no clicks.
  bg_ = new TBackgroundView(this);
  bg_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus);
  bg_->setAttribute(Qt::WA_ShowWithoutActivating);
  bg_->setProperty("NoTranslate", true);
  bg_->setEnabled(false);
  // The picture (decoding it takes about as long as making the rest of the window) is loaded a
  // moment after the start is over and the program waits for the clerk, who types the login
  // meanwhile; at the latest when the background shows.
  backgroundPending_ = true;
  QTimer::singleShot(kBackgroundLoadDelayMs, this, [this] { loadPendingBackground(); });

  // What the window itself keeps (the "loaded" step).
  {
    qv::settings::IniFile ini;
    const bool showToolbar = ini.ReadBool(kDefault, QStringLiteral("ShowToolbar"), true);
    const bool showStatusbar = ini.ReadBool(kDefault, QStringLiteral("ShowStatusbar"), true);
    MenuItem(QStringLiteral("mniToolbar"))->setChecked(showToolbar);
    MenuItem(QStringLiteral("mniStatusbar"))->setChecked(showStatusbar);
    toolBar_->setVisible(showToolbar);
    statusBar()->setVisible(showStatusbar);
  }

  companyDlg_ = new TCompDlg(this);
  companyDlg_->setObjectName(QStringLiteral("CompanyDlg"));
  companyDlg_->IB_Connection = db_;
  companyDlg_->SingleCompany = true;
  companyDlg_->OverwriteDefault = false;
  companyDlg_->OnInitOpenCompanyDlg = [this](TfrmComOpen* dlg) {
    qv::settings::IniFile ini;
    rememberedDefault_ = ini.ReadString(kDefault, QStringLiteral("CompanyName"));
    dlg->setWindowTitle(QStringLiteral("Open School"));
    if (isVisible()) dlg->chkTogalStartup->setEnabled(false);
  };
  companyDlg_->OnInitNewCompanyDlg = [](TfrmComNew* dlg) {
    dlg->setWindowTitle(dlg->edtCompany->text().isEmpty() ? QStringLiteral("New School") : QStringLiteral("Edit School"));
    dlg->Label1->setText(QStringLiteral("School Name"));
  };
  companyDlg_->OnBeforeOpen = [this] {
    companyDlg_->TableList.Clear();
    dm_->DefineTables(companyDlg_->TableList);
  };
  companyDlg_->OnAfterOpen = [this] { afterOpen(); };
  companyDlg_->OnUpgradeLogin = [this](QString& ownLockFile) { return upgradeLogin(ownLockFile); };
  companyDlg_->OnLayoutLogin = [this] { return layoutLogin(); };
  companyDlg_->Ending = [this] { return terminate_; };
  companyDlg_->OnOpenFailed = [this] {
    if (!loggedInByOpen_) return;
    loggedInByOpen_ = false;
    securityDlg_->Logout();
  };
  companyDlg_->OnAfterClose = [this] { afterClose(); };

  securityDlg_ = new TSecurityDlg(this);
  securityDlg_->setObjectName(QStringLiteral("SecurityDlg"));
  securityDlg_->IB_Connection = db_;
  securityDlg_->MainMenu = menuBar();
  securityDlg_->SetExtraFormRights(2, QStringLiteral("Approval Rights"));
  securityDlg_->OnSetupMenu = [this](QAction* a, bool& shown) { setupMenu(a, shown); };
  securityDlg_->IsAvailable = [this](QAction* a) { return MenuItemAvailable(a); };
  // The data modules see the login through the main data module's session.
  connect(securityDlg_, &TSecurityDlg::AfterLogin, this, [this] {
    if (SysMem) dm_->Session = SysMem->Session();
    StatusPanel(QStringLiteral("statUser"))->setText(dm_->Session.UserCode);
    StatusPanel(QStringLiteral("statDate"))->setText(dm_->Session.Today().toString(QStringLiteral("dd/MM/yyyy")));
    updateHonourButton();
  });
  connect(securityDlg_, &TSecurityDlg::AfterLogout, this, [this] {
    dm_->Session = {};
    StatusPanel(QStringLiteral("statUser"))->clear();
    StatusPanel(QStringLiteral("statDate"))->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    updateHonourButton();
  });
  connect(securityDlg_, &TSecurityDlg::MenuRightsApplied, this, [this] { updateHonourButton(); });
  securityDlg_->ApplyMenuRights(true);

  // The bars showing or hiding, or taking other heights (another language), make the strip
  // follow.
  toolBar_->installEventFilter(this);
  statusBar()->installEventFilter(this);
  menuBar()->installEventFilter(this);
  placeStrip();
}

int TfrmMain::StripHeight() const {
  // The menu (as many lines as it wraps to at the strip's width), the tool bar and the status
  // bar, when shown: the window holds nothing else.
  int h = menuBar()->isHidden() ? 0 : menuBar()->heightForWidth(width());
  if (h <= 0 && !menuBar()->isHidden()) h = menuBar()->sizeHint().height();
  if (toolBar_ && !toolBar_->isHidden()) h += toolBar_->sizeHint().height();
  if (!statusBar()->isHidden()) h += statusBar()->sizeHint().height();
  return h;
}

void TfrmMain::placeStrip() {
  if (placing_) return;
  placing_ = true;
  const auto done = qScopeGuard([this] { placing_ = false; });
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect avail = s->availableGeometry();
  const QMargins frame = WindowFrame(this);
  // A strip across the top of the screen's free part, exactly as tall as the menu and the bars;
  // it cannot be resized.
  const int w = std::max(1, avail.width() - frame.left() - frame.right());
  if (width() != w) resize(w, height());
  const int h = std::max(1, StripHeight());
  setFixedSize(w, h);
  // A window made but not on the screen yet is placed once the window manager has put it there
  // (it places a new window by what it was told before the show: a move sent in between is lost).
  if (testAttribute(Qt::WA_WState_Created) && windowHandle() && !windowHandle()->isExposed()) {
    placeBackground();
    return;
  }
  // (A window manager that keeps moving it elsewhere is let be after a few tries.)
  if (FramePosition(this) != avail.topLeft() && stripMoves_ < 5) {
    ++stripMoves_;
    MoveFrameTo(this, avail.topLeft());
  }
  placeBackground();
}

void TfrmMain::placeBackground() {
  if (!bg_) return;
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect avail = s->availableGeometry();
  const QMargins frame = WindowFrame(this);
  // The rest of the screen below the strip.
  const int top = avail.top() + frame.top() + height() + frame.bottom();
  const QRect r(avail.left(), top, avail.width(), std::max(1, avail.bottom() + 1 - top));
  if (bg_->geometry() != r) bg_->setGeometry(r);
  if (isVisible() && !isMinimized() && !bg_->isVisible()) bg_->show();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e) {
  if (watched == toolBar_ || watched == statusBar() || watched == menuBar()) {
    switch (e->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::LayoutRequest:
      case QEvent::FontChange:
        QTimer::singleShot(0, this, [this] { placeStrip(); });
        break;
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

void TfrmMain::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  placeBackground();
}

void TfrmMain::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  // The window manager framed the window (its frame is known now) or moved it: back to the top,
  // the background below.
  QTimer::singleShot(0, this, [this] { placeStrip(); });
}

void TfrmMain::hideEvent(QHideEvent* e) {
  QMainWindow::hideEvent(e);
  if (bg_ && !e->spontaneous()) bg_->hide();
}

DbConnection& TfrmMain::db() const { return *db_; }

TfrmMain::~TfrmMain() {
  SetMainConnectionProvider({});
  SetRefreshDataSetsHandler({});
  SetShowSetUserRightsHandler({});
  if (MainForm() == this) SetMainForm(nullptr);
}

QAction* TfrmMain::MenuItem(const QString& name) const { return FindMenuAction(menuBar(), name); }

QToolButton* TfrmMain::ToolButton(const QString& name) const { return findChild<QToolButton*>(name); }

QLabel* TfrmMain::StatusPanel(const QString& name) const { return statusBar()->findChild<QLabel*>(name); }

void TfrmMain::buildToolBar() {
  toolBar_ = new QToolBar(QStringLiteral("ToolBar"), this);
  toolBar_->setObjectName(QStringLiteral("CoolBar"));
  toolBar_->setMovable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar_->setIconSize(QSize(24, 24));
  addToolBar(Qt::TopToolBarArea, toolBar_);
  for (const TToolDef& t : ToolButtonDefs()) {
    const QString name = QLatin1String(t.Name), item = QLatin1String(t.Item);
    auto* b = new QToolButton(toolBar_);
    b->setObjectName(name);
    b->setText(QLatin1String(t.Caption));
    b->setToolTip(QLatin1String(t.Hint));
    b->setStatusTip(QLatin1String(t.Hint));
    b->setIcon(toolIcon(style(), name));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    toolBar_->addWidget(b);
    if (name == QLatin1String("tBtnLang")) {
      connect(b, &QToolButton::clicked, this, [this] { SetLanguage(((Translator ? Translator->LanguageID() : 0) + 1) % 3); });
    } else if (name == QLatin1String("tBtnHonor")) {
      connect(b, &QToolButton::clicked, this, [this] { qv::widgets::Guarded([this] { honourClick(); }); });
    } else {
      connect(b, &QToolButton::clicked, this, [this, item] { RunMenuItem(item); });
    }
    if (kRefinedButtons.contains(name)) b->setEnabled(false);
  }
}

bool TfrmMain::mayOpenHonour() const {
  return FormClassRegistered(QStringLiteral("frmCcHnr")) && db_ && db_->Connected() && dm_ && !dm_->Session.UserCode.isEmpty() &&
         MayRunProcess(*db_, dm_->Session, QStringLiteral("frmCcHnr"));
}

void TfrmMain::updateHonourButton() {
  // The honour window has no menu item: its button follows the login's right of the window as a
  // menu item follows its rights row (after every login and logout).
  if (QToolButton* b = ToolButton(QStringLiteral("tBtnHonor"))) b->setEnabled(mayOpenHonour());
}

void TfrmMain::honourClick() {
  // Asked again when pressed: rights changed since the login hold.
  if (!FormClassRegistered(QStringLiteral("frmCcHnr")) || !db_ || !db_->Connected() || !dm_ || dm_->Session.UserCode.isEmpty())
    return;
  if (!MayRunProcess(*db_, dm_->Session, QStringLiteral("frmCcHnr"))) {
    ShowError(QStringLiteral("Access Denied !"));
    return;
  }
  openForm(QStringLiteral("frmCcHnr"));
}

void TfrmMain::buildStatusBar() {
  auto* hint = new QLabel(statusBar());
  hint->setObjectName(QStringLiteral("statHint"));
  auto* user = new QLabel(statusBar());
  user->setObjectName(QStringLiteral("statUser"));
  user->setFixedWidth(70);
  // The date: the computer's until a login chooses the work date.
  auto* date = new QLabel(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), statusBar());
  date->setObjectName(QStringLiteral("statDate"));
  date->setFixedWidth(75);
  // The panels show data (the hint of the moment, the user, the date): the translator leaves
  // them alone.
  for (QLabel* data : {hint, user, date}) qv::widgets::SetTag(data, -1);
  statusBar()->addWidget(hint, 1);
  statusBar()->addPermanentWidget(user);
  statusBar()->addPermanentWidget(date);
  connect(statusBar(), &QStatusBar::messageChanged, hint, &QLabel::setText);
}

TBackgroundView* TfrmMain::Background() const {
  const_cast<TfrmMain*>(this)->loadPendingBackground();
  return bg_;
}

void TfrmMain::loadPendingBackground() {
  if (backgroundPending_) ReloadBackground(true);
}

void TfrmMain::ReloadBackground(bool checkExists) {
  backgroundPending_ = false;
  const TBackground b = TBackground::Read();
  // No picture of the user's (none named, or the default name with no such file): the program's
  // own picture, filling the window.
  auto ownPicture = [this] {
    bg_->LoadPicture(QStringLiteral(":/shell/background.jpg"));
    bg_->SetStyle(2);
  };
  if (checkExists) {
    if (!b.Image.isEmpty() && QFileInfo::exists(b.Image) && bg_->LoadPicture(b.Image)) {
      bg_->SetStyle(b.Style);
    } else {
      ownPicture();
    }
    return;
  }
  if (b.Image.isEmpty()) {
    ownPicture();
    return;
  }
  if (!bg_->LoadPicture(b.Image)) {
    ShowError(QStringLiteral("Cannot open file \"") + b.Image + QStringLiteral("\"."));
    return;
  }
  bg_->SetStyle(b.Style);
}

bool TfrmMain::MenuItemAvailable(const QAction* item) const {
  const QString name = item->objectName();
  if (ownCommands().contains(name) || FindMenuCommand(name)) return true;
  const TMenuDef* def = FindMenuDef(name);
  if (!def || def->Cmd == TMenuCmd::Submenu) return true;
  if (name == QLatin1String("frmBackup") || name == QLatin1String("kbRestore") || name == QLatin1String("frmYearEnd") ||
      name == QLatin1String("frmQryDB"))
    return FormClassRegistered(MenuFormName(name, false));
  if (name == QLatin1String("frmAbsent")) return FormClassRegistered(MenuFormName(name, IsQuickAttendanceMode()));
  if (def->Cmd == TMenuCmd::Form || def->Cmd == TMenuCmd::Modal) return FormClassRegistered(MenuFormName(name, false));
  return false;
}

void TfrmMain::setupMenu(QAction* item, bool& shown) {
  const QString name = item->objectName();
  const bool open = SysMem && !SysMem->CompanyName.isEmpty();
  if (name == QLatin1String("mniClose") || name == QLatin1String("mniReIndex") || name == QLatin1String("mniLogin") ||
      name == QLatin1String("mniChgPass"))
    shown = open;
  if (name == QLatin1String("frmPurge")) shown = false;  // the log is purged from the audit-log window
  static const QStringList items = {"frmStu", "frmTch", "frmClass", "frmMark", "frmAbsent", "frmComen", "frmGrow"};
  const int i = items.indexOf(name);
  if (i >= 0)
    if (QToolButton* b = ToolButton(kRefinedButtons[i])) b->setEnabled(shown && MenuItemAvailable(item));
}

void TfrmMain::updateCaption() {
  const bool open = SysMem && !SysMem->CompanyName.isEmpty() && !SysMem->UserCode.isEmpty();
  setWindowTitle(open ? AppTitleWithoutVersion() + QStringLiteral(" - ") + SysMem->CompanyName : AppTitleWithoutVersion());
}

bool TfrmMain::Startup() {
  starting_ = true;
  terminate_ = false;
  bool ok = companyDlg_->Execute();
  {
    qv::settings::IniFile ini;
    MenuItem(QStringLiteral("mniStartup"))->setChecked(ini.ReadBool(kDefault, QStringLiteral("ShowStartup"), true));
  }
  starting_ = false;
  if (!ok || terminate_) {
    terminate_ = true;
    return false;
  }
  return true;
}

void TfrmMain::afterOpen() {
  if (isVisible()) {
    qv::settings::IniFile ini;
    ini.WriteString(kDefault, QStringLiteral("CompanyName"), rememberedDefault_);
  }
  bool ok = loggedInByOpen_ || securityDlg_->Login();
  loggedInByOpen_ = false;
  if (ok && !qv::widgets::Guarded([&] { ok = CheckTeacherNotQuit(db_); })) ok = false;
  if (!ok) {
    endProgram();
    return;
  }
  dm_->OpenDataSets();
  updateCaption();
  if (QAction* purge = MenuItem(QStringLiteral("frmPurge"))) purge->setVisible(false);
}

bool TfrmMain::upgradeLogin(QString& ownLockFile) {
  // The school is of an earlier version: only a supervisor decides whether it is brought up to
  // date, so the login comes before the question.
  if (!loggedInByOpen_) {
    if (!securityDlg_->Login()) {
      // The user's login held by another running program ends the program at the start.
      if (starting_ && securityDlg_->LoginHeldElsewhere()) endProgram();
      return false;
    }
    loggedInByOpen_ = true;
  }
  if (SysMem && (SysMem->Supervisor || SysMem->ServiceUser)) {
    ownLockFile = QFileInfo(securityDlg_->LockFileName()).fileName();
    return true;
  }
  ShowInfo(UpgradeNeedsSupervisorMessage(SysMem ? SysMem->CompanyName : QString()));
  return false;
}

bool TfrmMain::layoutLogin() {
  // The factory report layouts of the school are of an earlier version: they are rewritten at a
  // supervisor's open, so the login comes first. Anyone else works with the school's formats.
  if (!loggedInByOpen_) {
    if (!securityDlg_->Login()) {
      if (starting_ && securityDlg_->LoginHeldElsewhere()) endProgram();
      throw EUpgradeRefused(QStringLiteral("The login was cancelled."));
    }
    loggedInByOpen_ = true;
  }
  return SysMem && (SysMem->Supervisor || SysMem->ServiceUser);
}

void TfrmMain::afterClose() {
  dm_->CloseDataSets();
  securityDlg_->Logout();
  setWindowTitle(AppTitleWithoutVersion());
}

void TfrmMain::endProgram() {
  terminate_ = true;
  if (!starting_) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TfrmMain::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  loadPendingBackground();
  stripMoves_ = 0;
  placeStrip();
  if (bg_ && !bg_->isVisible()) bg_->show();
  // Framed a moment after it is shown: placed again then.
  for (int ms : {50, 250, 1000}) QTimer::singleShot(ms, this, [this] { placeStrip(); });
  const int lang = Translator ? Translator->LanguageID() : 0;
  static const char* items[] = {"mniEnglish", "mniChinese", "mniMalay"};
  if (QAction* a = MenuItem(QLatin1String(items[std::clamp(lang, 0, 2)]))) a->setChecked(true);
  TranslateForm(this);
}

void TfrmMain::closeEvent(QCloseEvent* e) {
  if (terminate_) {  // the program ends by itself; the lock file goes with the login component
    e->accept();
    return;
  }
  if (noQuestion_) {
    if (companyDlg_->IsOpen()) companyDlg_->DoClose(true);
  } else if (!companyDlg_->CloseCompany()) {
    e->ignore();
    return;
  }
  if (SysMem && (SysMem->Supervisor || SysMem->ServiceUser)) {
    qv::settings::IniFile ini;
    ini.WriteBool(kDefault, QStringLiteral("ShowToolbar"), MenuItem(QStringLiteral("mniToolbar"))->isChecked());
    ini.WriteBool(kDefault, QStringLiteral("ShowStatusbar"), MenuItem(QStringLiteral("mniStatusbar"))->isChecked());
    ini.WriteBool(kDefault, QStringLiteral("ShowStartup"), MenuItem(QStringLiteral("mniStartup"))->isChecked());
  }
  e->accept();
}

void TfrmMain::CloseWithoutAsking() {
  noQuestion_ = true;
  close();
}

namespace {
// Once the program ends on a signal, every dialog that is shown is closed at once: one being made
// when the signal came (the login, while its school opened) would otherwise wait for a person.
class TDialogCloser : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* dialog = qobject_cast<QDialog*>(watched))
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    return false;
  }
};
}  // namespace

void CloseDialogsForTheEnd(QObject* owner) {
  qApp->installEventFilter(new TDialogCloser(owner));
  SetMessageHook([](TMsgKind, const QString& text, QMessageBox::StandardButtons buttons) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return buttons.testFlag(QMessageBox::No)       ? QMessageBox::No
           : buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                   : QMessageBox::Ok;
  });
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
}

void TfrmMain::EndOnSignal() {
  CloseDialogsForTheEnd(this);
  try {
    if (isVisible()) CloseWithoutAsking();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
}

void TfrmMain::SetLanguage(int id) {
  static const char* items[] = {"mniEnglish", "mniChinese", "mniMalay"};
  id = std::clamp(id, 0, 2);
  if (QAction* a = MenuItem(QLatin1String(items[id]))) a->setChecked(true);
  if (!Translator) return;
  Translator->SetLanguageID(id);
  Translator->SaveLanguage();
}

void TfrmMain::RunMenuItem(const QString& name) {
  if (QAction* a = MenuItem(name)) {
    if (a->isEnabled()) menuClick(a);
  }
}

void TfrmMain::menuClick(QAction* item) {
  const QString name = item->objectName();
  qv::widgets::Guarded([&] {
    if (runCommand(name)) return;
    if (MenuCommand cmd = FindMenuCommand(name)) {
      cmd(*dm_);
      return;
    }
    openForm(name);
  });
}

void TfrmMain::openForm(const QString& itemName) {
  const TMenuDef* def = FindMenuDef(itemName);
  const QString formName = MenuFormName(itemName, IsQuickAttendanceMode());
  const FormFactory factory = FindFormClass(formName, *dm_);
  if (!factory) return;
  if (def && def->CloseAllFirst) CloseAllForms(false);
  if (def && def->Cmd == TMenuCmd::Modal) {
    // Backup and restore work on the whole database: the shared tables are closed meanwhile
    // and opened again whatever happens.
    const bool wholeDatabase = itemName == QLatin1String("frmBackup") || itemName == QLatin1String("kbRestore");
    if (wholeDatabase) dm_->CloseDataSets();
    try {
      std::unique_ptr<QWidget> form(ShowFormModal(this, factory, formName));
    } catch (...) {
      if (wholeDatabase) dm_->OpenDataSets();
      throw;
    }
    if (wholeDatabase) dm_->OpenDataSets();
    return;
  }
  // The window belongs to the main window: it stays above it when the main window is clicked.
  ShowForm(this, factory, formName);
}

bool TfrmMain::singleUser() { return ConnectedUsers(db_) <= 1; }

bool TfrmMain::runCommand(const QString& name) {
  auto is = [&](const char* n) { return name == QLatin1String(n); };
  if (is("mniNew")) {
    companyDlg_->NewCompany();
  } else if (is("mniOpen")) {
    companyDlg_->OpenCompany();
  } else if (is("mniClose")) {
    companyDlg_->CloseCompany();
  } else if (is("mniLogin")) {
    relogin();
  } else if (is("mniChgPass")) {
    securityDlg_->ChangePassword();
  } else if (is("mniExit")) {
    close();
  } else if (is("mniComPro")) {
    if (db_->Connected()) ShowSchoolProfile(*db_);
  } else if (is("mniUser")) {
    if (db_->Connected()) ShowUserSetup(*db_, menuBar());
  } else if (is("frmCnf")) {
    if (!db_->Connected()) return true;
    CloseAllForms(false);
    {
      TfrmCnf dlg(*db_, this);
      TranslateForm(&dlg);
      dlg.exec();
    }
    // Every module sees the new settings at once.
    if (dm_->tblSysCnf && dm_->tblSysCnf->Active()) dm_->OpenOrRefresh({dm_->tblSysCnf});
    ReloadBackground(false);
  } else if (is("mniRestruct")) {
    if (!db_->Connected() || !singleUser()) return true;
    CloseAllForms(false);
    TDBTableList list;
    DefineProgramTables(list);
    AddSystemTables(list);
    TUpgradeOptions opt;
    if (SysMem) {
      opt.LockFolder = SysMem->LockFolder;
      opt.OwnLockFile = SysMem->UserCode + QStringLiteral(".$$$");
    }
    dm_->CloseDataSets();
    qv::widgets::Guarded([&] {
      try {
        UpdateDatabaseStructure(*db_, list, false, opt);
        ShowInfo(QStringLiteral("Restructure Of Table Completed."));
      } catch (const EUpgradeRefused&) {
        // refused by the user or by another workstation: nothing was changed and nothing to say
      }
    });
    dm_->OpenDataSets();
  } else if (is("mniReIndex")) {
    if (!db_->Connected() || !singleUser()) return true;
    TDBTableList list;
    dm_->DefineTables(list);
    AddSystemTables(list);
    dm_->CloseDataSets();
    qv::widgets::Guarded([&] { ShowIndexRebuilder(*db_, list); });
    dm_->OpenDataSets();
  } else if (is("frmYearEnd")) {
    if (!db_->Connected() || !singleUser()) return true;
    openForm(name);
  } else if (is("frmQryDB")) {
    // Each click opens another query window: made under a name of its own, so that an open one
    // is not brought to the front instead, then given the form name back.
    if (FormFactory f = FindFormClass(name, *dm_)) {
      static int serial = 0;
      if (QWidget* w = ShowForm(this, f, name + u'#' + QString::number(++serial))) w->setObjectName(name);
    }
  } else if (is("mniStatusbar")) {
    statusBar()->setVisible(MenuItem(name)->isChecked());
  } else if (is("mniToolbar")) {
    toolBar_->setVisible(MenuItem(name)->isChecked());
  } else if (is("mniStartup")) {
    // The mark alone; it is stored at exit.
  } else if (is("mniEnglish") || is("mniChinese") || is("mniMalay")) {
    SetLanguage(qv::widgets::GetTag(MenuItem(name)) - 1);
  } else if (is("mniEditDictionary")) {
    if (Translator && Translator->LanguageID() != 0)
      ShowInfo(QStringLiteral("Please change language setting to English."));
    else if (Translator)
      Translator->EditDictionary();
  } else if (is("mniCloseAll")) {
    CloseAllForms(true);
  } else if (is("mniHideAll")) {
    HideAllForms();
  } else if (is("mniShowAll")) {
    ShowAllForms();
  } else if (is("mniWindowList")) {
    ShowWindowList();
  } else if (is("mniAbout")) {
    TfrmAbout dlg(this);
    TranslateForm(&dlg);
    dlg.exec();
  } else {
    return false;
  }
  return true;
}

void TfrmMain::relogin() {
  CloseAllForms(true);
  if (securityDlg_->Login()) {
    bool ok = false;
    qv::widgets::Guarded([&] { ok = CheckTeacherNotQuit(db_); });
    if (!ok) endProgram();
  }
  updateCaption();
}

void RegisterShellForms() {
  // Most of the shell's windows are the main window's own commands; these come from the
  // framework's report layer.
  RegisterFormClass(QStringLiteral("repUserLs"), [](TdmMain& main, QWidget* owner) -> QWidget* {
    auto* w = new TrepUserLs(owner);
    w->SetConnection(main.db);
    return w;
  });
  RegisterHolidayForms();
  RegisterFormClass<TfrmQryDB>(QStringLiteral("frmQryDB"));
  RegisterBackupForms();
  RegisterMenuCommand(QStringLiteral("frmRbRepIO"), [](TdmMain& main) { ShowReportFormatIO(main.db); });
  RegisterMenuCommand(QStringLiteral("mniAuditLog"), [](TdmMain& main) { ShowTransactionLog(main.db); });
  RegisterCodeTableForms();
  RegisterFormClass<TfrmUpdStuID>(QStringLiteral("frmUpdStuID"));
  RegisterFormClass<TfrmUpdTchID>(QStringLiteral("frmUpdTchID"));
}
