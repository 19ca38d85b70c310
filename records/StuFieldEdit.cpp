/*
 * Drives a fast-edit window in which rows are generated, edited in a grid and posted together. The
 * data module's work runs inside Guarded, and updateButtons then derives from the loaded rows and
 * the user's right whether editing and posting are open. A subclass supplies the query and the
 * grid columns. An open cell editor is committed before a post and before the closing check, so a
 * value still being typed counts.
 */
#include "StuFieldEdit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "framework/FormFuc.h"
#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

using qv::widgets::DBGrid;
using qv::widgets::Guarded;

TfrmStuFieldEdit::TfrmStuFieldEdit(TdmMain& main, const QString& formName, const QString& caption,
                                   const QString& postCaption, const QString& keyField,
                                   const QList<TStuEditColumn>& columns, QWidget* owner)
    : Tfrm(owner),
      main_(main),
      dm_(new TdmStuFieldEdit(main, formName, keyField, columns, this)),
      postCaption_(postCaption) {
  setObjectName(formName);
  setWindowTitle(caption);
  SetPosition(TPosition::poDesktopCenter);

  btnGen = new QPushButton(QStringLiteral("&Generate"), this);
  btnGen->setObjectName(QStringLiteral("btnGen"));
  btnPost = new QPushButton(QStringLiteral("&Post"), this);
  btnPost->setObjectName(QStringLiteral("btnPost"));
  btnPost->setEnabled(false);
  sBtnClose = new QPushButton(QStringLiteral("&Close"), this);
  sBtnClose->setObjectName(QStringLiteral("sBtnClose"));
  grdEdit = new DBGrid(this);
  grdEdit->setObjectName(QStringLiteral("grdEdit"));
  grdEdit->EnterMovesCells = true;
  grdEdit->AllowInsert = false;
  grdEdit->AllowDelete = false;
  grdEdit->SetDataSource(dm_->dsEdit);

  bar_ = new QHBoxLayout;
  bar_->addStretch();
  bar_->addWidget(btnGen);
  bar_->addWidget(btnPost);
  bar_->addWidget(sBtnClose);
  auto* root = new QVBoxLayout(this);
  root->addLayout(bar_);
  root->addWidget(grdEdit, 1);
  resize(900, 560);

  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
  connect(btnGen, &QPushButton::clicked, this, &TfrmStuFieldEdit::btnGenClick);
  connect(btnPost, &QPushButton::clicked, this, &TfrmStuFieldEdit::btnPostClick);
  connect(sBtnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmStuFieldEdit::~TfrmStuFieldEdit() = default;

void TfrmStuFieldEdit::SetGridColumns(const QList<DBGrid::Column>& columns, int fixed) {
  grdEdit->SetColumns(columns);
  grdEdit->SetFixedCols(fixed);
  WidenForGrids(this, grdEdit);
}

// MayEdit is asked only when rows are loaded, so an empty grid costs no rights query. Called after
// a load, a post and a clear, since these change the row count.
void TfrmStuFieldEdit::updateButtons() {
  const bool loaded = dm_->tblEdit->RecordCount() > 0;
  const bool mayEdit = loaded && dm_->MayEdit();
  btnPost->setEnabled(mayEdit);
  grdEdit->SetEditing(mayEdit);
}

void TfrmStuFieldEdit::btnGenClick() {
  QString sql;
  QVariantList params;
  Guarded([&] {
    // A false answer leaves only the lambda: rows already loaded stay, and the buttons are still
    // updated below.
    if (!GenerateQuery(sql, params)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor when Generate throws, too.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    dm_->Generate(sql, params);
  });
  updateButtons();
  if (dm_->tblEdit->RecordCount() > 0) grdEdit->setFocus();
}

void TfrmStuFieldEdit::btnPostClick() {
  // The slot is public and can be called without the button, so the button's state is tested here
  // again.
  if (!btnPost->isEnabled()) return;
  TdmStuFieldEdit::TPostResult result;
  const bool posted = Guarded([&] {
    grdEdit->CommitEditor();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TShowProgress shown(dm_->OnProgress, postCaption_);
    result = dm_->Post();
  });
  updateButtons();
  // Told after the lambda has ended, when the wait cursor and the progress object are gone.
  if (posted && !result.Refused.isEmpty()) ShowWarning(TdmStuFieldEdit::RefusedMessage(result));
  if (posted) Guarded([this] { Posted(); });
}

void TfrmStuFieldEdit::CriterionChanged() {
  // The rows belong to the old criterion; kept, they could be posted under a bar that shows
  // another one.
  Guarded([this] { dm_->Clear(); });
  updateButtons();
}

void TfrmStuFieldEdit::closeEvent(QCloseEvent* e) {
  bool changed = false;
  if (!Guarded([&] {
        grdEdit->CommitEditor();
        dm_->tblEdit->CheckBrowseMode();
        changed = dm_->Changed();
      })) {
    // An edit the table refuses keeps the window open, so that it can be corrected.
    e->ignore();
    return;
  }
  if (changed && !AskYesNo(QStringLiteral("Changes have been made, exit anyway without post ?"))) {
    e->ignore();
    return;
  }
  Tfrm::closeEvent(e);
}
