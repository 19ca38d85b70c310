/*
 * Ties three things to a login: the user's lock file, the login name the program's connections
 * carry, and the visible menu. Login and Logout change all three and then call ApplyMenuRights,
 * which reads the granted form names and passes them to ApplyMenuRules. The user's identity lives
 * in the shared SysMem, so Login saves it first and puts it back when the lock is refused.
 */
#include "SecurDlg.h"

#include <QAction>
#include <QMenuBar>
#include <QSqlQuery>
#include <algorithm>

#include "ChgPass.h"
#include "Login.h"
#include "MenuRights.h"
#include "platform/widgets/MsgDlg.h"
#include "framework/SysMems.h"
#include "framework/kvCalendar.h"
#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
#include "platform/widgets/DataLink.h"

TSecurityDlg::TSecurityDlg(QObject* owner) : QObject(owner) {}

TSecurityDlg::~TSecurityDlg() {
  // The login ends with the program's window: its connections are nobody's now.
  if (loggedIn_) DbConnection::SetProgramLogin({});
  lock_.Release();
}

void TSecurityDlg::SetExtraFormRights(int index, const QString& caption) {
  if (index < 1 || index > 4) return;
  // Index 3 lands in slot 2; an index outside 1 to 4 is ignored.
  extra_[std::size_t(index - 1)] = caption;
  if (SysMem) SysMem->ExtraFormRights[std::size_t(index - 1)] = caption;
}

QString TSecurityDlg::ExtraFormRights(int index) const {
  return index >= 1 && index <= 4 ? extra_[std::size_t(index - 1)] : QString();
}

bool TSecurityDlg::Login() {
  if (!IB_Connection || !SysMem) return false;
  // The lock is tried only after LoginUser, with the code then in SysMem, so these three are
  // needed to undo a refusal.
  const QString oldUser = SysMem->UserCode;
  const bool oldSupervisor = SysMem->Supervisor, oldService = SysMem->ServiceUser;
  bool ok = false;
  heldElsewhere_ = false;
  if (!qv::widgets::Guarded([&] { ok = LoginUser(*IB_Connection); })) ok = false;
  if (ok && !SysMem->ServiceUser) {
    if (const QString refused = TakeUserLock(lock_, SysMem->LockFolder, SysMem->UserCode); !refused.isEmpty()) {
      // Only this ending tells a lock held elsewhere from a file that cannot be written; it must
      // match the text TakeUserLock returns.
      heldElsewhere_ = refused.endsWith(QStringLiteral(" Already Login !"));
      ShowError(refused);
      SysMem->UserCode = oldUser;
      SysMem->Supervisor = oldSupervisor;
      SysMem->ServiceUser = oldService;
      ok = false;
    }
  }
  if (ok) {
    // The program's connections on a server say whose they are.
    DbConnection::SetProgramLogin(SysMem->UserCode);
    loggedIn_ = true;
    ApplyMenuRights(false);
    Q_EMIT AfterLogin();
  }
  return ok;
}

void TSecurityDlg::Logout() {
  // Rights always return to the logged-out state, also when no file is held (the service user).
  lock_.Release();
  DbConnection::SetProgramLogin({});
  loggedIn_ = false;
  // SysMem keeps its user and flags, so it is the logout flag that hides the items, even for a
  // supervisor.
  ApplyMenuRights(true);
  Q_EMIT AfterLogout();
}

void TSecurityDlg::ChangePassword() {
  if (IB_Connection) ShowChangePassword(*IB_Connection);
}

void TSecurityDlg::ApplyMenuRights(bool logout) {
  if (!MainMenu) return;
  TMenuRightsInput in;
  in.Logout = logout;
  if (SysMem) {
    in.Supervisor = SysMem->Supervisor;
    in.ServiceUser = SysMem->ServiceUser;
  }
  if (!logout && IB_Connection && IB_Connection->Connected() && SysMem) {
    // An unreadable rights table grants nothing.
    try {
      QSqlQuery q = IB_Connection->Execute(QStringLiteral("SELECT FormName FROM UserRights WHERE Code = ?"),
                                           {SysMem->UserCode});
      while (q.next()) in.Granted.insert(q.value(0).toString().trimmed().toUpper());
    } catch (const EQuorvelError&) {
      // Drops the names read before the failure too.
      in.Granted.clear();
    }
  }
  in.SetupMenu = OnSetupMenu;
  in.Available = IsAvailable;
  ApplyMenuRules(MainMenu, in);
  Q_EMIT MenuRightsApplied();
}

int ConnectedUsers(DbConnection* connection) {
  int users = SysMem ? CountConnectedUsers(SysMem->LockFolder) : 0;
  if (connection && connection->Connected() && connection->Target().IsRemote()) {
    try {
      // The larger number, not the sum, as one user can appear in both: 3 lock files and 5
      // attachments give 5.
      users = std::max(users, FbClient::AttachmentCount(*connection));
    } catch (const EQuorvelError&) {
    }
  }
  return users;
}
