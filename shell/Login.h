#pragma once
// The login window TfrmLogin, the login procedure LoginUser and the database-account prompt
// AskDatabaseLogin.
//
// Users of table Users log in with their code and password. Passwords are kept as salted hashes
// (framework/PasswordHash.h); a stored clear value of an older database is compared in constant
// time and replaced by its hash at the first successful login. A row with an empty password is
// never accepted. The service user ("Velmor") is admitted only with the configured service
// credential (ini [Default] ServicePassword, see CheckServicePassword) after a user name that
// begins with ":"; no key sequence and no date-derived password admits anyone.
#include <QDate>
#include <QDialog>
#include <QString>
#include <functional>

class DbConnection;
class QLineEdit;
class QDateEdit;
class QPushButton;

inline const QString ServiceUserCode = QStringLiteral("Velmor");

class TfrmLogin : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLogin(QWidget* parent = nullptr);

  QLineEdit* edtName = nullptr;
  QLineEdit* edtPasswd = nullptr;
  QDateEdit* dtpDate = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOkClick();

 protected:
  void showEvent(QShowEvent* e) override;
};

// What one showing of the login window gave: the typed name (upper case), password and date.
struct TLoginEntry {
  QString Name;
  QString Password;
  QDate Date = QDate::currentDate();
};
// Shows the login window (caption given) and fills the entry; false for Cancel. Tests install
// one that answers instead of a person (attempt counts from 1 within one login).
using TLoginPrompt = std::function<bool(const QString& caption, int attempt, TLoginEntry& entry)>;
void SetLoginPromptHook(TLoginPrompt hook);  // empty: the real window again

// The login after a school database was opened: true when a user is established, which then
// sets WorkDate, UserCode, ServiceUser and Supervisor of SysMem. Three failed attempts end it
// with "Access Denied !"; Cancel ends it at once. SysMem is untouched unless it answers true.
bool LoginUser(DbConnection& connection);

// The database account prompt of the opening code ("Login*"): true on OK with the trimmed name
// and password; a service login answers DefaultUser and DefaultPassword and sets ServiceUser.
// WorkDate := the dialog's date. Cancel: false and empty texts.
bool AskDatabaseLogin(const QString& defaultUser, const QString& defaultPassword, QString& userName,
                      QString& password);

// Whether a typed password matches the stored value (a hash, or a legacy clear text). An empty
// stored value never matches. legacy is set when the stored value is clear text.
bool LoginPasswordMatches(const QString& typed, const QString& stored, bool* legacy = nullptr);
