#pragma once
// TfrmRestore, the window "Restore Database" (form name "frmRestore", the window of Tools >
// "Restore &Data..."): restores a backup archive over the open school database (DbBackup), for a
// supervisor or the service user, while nobody else is logged in. The main window shows it
// modally with the shared tables closed.
#include "framework/kvFrm.h"
#include "shell/DbBackup.h"

class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmRestore : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmRestore(TdmMain& main, QWidget* owner = nullptr);

  QLineEdit *edtDataPath = nullptr, *edtDestDir = nullptr;
  QToolButton* btnBrowse = nullptr;
  QPushButton *btnRestore = nullptr, *btnClose = nullptr;

  void btnRestoreClick();

 private:
  void edtDestDirCustomDlg();
  TdmMain& main_;
  TBackupProgress progress_;
};
