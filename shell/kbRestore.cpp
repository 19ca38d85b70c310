/*
 * Overwrites the open database with a chosen ZIP backup, at the end of a chain of gates: the
 * user's right, the file, the other connections, the confirmation. A gate that fails returns at
 * once and leaves the window open, so nothing is overwritten before the last step starts. Work
 * that can throw runs inside Guarded, which turns an exception into false for the method to act
 * on. The progress object is a member, and only the restore step uses it.
 */
#include "kbRestore.h"

#include <QFileDialog>
#include <QFileInfo>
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

TfrmRestore::TfrmRestore(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main) {
  setObjectName(QStringLiteral("frmRestore"));
  setWindowTitle(QStringLiteral("Restore Database"));
  setWindowFlag(Qt::Window, true);
  SetPosition(TPosition::poScreenCenter);

  edtDataPath = new QLineEdit(main.db->Target().ToString(), this);
  edtDataPath->setObjectName(QStringLiteral("edtDataPath"));
  // Disabled because it only shows which database will be overwritten; the restore works on main_
  // and does not read this text.
  edtDataPath->setEnabled(false);
  edtDestDir = new QLineEdit(this);
  edtDestDir->setObjectName(QStringLiteral("edtDestDir"));
  btnBrowse = new QToolButton(this);
  btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
  btnBrowse->setText(QStringLiteral("..."));
  btnRestore = new QPushButton(QStringLiteral("&Restore"), this);
  btnRestore->setObjectName(QStringLiteral("btnRestore"));
  // btnRestoreClick tests the same right again, since it is public and can be called without the
  // button.
  btnRestore->setVisible(main.Session.Privileged());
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
  buttons->addWidget(btnRestore);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);

  connect(btnBrowse, &QToolButton::clicked, this, &TfrmRestore::edtDestDirCustomDlg);
  connect(btnRestore, &QPushButton::clicked, this, &TfrmRestore::btnRestoreClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmRestore::edtDestDirCustomDlg() {
  const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Select file to restore"),
                                                      BackupFolder(main_.Session.DataPath), QStringLiteral("*.ZIP"));
  // A cancelled dialog gives an empty name, and the path already typed then stays.
  if (!chosen.isEmpty()) edtDestDir->setText(chosen);
}

void TfrmRestore::btnRestoreClick() {
  if (!main_.Session.Privileged()) return;
  const QString archive = edtDestDir->text().trimmed();
  // False for a blank entry, a missing path and a folder alike, so one test covers all three.
  if (!QFileInfo(archive).isFile()) {
    ShowInfo(QStringLiteral("File Does Not Exist!\n") + archive);
    return;
  }
  // Everybody else out before the question: the users logged in are named, nothing is unpacked.
  // Connections of this program that nobody logged in holds (a program at its login window, or one
  // that ended or lost the network while connected) may be ended by the supervisor first.
  if (!qv::widgets::Guarded([&] {
        TOtherConnections found = OtherConnections(*main_.db, main_.Session);
        if (!found.Forsaken.isEmpty() && main_.Session.Privileged() &&
            MessageDlg(TMsgKind::Confirmation,
                       OthersMessage(found) +
                           QStringLiteral("\n\nEnd the %1 connection(s) of this program with nobody logged in now?")
                               .arg(found.Forsaken.size()),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes) {
          EndForsakenConnections(*main_.db, main_.Session);
          // Read again, because the list from before still holds the ended connections and the
          // test below must see the present state.
          found = OtherConnections(*main_.db, main_.Session);
        }
        // Throwing makes Guarded return false, so the restore stops here while anybody else is
        // still connected.
        if (!found.Nobody()) throw EQuorvelError(OthersMessage(found));
      }))
    return;
  if (MessageDlg(TMsgKind::Confirmation,
                 QStringLiteral("Restore will overwrite your data ! \nAll user have to log out. \nPress Yes to continue ?"),
                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  const bool done = qv::widgets::Guarded([&] {
    // Destroyed when the lambda ends, by success or by exception, and so before the completion
    // message is shown.
    TShowProgress shown(progress_, QStringLiteral("DeCompressing Data File"));
    InWords([&] { RestoreFromArchive(main_, archive, progress_, shown.CancelCheck()); });
  });
  if (!done) return;
  ShowInfo(QStringLiteral("Restore process completed ! "));
  close();
}
