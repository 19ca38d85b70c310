/*
 * Explains the sport-group process, asks for confirmation and runs it. Start passes from the
 * question to the data module, whose progress callback feeds the progress window, and ends in
 * either an error or a completion message.
 */
#include "kdGenG.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/MsgDlg.h"
#include "records/kdGenGDm.h"

// The data module is given this window as its owner, so the destructor has nothing to delete.
TfrmGenGrp::TfrmGenGrp(TdmMain& main, QWidget* owner) : Tfrm(owner), dm_(new TdmGenGrp(main, this)) {
  setObjectName(QStringLiteral("frmGenGrp"));
  setWindowTitle(QStringLiteral("Sport Group Process"));
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  SetPosition(TPosition::poDesktopCenter);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setPlainText(QStringLiteral(
      "This process will generate Sport Group code for Standard 1 student.\n"
      "Result of generation can be check and change through Fast Edit in the Student File Maintanance."));
  Memo1->setFixedHeight(90);
  btnStart = new QPushButton(QStringLiteral("&Start"), this);
  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnClose = new QPushButton(QStringLiteral("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  auto* root = new QVBoxLayout(this);
  root->addWidget(Memo1);
  root->addLayout(qv::widgets::ButtonRow({btnStart, btnClose}));
  setMinimumWidth(420);

  connect(btnStart, &QPushButton::clicked, this, &TfrmGenGrp::btnStartClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmGenGrp::~TfrmGenGrp() = default;

void TfrmGenGrp::btnStartClick() {
  if (!AskYesNo(QStringLiteral("This operation will generate Sport Group for Student Master records. \n"
                               "Do you wish to continue ?")))
    return;
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every way out of the block. When the process throws, that
    // happens before the catch below runs, so the error boxes appear without the wait cursor.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TShowProgress shown(dm_->OnProgress, QStringLiteral("Process Sport Group"));
    dm_->GenerateSportGroups();
  } catch (...) {
    // The general message comes first, then the exception itself. The return keeps the window
    // open, so Start can be pressed again.
    ShowError(QStringLiteral("Sport Group Process Error ! Please check your data."));
    qv::widgets::ReportCurrentException();
    return;
  }
  ShowInfo(QStringLiteral("Sport Group Process Completed."));
  close();
}
