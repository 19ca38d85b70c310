#include "Login.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <memory>

#include "ChgPass.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/MsgDlg.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "framework/kvOpenDb.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/Tag.h"

namespace {
// The hint of a new school's first login (%1: the first supervisor's password).
const char* const kFirstLoginHint =
    "A new school: log in as MANAGER with the password %1, then choose a password of your own.";
// What the login window for a database server's account asks for.
const char* const kServerAccountHint =
    "The database server's account: type SYSDBA and the password of the server's SYSDBA account (your technician "
    "has it). The school's own login comes next.";

TLoginPrompt& promptHook() {
  static TLoginPrompt hook;
  return hook;
}

// One login window for the whole of one login (its edits are emptied after a failure).
class Prompter {
 public:
  explicit Prompter(const QString& caption) : caption_(caption) {}
  bool Ask(TLoginEntry& entry) {
    ++attempt_;
    if (promptHook()) return promptHook()(caption_, attempt_, entry);
    if (!dlg_) {
      dlg_ = std::make_unique<TfrmLogin>();
      dlg_->setWindowTitle(caption_);
    }
    dlg_->edtName->clear();
    dlg_->edtPasswd->clear();
    dlg_->SetFirstLoginHint(entry.Hint);
    if (dlg_->exec() != QDialog::Accepted) return false;
    entry.Name = dlg_->edtName->text().toUpper();
    entry.Password = dlg_->edtPasswd->text();
    entry.Date = dlg_->dtpDate->date();
    return true;
  }

 private:
  QString caption_;
  int attempt_ = 0;
  std::unique_ptr<TfrmLogin> dlg_;
};
}  // namespace

void SetLoginPromptHook(TLoginPrompt hook) { promptHook() = std::move(hook); }

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(QStringLiteral("Login"));
  edtName = new QLineEdit(this);
  edtName->setObjectName(QStringLiteral("edtName"));
  edtName->setValidator(new qv::widgets::UpperCaseValidator(edtName));
  edtName->setMaxLength(11);  // a code of Users, or ":" and the service row's code
  edtPasswd = new QLineEdit(this);
  edtPasswd->setObjectName(QStringLiteral("edtPasswd"));
  edtPasswd->setEchoMode(QLineEdit::Password);
  dtpDate = new qv::widgets::DateBox(QDate::currentDate(), this);
  dtpDate->setObjectName(QStringLiteral("dtpDate"));
  btnOk = new QPushButton(QStringLiteral("&Ok"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOk, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  lblFirstLogin = new QLabel(this);
  lblFirstLogin->setObjectName(QStringLiteral("lblFirstLogin"));
  lblFirstLogin->setWordWrap(true);
  qv::widgets::SetTag(lblFirstLogin, -1);  // it holds a password: translated as it is set
  lblFirstLogin->hide();
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("User ID"), edtName);
  form->addRow(QStringLiteral("Password"), edtPasswd);
  form->addRow(QStringLiteral("Today Date"), dtpDate);
  auto* buttons = qv::widgets::ButtonRow({btnOk, btnCancel});
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(lblFirstLogin);
  lay->addLayout(form);
  lay->addLayout(buttons);
}

void TfrmLogin::SetFirstLoginHint(const QString& hint) {
  // Shown in the language of the interface: the sentence is translated, then the password put in.
  const QString english = QString::fromLatin1(kFirstLoginHint);
  const QString head = english.section(QStringLiteral("%1"), 0, 0), tail = english.section(QStringLiteral("%1"), 1);
  const bool ours = hint.startsWith(head) && hint.endsWith(tail) && hint.size() > head.size() + tail.size();
  lblFirstLogin->setText(ours ? TranslatedText(english).arg(hint.mid(head.size(), hint.size() - head.size() - tail.size()))
                              : hint);
  lblFirstLogin->setVisible(!hint.isEmpty());
  adjustSize();
}

void TfrmLogin::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  TranslateForm(this);
  edtName->setFocus();
}

