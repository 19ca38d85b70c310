#pragma once
// TfrmBackup, the window "Backup Database" (form name "frmBackup", Tools > "&Backup Data..."):
// backs the open school database up into a dated zip archive in the Backup folder beside the
// data folder (DbBackup). The main window shows it modally with the shared tables closed.
#include "framework/kvFrm.h"
#include "shell/DbBackup.h"

class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmBackup : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmBackup(TdmMain& main, QWidget* owner = nullptr);

  QLineEdit *edtDataPath = nullptr, *edtDestDir = nullptr;
  QToolButton* btnBrowse = nullptr;
  QPushButton *btnBackup = nullptr, *btnClose = nullptr;

  // The names the backup takes now: the database of edtDataPath, the files of edtDestDir.
  TBackupNames Names() const;
  // An archive name chosen in the browse dialog: a name without an extension gets ".ZIP".
  void ChooseArchive(const QString& fileName);
  void btnBackupClick();

 private:
  void edtDestDirCustomDlg();
  TdmMain& main_;
  TBackupProgress progress_;
};

// Registers "frmBackup" and "frmRestore".
void RegisterBackupForms();
