/*
 * Logs a supervisor into the main window without the login dialog: the user goes into SysMem, and
 * the main module's session is taken from there, so SysMem has to be filled first.
 */
#include "MenuWindow.h"

#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "shell/kdMain.h"
#include "shell/SecurDlg.h"
#include "tests/support/School.h"

namespace qvtest {

MenuWindow::MenuWindow(School& school) : main_(std::make_unique<TfrmMain>()) {
  school.db->Configure(main_->db());
  main_->db().Connect();
  SysMem->UserCode = QStringLiteral("MANAGER");
  SysMem->Supervisor = true;
  main_->MainModule()->Session = SysMem->Session();
  main_->SecurityDlg()->ApplyMenuRights(false);
}

MenuWindow::~MenuWindow() {
  // Windows are closed while the connection is still open, as they may use it.
  CloseAllForms(false);
  main_->db().Disconnect();
}

bool MenuWindow::Available(const QString& item) const { return main_->MenuItemAvailable(main_->MenuItem(item)); }

QWidget* MenuWindow::Open(const QString& item, const QString& form) {
  if (!Available(item)) return nullptr;
  main_->RunMenuItem(item);
  return FindFormByName(form.isEmpty() ? item : form);
}

}  // namespace qvtest
