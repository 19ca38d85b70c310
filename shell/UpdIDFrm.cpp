/*
 * Drives an ID change from the window: it takes the old and new code, checks them, asks for
 * confirmation and runs the change with a progress display. A descendant must hand over the data
 * module and the change function through SetModule before Start can be used. Errors during the
 * change are held back until the progress window is gone, then shown.
 */
#include "UpdIDFrm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "framework/ProgressDlg.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

namespace {
QLineEdit* codeEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setMaxLength(10);  // the width of a student's and a teacher's code
  // setText puts the cursor at the end, so its position is saved and restored to allow typing in
  // the middle of a code. setText does not emit textEdited, so the handler does not call itself.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
  return e;
}
}  // namespace

TfrmUpdID::TfrmUpdID(const QString& name, const QString& person, QWidget* owner) : Tfrm(owner), person_(person) {
  setObjectName(name);
  setWindowTitle(QStringLiteral("Change ") + person + QStringLiteral(" ID Process"));
  setWindowFlag(Qt::Window, true);
  SetPosition(TPosition::poScreenCenter);

  edtFrom = codeEdit(this, "edtFrom");
  edtTo = codeEdit(this, "edtTo");
  memNote = new QPlainTextEdit(this);
  memNote->setObjectName(QStringLiteral("memNote"));
  memNote->setReadOnly(true);
  memNote->setFocusPolicy(Qt::NoFocus);
  memNote->setPlainText(QStringLiteral("\n  This process will change ") + person +
                        QStringLiteral(" ID for all related transactions.\n\n"
                                       "  This may take some time if the database file is big......"));
  // Measured on the longer of the two note lines plus 40 pixels, so that it does not wrap.
  memNote->setMinimumWidth(memNote->fontMetrics().horizontalAdvance(
                               QStringLiteral("  This process will change Student ID for all related transactions.")) +
                           40);
  // The note takes four lines, counting the two blank ones; there is room for five plus 16 pixels.
  // A line spacing of 15 gives 91.
  memNote->setFixedHeight(memNote->fontMetrics().lineSpacing() * 5 + 16);
  btnStart = new QPushButton(QStringLiteral("&Start"), this);
  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnStart->setDefault(true);
  btnClose = new QPushButton(QStringLiteral("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));

  auto* codes = new QGridLayout;
  auto* lblFrom = new QLabel(QStringLiteral("From"), this);
  lblFrom->setBuddy(edtFrom);
  auto* lblTo = new QLabel(QStringLiteral("To"), this);
  lblTo->setBuddy(edtTo);
  codes->addWidget(lblFrom, 0, 0);
  codes->addWidget(edtFrom, 0, 1);
  codes->addWidget(lblTo, 1, 0);
  codes->addWidget(edtTo, 1, 1);
  codes->setColumnStretch(2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnStart);
  buttons->addWidget(btnClose);
  auto* v = new QVBoxLayout(this);
  v->addLayout(codes);
  v->addWidget(memNote);
  v->addLayout(buttons);
  setTabOrder(edtFrom, edtTo);
  setTabOrder(edtTo, btnStart);
  setTabOrder(btnStart, btnClose);
  edtFrom->setFocus();

  connect(btnStart, &QPushButton::clicked, this, &TfrmUpdID::btnStartClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmUpdID::~TfrmUpdID() = default;

// btnStartClick uses both members without testing them, so neither may be empty. The window owns
// the module from here on.
void TfrmUpdID::SetModule(std::unique_ptr<TdmUpdID> dm, TChange change) {
  dm_ = std::move(dm);
  change_ = std::move(change);
}

// The rights and code checks match those in TdmUpdID::ChangeID, but here a wrong code gets a
// message and the focus goes to its field before the question is asked.
void TfrmUpdID::btnStartClick() {
  const QString from = edtFrom->text().trimmed();
  const QString to = edtTo->text().trimmed();
  if (from.isEmpty()) {
    edtFrom->setFocus();
    return;
  }
  if (to.isEmpty()) {
    edtTo->setFocus();
    return;
  }
  if (!qv::widgets::Guarded([&] { dm_->RequireServiceUser(); })) return;
  if (!dm_->IsCurrent(from)) {
    ShowError(QStringLiteral("Record not exist"));
    edtFrom->setFocus();
    return;
  }
  if (dm_->IsCurrent(to)) {
    ShowError(QStringLiteral("Record already exist"));
    edtTo->setFocus();
    return;
  }
  if (!AskYesNo(QStringLiteral("This operation will change ") + person_ +
                QStringLiteral(" ID for all transaction records. \nDo you wish to continue ?")))
    return;

  TIdChangeResult result;
  // Holds the exception so that it can be reported outside the block, after the busy cursor and
  // progress window have been destroyed.
  std::exception_ptr failure;
  {
    qv::widgets::BusyCursor busy;
    TProgressDlg progress;
    progress.SetCaption(QStringLiteral("Change ") + person_ + QStringLiteral(" ID"));
    progress.SetLabel1(QStringLiteral("Updating......"));
    progress.Show();
    // The callback refers to the local progress window, so it must be cleared before that window
    // goes out of scope. Catching every exception below makes sure that the clearing is reached.
    dm_->OnProgress = [&progress](int percent, const QString& text) { progress.SetStatus(text, percent); };
    try {
      result = change_(from, to);
    } catch (...) {
      failure = std::current_exception();
    }
    dm_->OnProgress = nullptr;
    progress.Close();
  }
  if (failure) {
    // The whole change was rolled back: the typed codes stay for another try.
    ShowError(QStringLiteral("Update Process Error ! Please check your data."));
    // Rethrowing inside Guarded shows the stored error itself after the general message.
    qv::widgets::Guarded([&] { std::rethrow_exception(failure); });
    return;
  }
  ShowInfo(QStringLiteral("Update Process Completed."));
  // By now the codes are changed and committed, so a photo left under its old name is a warning
  // and not a failure.
  if (!result.PhotoProblem.isEmpty()) ShowWarning(result.PhotoProblem);
  edtFrom->clear();
  edtTo->clear();
  edtFrom->setFocus();
}
