/*
 * Lets a user replace a password after proving the old one. The dialog has two modes: normally the
 * user types the old password, and leaving that box unlocks the new ones; in required mode
 * SetRequired fills in the old password, locks it and opens the new boxes at once. Save repeats
 * the check of the old password before it stores the new one, so it does not depend on the box
 * having been left. Both entry functions show the dialog through run(), where a test hook can take
 * its place.
 */
#include "ChgPass.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/widgets/MsgDlg.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "platform/widgets/DialogLayout.h"

namespace {
// A static inside the function is made at the first call, so the hook can be set or read whatever
// order the program's globals are built in.
std::function<void(TfrmChgPass&)>& hook() {
  static std::function<void(TfrmChgPass&)> h;
  return h;
}
// With a hook set, the result is what the hook left in the dialog: a hook that never gets it
// accepted yields Rejected, just like Cancel.
int run(TfrmChgPass& dlg) {
  if (!hook()) return dlg.exec();
  hook()(dlg);
  return dlg.result();
}
}  // namespace

void SetChangePasswordHook(std::function<void(TfrmChgPass&)> h) { hook() = std::move(h); }

TfrmChgPass::TfrmChgPass(DbConnection& db, QWidget* parent) : QDialog(parent), dm_(db) {
  setObjectName(QStringLiteral("frmChgPass"));
  setWindowTitle(QStringLiteral("Change Password"));
  auto make = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
  };
  edtOldPassword = make("edtOldPassword");
  edtNewPassword = make("edtNewPassword");
  edtConfirmPassword = make("edtConfirmPassword");
  edtNewPassword->setEnabled(false);
  edtConfirmPassword->setEnabled(false);
  btnSave = new QPushButton(QStringLiteral("&Save"), this);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(edtOldPassword, &QLineEdit::editingFinished, this, &TfrmChgPass::edtOldPasswordExit);
  connect(btnSave, &QPushButton::clicked, this, &TfrmChgPass::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Old Password"), edtOldPassword);
  form->addRow(QStringLiteral("&New Password"), edtNewPassword);
  form->addRow(QStringLiteral("&Confirm"), edtConfirmPassword);
  auto* buttons = qv::widgets::ButtonRow({btnSave, btnCancel});
  lblRequired = new QLabel(QStringLiteral("Please set a new password before you continue."), this);
  lblRequired->setObjectName(QStringLiteral("lblRequired"));
  lblRequired->hide();
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(lblRequired);
  lay->addLayout(form);
  lay->addLayout(buttons);
}

// In required mode the user comes from SetRequired instead of from SysMem. Without SysMem the code
// is empty, and Save then does nothing.
QString TfrmChgPass::userCode() const {
  if (Required()) return requiredUser_;
  return SysMem ? SysMem->UserCode : QString();
}

// A non-empty userCode is what switches the mode on, as Required() tests just that. Filling the
// old box by setText does not fire editingFinished, so edtOldPasswordExit is not set off here.
void TfrmChgPass::SetRequired(const QString& userCode, const QString& current) {
  requiredUser_ = userCode;
  edtOldPassword->setText(current);
  edtOldPassword->setEnabled(false);
  edtNewPassword->setEnabled(true);
  edtConfirmPassword->setEnabled(true);
  lblRequired->show();
  edtNewPassword->setFocus();
}

void TfrmChgPass::edtOldPasswordExit() {
  const QString typed = edtOldPassword->text().trimmed();
  // An empty box is passed over here, so the user can still reach Cancel; Save is where it is
  // named.
  if (Required() || typed.isEmpty() || !dm_.FindUser(userCode())) return;
  if (!dm_.CheckPassword(userCode(), typed)) {
    ShowInfo(QStringLiteral("Invalid Password !"));
    edtOldPassword->setFocus();
    return;
  }
  // Once proven, the old password is locked, so the text Save checks again is the one that passed
  // here.
  edtOldPassword->setEnabled(false);
  edtNewPassword->setEnabled(true);
  edtConfirmPassword->setEnabled(true);
  edtNewPassword->setFocus();
}

void TfrmChgPass::btnSaveClick() {
  const QString oldPw = edtOldPassword->text().trimmed(), newPw = edtNewPassword->text().trimmed();
  const QString code = userCode();
  if (code.isEmpty() || !dm_.FindUser(code)) return;
  // A box left empty is named: Save never passes over it without a word.
  if (oldPw.isEmpty()) {
    ShowInfo(OldPasswordNeededMessage());
    edtOldPassword->setFocus();
    return;
  }
  if (newPw.isEmpty()) {
    ShowInfo(NewPasswordNeededMessage());
    edtNewPassword->setFocus();
    return;
  }
  // The old password is checked again here: the new one is never set on a wrong old one.
  if (!dm_.CheckPassword(code, oldPw)) {
    ShowInfo(QStringLiteral("Invalid Password !"));
    return;
  }
  // Both sides are trimmed, so "abc " and "abc" count as the same and "abc" is stored.
  if (newPw != edtConfirmPassword->text().trimmed()) {
    ShowError(QStringLiteral("Cannot Confirm Password !"));
    return;
  }
  // Just the required mode insists on a different password: there the old one is the initial
  // password that has to go.
  if (Required() && newPw == oldPw) {
    ShowError(QStringLiteral("The New Password Must Differ From The Old One !"));
    edtNewPassword->setFocus();
    return;
  }
  dm_.SetPassword(code, newPw);
  accept();
}

QString OldPasswordNeededMessage() { return QStringLiteral("Please type your old password first."); }

QString NewPasswordNeededMessage() {
  return QStringLiteral("A password is needed: type the new password in New Password and again in Confirm.");
}

void ShowChangePassword(DbConnection& db) {
  TfrmChgPass dlg(db);
  TranslateForm(&dlg);
  run(dlg);
}

bool RequireNewPassword(DbConnection& db, const QString& userCode, const QString& current) {
  TfrmChgPass dlg(db);
  TranslateForm(&dlg);
  dlg.SetRequired(userCode, current);
  // A stored password is the one way to Accepted in the dialog's own code, as accept() follows
  // SetPassword in Save.
  return run(dlg) == QDialog::Accepted;
}
