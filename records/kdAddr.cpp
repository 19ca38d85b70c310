/*
 * Shows a small window whose buttons start the bulk updates of the data module. The click handlers
 * differ only in their texts and in the member function they pass; Run does the shared work of
 * asking, showing progress, reporting and closing. Progress and errors of single students come
 * back through callbacks the window sets on the data module.
 */
#include "kdAddr.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "records/kdAddrDm.h"

using qv::widgets::Guarded;

namespace {
QPushButton* Button(const QString& caption, const char* name, QWidget* owner) {
  auto* b = new QPushButton(caption, owner);
  b->setObjectName(QLatin1String(name));
  return b;
}
}  // namespace

TfrmUpdAddr::TfrmUpdAddr(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main), dm_(new TdmUpdAddr(main, this)) {
  setObjectName(QStringLiteral("frmUpdAddr"));
  setWindowTitle(QStringLiteral("Update Parent Address Process"));
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  SetPosition(TPosition::poScreenCenter);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setPlainText(QStringLiteral("This process will update Parent address from Student record.\n\n"
                                     "This may take some time if the student file is big......"));
  Memo1->setFixedHeight(90);
  btnStart = Button(QStringLiteral("&Start"), "btnStart", this);
  btnVerify = Button(QStringLiteral("Verify Data"), "btnVerify", this);
  btnStuAddr = Button(QStringLiteral("Student Addr"), "btnStuAddr", this);
  btnClose = Button(QStringLiteral("&Close"), "btnClose", this);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnVerify);
  buttons->addWidget(btnStuAddr);
  buttons->addStretch();
  buttons->addWidget(btnStart);
  buttons->addWidget(btnClose);
  auto* root = new QVBoxLayout(this);
  root->addWidget(Memo1);
  root->addLayout(buttons);
  setMinimumWidth(440);

  // Hiding the buttons only tidies the window; the data module checks the same flag itself when a
  // run starts.
  const bool service = main_.Session.ServiceUser;
  btnVerify->setVisible(service);
  btnStuAddr->setVisible(service);
  connect(btnStart, &QPushButton::clicked, this, &TfrmUpdAddr::btnStartClick);
  connect(btnVerify, &QPushButton::clicked, this, &TfrmUpdAddr::btnVerifyClick);
  connect(btnStuAddr, &QPushButton::clicked, this, &TfrmUpdAddr::btnStuAddrClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  // Called from inside the loop of ConvertStudentAddress for a student whose address could not be
  // written; the loop then goes on with the next one.
  dm_->OnStudentError = [](const QString& message) { ShowInfo(message); };
}

TfrmUpdAddr::~TfrmUpdAddr() = default;

// Takes the update as a pointer to member. When the update throws, ran is false, so neither the
// completion message nor close is reached.
void TfrmUpdAddr::Run(const QString& question, const QString& caption, const QString& done, void (TdmUpdAddr::*run)()) {
  if (!AskYesNo(question)) return;
  const bool ran = Guarded([&] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on an exception too; otherwise the hourglass would stay on for the whole
    // application.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The progress window with its caption and first line; the run reports the second line.
    TProgressDlg progress;
    progress.SetCaption(caption);
    progress.SetLabel1(QStringLiteral("Updating......"));
    progress.Show();
    dm_->OnProgress = [&progress](int percent, const QString& text) { progress.SetStatus(text, percent); };
    // Declared after progress and so destroyed before it: the callback is cleared while the window
    // it refers to still exists, whether the run ends normally or throws.
    const auto unhook = qScopeGuard([this] { dm_->OnProgress = nullptr; });
    (dm_->*run)();
  });
  if (!ran) return;
  // By now the lambda has ended, so the message comes up with the normal cursor and the progress
  // window gone.
  ShowInfo(done);
  close();
}

// The right is checked inside UpdateParentAddress, so a user without it answers the question first
// and is refused afterwards.
void TfrmUpdAddr::btnStartClick() {
  Run(QStringLiteral("This operation will update Address for Parent Master records. \nDo you wish to continue ?"),
      QStringLiteral("Update Parent Address"), QStringLiteral("Update Process Completed."), &TdmUpdAddr::UpdateParentAddress);
}

void TfrmUpdAddr::btnVerifyClick() {
  Run(QStringLiteral("This operation will verify I/C#; Tel# for Parent Master records. \n(Remove\" \" & \"-\") Do you "
                     "wish to continue ?"),
      QStringLiteral("Update Parent Address"), QStringLiteral("Verify Process Completed."), &TdmUpdAddr::VerifyParentData);
}

void TfrmUpdAddr::btnStuAddrClick() {
  Run(QStringLiteral("This operation will update Student Address records. \n Do you wish to continue ?"),
      QStringLiteral("Update Student Address"), QStringLiteral("Update Address Completed."),
      &TdmUpdAddr::ConvertStudentAddress);
}
