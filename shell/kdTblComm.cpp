/*
 * Serves two purposes: an ordinary table window for comment codes, and a modal form that adds one
 * code for a caller. AddCommentCode opens the panel, waits in a local event loop until an accepted
 * close emits Finished, and then reads the outcome from the window. Both panel buttons end in
 * finish, which records that outcome before closing.
 */
#include "kdTblComm.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "framework/FormFuc.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/FormRegistry.h"
#include "shell/kdTblDm.h"

using qv::widgets::Guarded;

namespace {
constexpr int kAddPanelHeight = 177;

// A one-line edit that types in capitals.
void TypeUpperCase(QLineEdit* e) {
  // textEdited is not emitted by setText, so the change made here does not call the handler again.
  // setText puts the cursor at the end, hence the saved position, which keeps typing in the middle
  // of a code in place.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    if (t == t.toUpper()) return;
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
}
}  // namespace

TfrmTblComm::TfrmTblComm(TdmMain& main, QWidget* owner)
    : TfrmTbl(main, *FindCodeTableDef(QStringLiteral("frmTblComm")), owner) {
  // Rows twice the usual height, their texts wrapped.
  if (qv::widgets::DBGrid* g = Grid()) {
    g->setWordWrap(true);
    g->verticalHeader()->setDefaultSectionSize(2 * g->verticalHeader()->defaultSectionSize());
  }
  // The listing of the comment codes.
  sBtnPrint->setVisible(true);

  pnlAdd = new QFrame(this);
  pnlAdd->setObjectName(QStringLiteral("pnlAdd"));
  pnlAdd->setFrameShape(QFrame::StyledPanel);
  auto* g = new QGridLayout(pnlAdd);
  edtCode = new QLineEdit(pnlAdd);
  edtCode->setObjectName(QStringLiteral("edtCode"));
  edtCode->setMaxLength(6);
  TypeUpperCase(edtCode);
  edtCDesc = new QLineEdit(pnlAdd);
  edtCDesc->setObjectName(QStringLiteral("edtCDesc"));
  edtCDesc->setMaxLength(60);
  edtMDesc = new QLineEdit(pnlAdd);
  edtMDesc->setObjectName(QStringLiteral("edtMDesc"));
  edtMDesc->setMaxLength(60);
  btnSave = new QPushButton(QStringLiteral("Save"), pnlAdd);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSave->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlAdd);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  g->addWidget(new QLabel(QStringLiteral("Code"), pnlAdd), 0, 0);
  g->addWidget(edtCode, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Comment (B.Cina)"), pnlAdd), 1, 0);
  g->addWidget(edtCDesc, 1, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Comment (B.Mal)"), pnlAdd), 2, 0);
  g->addWidget(edtMDesc, 2, 1, 1, 3);
  g->addWidget(btnSave, 3, 2);
  g->addWidget(btnCancel, 3, 3);
  g->setColumnStretch(1, 1);
  // Index 0 is the bar and the grid comes after it, so the panel opens between them.
  if (auto* lay = qobject_cast<QVBoxLayout*>(layout())) lay->insertWidget(1, pnlAdd);
  // Collapsed until AddCommentCode opens it.
  pnlAdd->setFixedHeight(0);
  pnlAdd->hide();

  // The grid follows the typed code to the stored row with exactly that code.
  connect(edtCode, &QLineEdit::textChanged, this, [this](const QString& text) {
    Dataset* ds = MasterDataSet();
    // A pending row keeps its place, because locating another one would leave it.
    if (ds && ds->Active() && !ds->IsEditing() && !text.isEmpty()) ds->Locate(QStringLiteral("Code"), text);
  });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { finish(false); });
}

TfrmTblComm::~TfrmTblComm() = default;

void TfrmTblComm::ShowAddPanel() {
  Panel1->hide();
  pnlAdd->setFixedHeight(kAddPanelHeight);
  pnlAdd->show();
  edtCode->setFocus();
}

// isHidden tells only whether the panel itself was hidden, so this answers true after ShowAddPanel
// even while the window is not yet on the screen.
bool TfrmTblComm::AddPanelShown() const { return !pnlAdd->isHidden() && pnlAdd->height() > 0; }

QString TfrmTblComm::Code() const { return edtCode->text().trimmed(); }

// A blank code closes the window as not saved. A stored code gives a message but still counts as
// saved, so the caller receives it, and the existing row's texts are not replaced by the typed
// ones.
void TfrmTblComm::btnSaveClick() {
  const QString code = Code();
  if (code.isEmpty()) {
    ShowError(QStringLiteral("Comment code cannot be blank!"));
    finish(false);
    return;
  }
  bool added = false;
  auto* dm = qobject_cast<TdmTbl*>(DataModule());
  // A failed insert leaves the window open with the typed texts, ready for another try or Cancel.
  if (!dm || !Guarded([&] { added = dm->AddCommentCode(code, edtCDesc->text(), edtMDesc->text()); })) return;
  // A code already stored is handed back as it is.
  if (!added) ShowError(QStringLiteral("Comment code already exists!"));
  finish(true);
}

void TfrmTblComm::finish(bool saved) {
  // Set before close(), because closing emits Finished and the waiting caller then asks for the
  // result.
  saved_ = saved;
  close();
}

void TfrmTblComm::closeEvent(QCloseEvent* e) {
  TfrmTbl::closeEvent(e);
  // A refused close must not end the caller's loop while the window is still showing.
  if (e->isAccepted()) Q_EMIT Finished();
}

// Replaces the base class's table listing with a report window, so it does not depend on the
// definition having a listing.
void TfrmTblComm::sBtnPrintClick() {
  Guarded([this] { ShowReportWindow(this, Main(), QStringLiteral("repComenLs")); });
}

// Answers the trimmed code, whether new or already stored, or a null string when nothing was
// saved.
QString AddCommentCode(TdmMain& main, QWidget*) {
  // A window of the application, freed when the call ends.
  auto form = std::make_unique<TfrmTblComm>(main, nullptr);
  // The unique_ptr owns the window, and Saved() and Code() are read after it has closed; deletion
  // on close would break both.
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  form->ShowAddPanel();
  form->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  QObject::connect(form.get(), &TfrmTblComm::Finished, &loop, &QEventLoop::quit);
  form->show();
  // If the window is already closed by now, Finished has been emitted and the loop would have
  // nothing left to end it.
  if (form->isVisible()) loop.exec();
  return form->Saved() ? form->Code() : QString();
}