void TfrmLogin::btnOkClick() {
  if (edtName->text().trimmed().isEmpty()) {
    edtName->setFocus();
    return;
  }
  if (edtPasswd->text().trimmed().isEmpty()) {
    edtPasswd->setFocus();
    return;
  }
  accept();
}

bool LoginUser(DbConnection& connection) {
  // The database account is never a login of its own here, and never written into Users: the
  // embedded engine has none, and a server's account only opens the database. With the login
  // mode 1 the account the server accepted at the open is the application user.
  const bool accountLogin = SysMem && SysMem->LoginMode == 1 && connection.Target().IsRemote();
  if (accountLogin) {
    const QString account = connection.UserName().trimmed().toUpper();
    const QVariant sup =
        connection.Scalar(QStringLiteral("SELECT Supervisor FROM Users WHERE Code = ?"), {account});
    // The service login is a row of the database, never the server account.
    SysMem->UserCode = account;
    SysMem->ServiceUser = false;
    SysMem->Supervisor = sup.isValid() && sup.toInt() != 0;
    return true;
  }

  Prompter prompt(QStringLiteral("Login"));
  const QString hint = FirstLoginHint(connection);
  int failures = 0;
  for (;;) {
    TLoginEntry entry;
    entry.Hint = hint;
    if (!prompt.Ask(entry)) return false;
    // A database that cannot be read now (the connection lost, a server that does not answer) is
    // told, and the Login window comes back: the next attempt connects again.
    TLoginResult login;
    if (!qv::widgets::Guarded([&] { login = CheckLogin(connection, entry.Name, entry.Password.trimmed()); })) continue;
    const QString accepted = login.UserCode;
    const bool service = login.Service, supervisor = login.Supervisor;
    if (accepted.isEmpty()) {
      if (++failures >= 3) {
        ShowWarning(QStringLiteral("Access Denied !"));
        return false;
      }
      ShowWarning(QStringLiteral("Login Failed !"));
      continue;
    }
    // The first supervisor's initial password is a documented default: a login with it sets a
    // new password before anything else, and cancelling that ends the login.
    const QString typed = entry.Password.trimmed();
    if (!service && typed == FirstSupervisorPassword() && !RequireNewPassword(connection, accepted, typed))
      return false;
    if (SysMem) {
      SysMem->WorkDate = entry.Date;
      SysMem->UserCode = accepted;
      SysMem->ServiceUser = service;
      SysMem->Supervisor = supervisor;
    }
    return true;
  }
}

QString FirstLoginHintText(const QString& password) { return QString::fromLatin1(kFirstLoginHint).arg(password); }

QString FirstLoginHint(DbConnection& connection) {
  try {
    QSqlQuery q = connection.Execute(QStringLiteral("SELECT Code, Passwd FROM Users WHERE Service IS NULL OR Service = 0"));
    if (!q.next()) return {};
    const QString code = q.value(0).toString().trimmed(), stored = q.value(1).toString();
    if (q.next() || code.compare(QStringLiteral("MANAGER"), Qt::CaseInsensitive) != 0) return {};
    const QString initial = FirstSupervisorPassword();
    if (!LoginPasswordMatches(initial, stored)) return {};
    return FirstLoginHintText(initial);
  } catch (const std::exception&) {
    return {};  // a database that cannot say: no hint
  }
}

bool AskDatabaseLogin(const QString& defaultUser, const QString& defaultPassword, QString& userName,
                      QString& password) {
  Q_UNUSED(defaultUser);
  Q_UNUSED(defaultPassword);
  userName.clear();
  password.clear();
  Prompter prompt(QStringLiteral("Login*"));
  TLoginEntry entry;
  entry.Hint = TranslatedText(QString::fromLatin1(kServerAccountHint));
  if (!prompt.Ask(entry)) return false;
  if (SysMem) SysMem->WorkDate = entry.Date;
  userName = entry.Name.trimmed();
  password = entry.Password.trimmed();
  if (SysMem) SysMem->ServiceUser = false;
  return true;
}
