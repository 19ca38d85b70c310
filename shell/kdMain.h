#pragma once
// TfrmMain: the main window. Its menu (built from kdMenuDef) reaches every module, its tool bar
// the daily windows, its status bar shows the hint, the user and the date. It is a strip across
// the top of the screen, as tall as its menu and bars; the background picture fills a window of
// its own below it. It owns the school connection, the school dialog
// component (CompanyDlg) and the login component (SecurityDlg).
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <memory>

class QAction;
class QLabel;
class QToolBar;
class QToolButton;
class DbConnection;
class TCompDlg;
class TSecurityDlg;
class TdmMain;

// The background picture: drawn in one of five styles (0 normal, 1 centred, 2 stretched,
// 3 tiled, 4 proportional) on black. Without a picture of the user's the main window shows the
// program's own.
class TBackgroundView : public QWidget {
  Q_OBJECT
 public:
  explicit TBackgroundView(QWidget* parent = nullptr);
  // Loads the picture; false (picture unchanged) when the file cannot be read.
  bool LoadPicture(const QString& fileName);
  void ClearPicture();
  void SetStyle(int style);
  int Style() const { return style_; }
  bool HasPicture() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QPixmap picture_;
  int style_ = 0;
};

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // The start-up: chooses and opens a school, logs the user in. False when the program is to end
  // (no school opened, login cancelled or refused, a teacher who has quit).
  bool Startup();

  DbConnection& db() const;
  TdmMain* MainModule() const { return dm_; }
  TCompDlg* CompanyDlg() const { return companyDlg_; }
  TSecurityDlg* SecurityDlg() const { return securityDlg_; }
  QAction* MenuItem(const QString& name) const;
  QToolButton* ToolButton(const QString& name) const;
  QToolBar* CoolBar() const { return toolBar_; }
  // The background window, its picture loaded (see ReloadBackground).
  TBackgroundView* Background() const;
  QLabel* StatusPanel(const QString& name) const;
  bool Terminating() const { return terminate_; }
  // Closes as Exit does, without asking before the school is disconnected: the program is told
  // to end (a workstation shutting down) and nobody may be there to answer.
  void CloseWithoutAsking();
  // The program was told to end by a signal while the engine closes the database: from now on
  // every message goes to the error output and is answered No (or OK), so a window that meets the
  // closed database on its way out cannot hold the program open; open dialogs (the login, a
  // message) are closed, then this window as CloseWithoutAsking does, whatever the closing meets.
  void EndOnSignal();

  // The Honour button: enabled only for a login with the honour window's right (as the menu shows
  // a window's item); pressed, opens the window when the login has its right, else
  // "Access Denied !".
  void honourClick();
  // Runs a menu item's command as a click would.
  void RunMenuItem(const QString& name);
  bool MenuItemAvailable(const QAction* item) const;
  // Loads the background picture of the settings (the program's own when none is named): at
  // once, saying when a named file cannot be read; checkExists: quietly, the program's own
  // picture in place of a named file that is missing or unreadable.
  void ReloadBackground(bool checkExists);
  void SetLanguage(int id);  // 0 English, 1 Chinese, 2 Malay
  // The height of the window's strip: its menu and its tool and status bars when shown.
  int StripHeight() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool mayOpenHonour() const;
  void updateHonourButton();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void placeStrip();
  void placeBackground();
  void loadPendingBackground();
  void buildToolBar();
  void buildStatusBar();
  void menuClick(QAction* item);
  void openForm(const QString& itemName);
  bool runCommand(const QString& name);
  void relogin();
  void afterOpen();
  bool upgradeLogin(QString& ownLockFile);
  bool layoutLogin();
  void afterClose();
  void setupMenu(QAction* item, bool& shown);
  void updateCaption();
  bool singleUser();
  void endProgram();

  TdmMain* dm_ = nullptr;  // owns the connection `db`
  DbConnection* db_ = nullptr;
  TCompDlg* companyDlg_ = nullptr;
  TSecurityDlg* securityDlg_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  TBackgroundView* bg_ = nullptr;
  QString rememberedDefault_;
  bool placing_ = false;
  int stripMoves_ = 0;
  bool terminate_ = false;
  bool starting_ = true;
  bool noQuestion_ = false;
  bool loggedInByOpen_ = false;  // the open asked the login (to upgrade the school) already
  bool backgroundPending_ = false;  // the picture of the start is still to be loaded
};

// The program was told to end by a signal: every dialog shown now or later (while `owner` lives)
// is closed at once (nobody may be there to answer), and every message goes to the error output,
// answered No or OK.
void CloseDialogsForTheEnd(QObject* owner);

// The one main window of the run.
extern QPointer<TfrmMain> frmMain;
