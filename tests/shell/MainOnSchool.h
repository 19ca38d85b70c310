#pragma once
// The main window on a new school, a supervisor logged in (as after the login at start-up), for
// the tests of the main window and of the windows it keeps in front of it.
#include <memory>

#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/support/School.h"

namespace qvtest {

struct MainOnSchool {
  qvtest::School school{qvtest::School::RecordMessages};
  std::unique_ptr<TfrmMain> main;
  bool Make(const char* file = "main.fdb", FbTestDb::Mode mode = FbTestDb::Mode::Embedded) {
    if (!school.Create(mode, QString::fromLatin1(file))) return false;
    main = std::make_unique<TfrmMain>();
    school.db->Configure(main->db());
    main->db().Connect();
    SysMem->CompanyName = QStringLiteral("SK Taman");
    SysMem->UserCode = QStringLiteral("MANAGER");
    SysMem->Supervisor = true;
    main->MainModule()->Session = SysMem->Session();
    main->SecurityDlg()->ApplyMenuRights(false);
    return true;
  }
  ~MainOnSchool() {
    if (main) {
      CloseAllForms(false);
      main->db().Disconnect();
    }
    main.reset();
  }
};

}  // namespace qvtest
