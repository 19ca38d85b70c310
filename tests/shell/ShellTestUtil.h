#pragma once
// Helpers of the shell tests: a fresh ini file, the settings object, message and login answers.
// A test that needs a school database takes qvtest::School (tests/support/School.h).
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/widgets/MsgDlg.h"
#include "framework/SysMems.h"
#include "framework/kvSchema.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "shell/ChgPass.h"
#include "shell/Login.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestSupport.h"

namespace shelltest {

// Empties the ini file and the registry file of the run.
inline void ResetSettings() {
  QFile::remove(qv::settings::IniFilePath());
  QFile::remove(qv::settings::RegistryFilePath());
}

// A settings object of the run (the default drive is the given folder, no dialog).
inline std::unique_ptr<TSysMem> MakeSysMem(const QString& folder = QDir::tempPath()) {
  auto mem = std::make_unique<TSysMem>(nullptr, [folder](const QString&) { return folder; });
  SysMem = mem.get();
  return mem;
}

// Records every message and answers Yes/OK (or what its Answer function says).
using MessageRecorder = qvtest::MessageRecorder;

// Answers the login window with the given name/password pairs in turn; Cancel when they run out.
struct LoginAnswers {
  QList<QPair<QString, QString>> Entries;
  int Asked = 0;
  QDate Date;  // the work date typed into the login (none: the one the window proposes)
  LoginAnswers(const QString& name, const QString& password)
      : LoginAnswers(QList<QPair<QString, QString>>{{name, password}}) {}
  explicit LoginAnswers(QList<QPair<QString, QString>> entries) : Entries(std::move(entries)) {
    SetLoginPromptHook([this](const QString&, int, TLoginEntry& e) {
      if (Asked >= Entries.size()) return false;
      e.Name = Entries[Asked].first.toUpper();
      e.Password = Entries[Asked].second;
      if (Date.isValid()) e.Date = Date;
      ++Asked;
      return true;
    });
  }
  ~LoginAnswers() { SetLoginPromptHook({}); }
};

// Answers the Change Password dialog a login with the initial password requires: types the new
// password (and its confirmation) and saves; Cancel when newPassword is empty. The messages the
// dialog shows go to the message hook as usual.
struct NewPasswordAnswers {
  QString NewPassword, Confirm;
  int Asked = 0;
  explicit NewPasswordAnswers(const QString& newPassword, const QString& confirm = {})
      : NewPassword(newPassword), Confirm(confirm.isEmpty() ? newPassword : confirm) {
    SetChangePasswordHook([this](TfrmChgPass& dlg) {
      ++Asked;
      if (NewPassword.isEmpty()) {
        dlg.btnCancel->click();
        return;
      }
      dlg.edtNewPassword->setText(NewPassword);
      dlg.edtConfirmPassword->setText(Confirm);
      dlg.btnSave->click();
      if (dlg.result() != QDialog::Accepted) dlg.reject();  // refused: the person gives up
    });
  }
  ~NewPasswordAnswers() { SetChangePasswordHook({}); }
};

// Creates the named schema tables in a database that holds only what a test puts there (a test
// of a whole school takes qvtest::School instead).
inline void CreateTables(DbConnection& db, const QStringList& tables) {
  for (const QString& t : tables) db.ExecuteNonQuery(MakeTableDef(*FindSchemaTable(t))->CreateTableSQL());
}

}  // namespace shelltest
