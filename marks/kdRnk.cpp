/*
 * Asks for a test year and a standard and runs the student ranking of its own TdmRank behind a
 * progress window. btnStartClick confirms first, does the work inside a guarded block and reports
 * completion there, while the message for a cancelled run waits until that block has been left.
 * btnEditClick opens the form for correcting ranks by hand, subject to the right tested once in
 * the constructor.
 */
#include "kdRnk.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QVBoxLayout>

#include "framework/General.h"
#include "framework/ProgressDlg.h"
#include "platform/core/Errors.h"
#include "framework/kvMainDm.h"
#include "marks/kdRnkDm.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/FormRegistry.h"

using qv::widgets::Guarded;

// The data module has this window as its parent, so it lives exactly as long as the window and
// needs no delete.
TfrmRank::TfrmRank(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main), dm_(new TdmRank(main, this)) {
  setObjectName(QStringLiteral("frmRank"));
  setWindowTitle(QStringLiteral("Process Student Ranking"));
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  SetPosition(TPosition::poDesktopCenter);

  spnYear = new QSpinBox(this);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1900, 2900);
  const QDate work = main_.Session.Today();
  spnYear->setValue(work.year());
  spnStd = new QSpinBox(this);
  spnStd->setObjectName(QStringLiteral("spnStd"));
  // These limits match what TdmRank::Run accepts, where 0 stands for all standards.
  spnStd->setRange(0, 6);
  spnStd->setValue(1);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setPlainText(QStringLiteral(
      "This process calculates the students' ranking from the averages (Purata) of Penggal 1, Penggal 2 and "
      "Tahunan.\n\nRun it before the student result report is printed, and again after mark-sheet entries were "
      "changed."));
  Memo1->setFixedHeight(110);
  btnStart = new QPushButton(QStringLiteral("&Start"), this);
  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnEdit = new QPushButton(QStringLiteral("&Edit"), this);
  btnEdit->setObjectName(QStringLiteral("btnEdit"));
  btnClose = new QPushButton(QStringLiteral("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Test Year"), spnYear);
  form->addRow(QStringLiteral("Standard (0 for All)"), spnStd);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnStart);
  buttons->addWidget(btnEdit);
  buttons->addWidget(btnClose);
  auto* root = new QVBoxLayout(this);
  root->addLayout(form);
  root->addWidget(Memo1);
  root->addLayout(buttons);
  setMinimumWidth(420);

  // A privileged session is accepted first, which spares the rights query.
  const bool mayEdit = main_.Session.Privileged() || TestBit(GetUserRights(main_.db, objectName()), 1);
  btnEdit->setEnabled(mayEdit);
  connect(btnStart, &QPushButton::clicked, this, &TfrmRank::btnStartClick);
  connect(btnEdit, &QPushButton::clicked, this, &TfrmRank::btnEditClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmRank::~TfrmRank() = default;

void TfrmRank::btnStartClick() {
  // Run takes the standard as text, so the box is read as text: "0" for all, or "1" to "6".
  const QString standard = spnStd->text().trimmed();
  if (MessageDlg(TMsgKind::Information, QStringLiteral("Process Student Ranking for Standard ") + standard + QStringLiteral(" ?"),
                 QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
    return;
  const int year = spnYear->value();
  // Declared outside the guarded block so that it survives the rethrown abort.
  bool stopped = false;
  Guarded([&] {
    TdmRank::TRunResult result;
    {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // Declared before the progress window and so run after it is gone; the cursor also comes
      // back when the run throws.
      const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
      // The question's place is drawn again before the work starts; the progress window comes up
      // at once, drawn, and its Cancel stops the run within a moment with nothing stored (a
      // Cancel pressed up to the store's commit undoes it).
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      TShowProgress shown(dm_->OnProgress, QStringLiteral("Process Student Ranking"));
      shown.StopOnCancel();
      try {
        // Called directly, without the test for an empty callback that TdmRank::Progress makes, so
        // the progress window has to be connected before this line.
        dm_->OnProgress(0, QStringLiteral("Preparing......"));
        result = dm_->Run(year, standard);
      } catch (const EAbort&) {
        // Read while the progress window object still exists; an abort that did not come from its
        // Cancel leaves stopped false and shows no stop message.
        stopped = shown.Cancelled();
        throw;
      }
    }
    // Reached only when Run returned normally, with the progress window gone and the cursor
    // restored.
    ShowInfo(TdmRank::CompletionMessage(result));
  });
  if (stopped) ShowInfo(TdmRank::StoppedMessage());
}

void TfrmRank::btnEditClick() {
  // The slot is public and can be called without a click, so the disabled button alone would not
  // enforce the right.
  if (!btnEdit->isEnabled()) return;
  ShowFormModal(this, FindFormClass(QStringLiteral("frmEdtRnk"), main_), QStringLiteral("frmEdtRnk"));
}
