#include "ChgPass.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/Dialogs.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "platform/widgets/DialogLayout.h"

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
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(buttons);
}

void TfrmChgPass::edtOldPasswordExit() {
  const QString typed = edtOldPassword->text().trimmed();
  if (typed.isEmpty() || !SysMem || !dm_.FindUser(SysMem->UserCode)) return;
  if (!dm_.CheckPassword(SysMem->UserCode, typed)) {
    ShowInfo(QStringLiteral("Invalid Password !"));
    edtOldPassword->setFocus();
    return;
  }
  edtOldPassword->setEnabled(false);
  edtNewPassword->setEnabled(true);
  edtConfirmPassword->setEnabled(true);
  edtNewPassword->setFocus();
}

void TfrmChgPass::btnSaveClick() {
  const QString oldPw = edtOldPassword->text().trimmed(), newPw = edtNewPassword->text().trimmed();
  if (oldPw.isEmpty() || newPw.isEmpty() || !SysMem || !dm_.FindUser(SysMem->UserCode)) return;
  // The old password is checked again here: the new one is never set on a wrong old one.
  if (!dm_.CheckPassword(SysMem->UserCode, oldPw)) {
    ShowInfo(QStringLiteral("Invalid Password !"));
    return;
  }
  if (newPw != edtConfirmPassword->text().trimmed()) {
    ShowError(QStringLiteral("Cannot Confirm Password !"));
    return;
  }
  dm_.SetPassword(SysMem->UserCode, newPw);
  accept();
}

void ShowChangePassword(DbConnection& db) {
  TfrmChgPass dlg(db);
  TranslateForm(&dlg);
  dlg.exec();
}
