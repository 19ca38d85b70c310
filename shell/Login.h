#pragma once
// The login window TfrmLogin, the login procedure LoginUser and the database-account prompt
// AskDatabaseLogin.
//
// Users of table Users log in with their code and password (the check, the password hashes and
// the service login are in framework/Credentials.h). The service user ("Velmor") is the Users
// row marked as service, reached with ":" + its code; no key sequence, date-derived password or
// setting outside the school database admits anyone.
#include <QDate>
#include <QDialog>
#include <QString>
#include <functional>

#include "framework/Credentials.h"

class DbConnection;
class QLabel;
class QLineEdit;
class QDateEdit;
class QPushButton;

class TfrmLogin : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLogin(QWidget* parent = nullptr);

  QLineEdit* edtName = nullptr;
  QLineEdit* edtPasswd = nullptr;
  QDateEdit* dtpDate = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  // The first login of a new school: who logs in first, shown above the edits (hidden otherwise).
  QLabel* lblFirstLogin = nullptr;
  void SetFirstLoginHint(const QString& hint);

  void btnOkClick();

 protected:
  void showEvent(QShowEvent* e) override;
};

// What one showing of the login window gave: the typed name (upper case), password and date.
struct TLoginEntry {
  QString Name;
  QString Password;
  QDate Date = QDate::currentDate();
  // Shown to the user, given before asking: how to log in to a school no one has logged in to yet
  // (its first supervisor still has the initial password); empty otherwise.
  QString Hint;
};
// Shows the login window (caption given) and fills the entry; false for Cancel. Tests install
// one that answers instead of a person (attempt counts from 1 within one login).
using TLoginPrompt = std::function<bool(const QString& caption, int attempt, TLoginEntry& entry)>;
void SetLoginPromptHook(TLoginPrompt hook);  // empty: the real window again

// The login after a school database was opened: true when a user is established, which then
// sets WorkDate, UserCode, ServiceUser and Supervisor of SysMem. Three failed attempts end it
// with "Access Denied !"; Cancel ends it at once. A login with the first supervisor's initial
// password (FirstSupervisorPassword) must set a new one in the Change Password dialog first;
// cancelling it ends the login. SysMem is untouched unless it answers true.
bool LoginUser(DbConnection& connection);
// The login a new school is opened with ("MANAGER" and the initial password), while its only
// user is that first supervisor with that password; empty once anything else is so.
QString FirstLoginHint(DbConnection& connection);
// That hint, in English, for a password.
QString FirstLoginHintText(const QString& password);

// The database account prompt of the opening code ("Login*"): true on OK with the trimmed name
// and password; ServiceUser is cleared (the service login is a row of the school database, which
// is not open yet: it logs in afterwards). WorkDate := the dialog's date. Cancel: false and
// empty texts. DefaultUser and DefaultPassword are no longer used.
bool AskDatabaseLogin(const QString& defaultUser, const QString& defaultPassword, QString& userName,
                      QString& password);
