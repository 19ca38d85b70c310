/*
 * Lets the user choose a database path and an archive name, then runs the backup with a progress
 * display. The fields start with proposed names, and browsing only rewrites the archive field. The
 * backup reads both fields again through Names, so typed changes count. It starts only when
 * neither target file exists, and the window closes only after success. The restore window is
 * registered here along with this one.
 */
#include "kbBackup.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/FormRegistry.h"
#include "shell/kbRestore.h"

TfrmBackup::TfrmBackup(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main) {
  setObjectName(QStringLiteral("frmBackup"));
  setWindowTitle(QStringLiteral("Backup Database"));
  setWindowFlag(Qt::Window, true);
  SetPosition(TPosition::poScreenCenter);
  // The clock is read once, when the window is built, so a window left open keeps its first
  // proposal.
  const TBackupNames names = BackupNames(main.Session.DataPath, main.db->Target(), QDateTime::currentDateTime());

  edtDataPath = new QLineEdit(names.DatabasePath, this);
  edtDataPath->setObjectName(QStringLiteral("edtDataPath"));
  edtDestDir = new QLineEdit(names.Archive, this);
  edtDestDir->setObjectName(QStringLiteral("edtDestDir"));
  btnBrowse = new QToolButton(this);
  btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
  btnBrowse->setText(QStringLiteral("..."));
  btnBackup = new QPushButton(QStringLiteral("&Backup"), this);
  btnBackup->setObjectName(QStringLiteral("btnBackup"));
  btnClose = new QPushButton(QStringLiteral("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  for (QLineEdit* e : {edtDataPath, edtDestDir}) e->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Database Path"), this), 0, 0);
  grid->addWidget(edtDataPath, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Backup File"), this), 1, 0);
  grid->addWidget(edtDestDir, 1, 1);
  grid->addWidget(btnBrowse, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnBackup);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);

  connect(btnBrowse, &QToolButton::clicked, this, &TfrmBackup::edtDestDirCustomDlg);
  connect(btnBackup, &QPushButton::clicked, this, &TfrmBackup::btnBackupClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  btnBackup->setDefault(true);
}

TBackupNames TfrmBackup::Names() const {
  // The archive field determines all names but the database path, which is therefore set
  // afterwards from its own field. Trimming makes a field of blanks count as empty.
  TBackupNames names = NamesOfArchive(edtDestDir->text().trimmed());
  names.DatabasePath = edtDataPath->text().trimmed();
  return names;
}

void TfrmBackup::ChooseArchive(const QString& fileName) {
  // The file dialog returns an empty name when it is cancelled; the field then keeps its text.
  if (fileName.isEmpty()) return;
  edtDestDir->setText(NamesOfArchive(fileName).Archive);
}

void TfrmBackup::edtDestDirCustomDlg() {
  ChooseArchive(QFileDialog::getSaveFileName(this, QStringLiteral("Backup File"), edtDestDir->text(),
                                             QStringLiteral("*.ZIP"), nullptr, QFileDialog::DontConfirmOverwrite));
}

void TfrmBackup::btnBackupClick() {
  const TBackupNames names = Names();
  if (names.Archive.isEmpty() || names.DatabasePath.isEmpty()) return;
  // Both names come from the archive field, so either file may be left from an earlier run. The
  // first one found is named in the message and nothing is started.
  for (const QString& f : {names.BackupFile, names.Archive}) {
    if (QFileInfo::exists(f)) {
      ShowInfo(QStringLiteral("File Already Exist!\n") + f);
      return;
    }
  }
  const bool done = qv::widgets::Guarded([&] {
    // The progress display lives inside the guarded call, so it is gone before the completion
    // message appears. It shares progress_ with BackupToArchive; as a member, that object outlives
    // the call.
    TShowProgress shown(progress_, QStringLiteral("Compressing Data File"));
    shown.DrawWhileWorking();
    InWords([&] { BackupToArchive(*main_.db, main_.Session, names, progress_); });
  });
  // After a failure the window stays open with its fields unchanged for another try.
  if (!done) return;
  ShowInfo(QStringLiteral("Backup process completed ! "));
  close();
}

// Must run before either form is requested by its name.
void RegisterBackupForms() {
  RegisterFormClass<TfrmBackup>(QStringLiteral("frmBackup"));
  RegisterFormClass<TfrmRestore>(QStringLiteral("frmRestore"));
}
