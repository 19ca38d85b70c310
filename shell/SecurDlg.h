#pragma once
// TSecurityDlg: the login component of the main window. It runs the login, holds the user's lock
// file from login to logout, and applies the user's rights to the main menu.
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

#include "UserLock.h"

class DbConnection;
class QAction;
class QMenuBar;

class TSecurityDlg : public QObject {
  Q_OBJECT
 public:
  explicit TSecurityDlg(QObject* owner = nullptr);
  ~TSecurityDlg() override;  // releases a held lock file

  DbConnection* IB_Connection = nullptr;
  QPointer<QMenuBar> MainMenu;
  // Captions of the four extra per-form rights, copied into SysMem.
  void SetExtraFormRights(int index, const QString& caption);  // 1 .. 4
  QString ExtraFormRights(int index) const;

  // Called for every leaf while the rights are applied; may change whether it is shown.
  std::function<void(QAction* item, bool& shown)> OnSetupMenu;
  // Whether a leaf can run (its window or command is there); unset: all.
  std::function<bool(QAction* item)> IsAvailable;

  // LoginUser, then the lock file, the menu rights and AfterLogin. A refused lock file keeps the
  // previous user ("User <code> Already Login !", or why the file cannot be written).
  bool Login();
  // Whether the last Login was refused because another running program holds the user's lock
  // file ("Already Login").
  bool LoginHeldElsewhere() const { return heldElsewhere_; }
  // Releases the lock file, hides the rights-governed items and emits AfterLogout.
  void Logout();
  void ChangePassword();
  void ApplyMenuRights(bool logout);

  // The file held now ("" when none).
  QString LockFileName() const { return lock_.FileName(); }

 Q_SIGNALS:
  void AfterLogin();
  void AfterLogout();
  // After every pass of the menu rights (a login, a logout, a change of rights): what follows a
  // menu item's rights outside the menu (the tool bar) follows them here.
  void MenuRightsApplied();

 private:
  std::array<QString, 4> extra_;
  TUserLockFile lock_;
  bool loggedIn_ = false;  // this object gave the program its login (DbConnection::SetProgramLogin)
  bool heldElsewhere_ = false;
};

// Users logged in to the open school: the lock files held in its lock folder, and on a server
// also the attachments to the database (other programs that hold no lock file count too).
int ConnectedUsers(DbConnection* connection);
