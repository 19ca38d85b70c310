/*
 * Lets the user rebuild the head-count sheets of one standard or of all for a test year. The
 * window holds no rules of its own: it asks, has the data module check the run, then has it do the
 * work under a progress display. A refusal or an error leaves the window open for another try.
 */
#include "kdHCAdv.h"

#include <QApplication>
#include <QDate>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QVBoxLayout>

#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "headcount/kdHCAdvDm.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/MsgDlg.h"

TfrmHCAdv::TfrmHCAdv(TdmMain& main, QWidget* owner) : Tfrm(owner), dm_(std::make_unique<TdmHCAdv>(*main.db, main.Session)) {
  setObjectName(QStringLiteral("frmHCAdv"));
  setWindowTitle(QStringLiteral("Head Count Advance Process"));
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  SetPosition(TPosition::poDesktopCenter);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setPlainText(QStringLiteral("\n  This process will generate Head Count records base on the \n\n  Head Count advance rate setting."));
  Memo1->setFixedHeight(90);
  spnStd = new QSpinBox(this);
  spnStd->setObjectName(QStringLiteral("spnStd"));
  // These limits and those of the year match the ones CheckRun tests.
  spnStd->setRange(0, 6);
  spnYear = new QSpinBox(this);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1900, 2900);
  spnYear->setValue(main.Session.Today().year());
  btnStart = new QPushButton(QStringLiteral("&Start"), this);
  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnClose = new QPushButton(QStringLiteral("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  auto* root = new QVBoxLayout(this);
  root->addWidget(Memo1);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Standard (0 for All)"), spnStd);
  form->addRow(QStringLiteral("Test Year"), spnYear);
  root->addLayout(form);
  root->addLayout(qv::widgets::ButtonRow({btnStart, btnClose}));
  setMinimumWidth(420);

  // CheckRun reads the database outside the try block of the handler and can throw, and Qt does
  // not support an exception passing through its event loop.
  connect(btnStart, &QPushButton::clicked, this, [this] { qv::widgets::Guarded([this] { btnStartClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

// Defined here because unique_ptr needs the complete TdmHCAdv to delete it, and the header just
// declares the class.
TfrmHCAdv::~TfrmHCAdv() = default;

void TfrmHCAdv::btnStartClick() {
  if (!AskYesNo(QStringLiteral("This operation will generate Head Count records. \nDo you wish to continue ?"))) return;
  if (const QString refusal = dm_->CheckRun(spnStd->value(), spnYear->value()); !refusal.isEmpty()) {
    ShowWarning(refusal);
    return;
  }
  // Declared outside the try block, as the skipped standards are reported after it.
  THCAdvPlan plan;
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on a throw as well. The progress display and the wait cursor are both gone before the
    // handler below shows its message.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TShowProgress shown(dm_->OnProgress, QStringLiteral("Process Head Count"));
    plan = dm_->Regenerate(spnStd->value(), spnYear->value());
  } catch (...) {
    ShowError(QStringLiteral("Head Count Process Error ! Please check your data."));
    // Must stay inside the handler, where the exception is still the current one.
    qv::widgets::ReportCurrentException();
    return;
  }
  QString done = QStringLiteral("Head Count Process Completed.");
  if (!plan.SkippedStandards.isEmpty())
    done += QStringLiteral("\nNo Head Count setting for Standard ") + plan.SkippedStandards.join(QStringLiteral(", ")) +
            QStringLiteral(" ! Its sheets are not rebuilt.");
  ShowInfo(done);
  close();
}
