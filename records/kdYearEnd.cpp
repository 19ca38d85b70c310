#include "kdYearEnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextEdit>
#include <QVBoxLayout>

#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/MsgDlg.h"
#include "records/kdYearEndDm.h"

TfrmYearEnd::TfrmYearEnd(TdmMain& main, QWidget* owner) : Tfrm(owner), dm_(new TdmYearEnd(main, this)) {
  setObjectName(QStringLiteral("frmYearEnd"));
  setWindowTitle(QStringLiteral("Year End Process"));
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  SetPosition(TPosition::poDesktopCenter);

  Label1 = new QLabel(QStringLiteral("Year End Date"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  edtYearEnd = new QLineEdit(this);
  edtYearEnd->setObjectName(QStringLiteral("edtYearEnd"));
  edtYearEnd->setEnabled(false);
  edtYearEnd->setMaximumWidth(120);
  richEdtMemo = new QTextEdit(this);
  richEdtMemo->setObjectName(QStringLiteral("richEdtMemo"));
  richEdtMemo->setReadOnly(true);
  richEdtMemo->setEnabled(false);
  richEdtMemo->setHtml(QStringLiteral(
      "<p>This process will update Student Class by Next Year Class.<br>"
      "Students who fall on Year 6 or already Quit will move to History.<br>"
      "All processing entry will be purge.<br>"
      "<span style=\"color:#ff0000\">*** Please backup your data before proceed ***</span></p>"));
  richEdtMemo->setFixedHeight(110);
  chkCalcResult = new QCheckBox(QStringLiteral("Calculate and store each subject marks"), this);
  chkCalcResult->setObjectName(QStringLiteral("chkCalcResult"));
  chkCalcResult->setChecked(true);
  chkCalcResult->setEnabled(main.Session.ServiceUser);
  btnStart = new QPushButton(QStringLiteral("&Start"), this);
  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnClose = new QPushButton(QStringLiteral("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));

  auto* date = new QHBoxLayout;
  date->addWidget(Label1);
  date->addWidget(edtYearEnd);
  date->addStretch();
  auto* root = new QVBoxLayout(this);
  root->addLayout(date);
  root->addWidget(richEdtMemo);
  root->addWidget(chkCalcResult);
  root->addLayout(qv::widgets::ButtonRow({btnStart, btnClose}));
  setMinimumWidth(460);

  connect(btnStart, &QPushButton::clicked, this, &TfrmYearEnd::btnStartClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

  const QDate end = dm_->YearEndDate();
  edtYearEnd->setText(end.isValid() ? end.toString(QStringLiteral("dd/MM/yyyy")) : QString());
  if (!end.isValid()) {
    ShowError(QStringLiteral("Last School Date not set ! Please check against the Default Setup."));
    btnStart->setEnabled(false);
  }
}

TfrmYearEnd::~TfrmYearEnd() = default;

void TfrmYearEnd::btnStartClick() {
  // A year end before the last school day (a work date in the middle of the year) is asked about
  // first: it moves every class on and purges the year's entries.
  const QDate work = dm_->WorkDate(), end = dm_->YearEndDate();
  if (work.isValid() && end.isValid() && work < end &&
      !AskYesNo(QStringLiteral("The work date %1 is before the Last School Date %2: the school year has not ended.\n"
                               "Do you still wish to run the Year End Process ?")
                    .arg(work.toString(QStringLiteral("dd/MM/yyyy")), end.toString(QStringLiteral("dd/MM/yyyy")))))
    return;
  if (!AskYesNo(QStringLiteral("Please make sure you have backup your data ! \nDo you wish to continue ?"))) return;
  bool stopped = false;
  const bool done = qv::widgets::Guarded([&] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The answered question's place is drawn again before the work starts; the progress window
    // comes up at once, drawn over the main window, and follows the steps; its Cancel stops the
    // work within a moment (a Cancel pressed up to the year end's commit undoes it).
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TShowProgress shown(dm_->OnProgress, QStringLiteral("Process Year End"));
    shown.StopOnCancel();
    try {
      dm_->OnProgress(0, QStringLiteral("Checking......\n"));
      dm_->ProcessYearEnd(chkCalcResult->isChecked());
    } catch (const EAbort&) {
      if (dm_->Completed()) return;  // pressed once all was stored: the year end is done
      stopped = shown.Cancelled();
      throw;
    }
  });
  if (stopped) {
    ShowInfo(dm_->StoppedMessage());
    return;
  }
  if (!done) return;
  ShowInfo(QStringLiteral("Year End Process Completed."));
  close();
}
