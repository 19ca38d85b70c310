#include "kvMDFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScopeGuard>
#include <QShowEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "LookCboDlg.h"
#include "platform/widgets/MsgDlg.h"
#include "FormFuc.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Tag.h"

using qv::widgets::DBGrid;
using qv::widgets::DBNavigator;
using qv::widgets::NavBtn;

TfrmMasterDetail::TfrmMasterDetail(QWidget* owner) : TfrmRecord(owner) {
  setObjectName(QStringLiteral("frmMasterDetail"));
  setWindowTitle(QStringLiteral("Master Detail Template"));
  SetPosition(TPosition::poDesktopCenter);

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel3 = new QFrame(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setContentsMargins(7, 7, 7, 7);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  tsDetail = new QWidget;
  tsDetail->setObjectName(QStringLiteral("tsDetail"));
  qv::widgets::SetTag(tsDetail, 99);
  grdDetail = new DBGrid(tsDetail);
  grdDetail->setObjectName(QStringLiteral("grdDetail"));
  grdDetail->SetFixedCols(1);
  grdDetail->EnterMovesCells = true;
  // The detail rows are the document: the grid shows several of them, never just one.
  grdDetail->setMinimumHeight(grdDetail->horizontalHeader()->sizeHint().height() +
                              6 * grdDetail->verticalHeader()->defaultSectionSize() + 2 * grdDetail->frameWidth());
  // Rows are added with Insert on the grid, or with this button beneath it.
  btnAddRow = new QPushButton(QStringLiteral("Add Row"), tsDetail);
  btnAddRow->setObjectName(QStringLiteral("btnAddRow"));
  btnAddRow->setToolTip(QStringLiteral("Add Row (Hot-Key: Insert)"));
  btnAddRow->setFocusPolicy(Qt::NoFocus);  // the row being typed stays the grid's to post
  qv::widgets::SetTag(btnAddRow, 99);
  connect(btnAddRow, &QPushButton::clicked, this, &TfrmMasterDetail::mniAddClick);
  {
    auto* detail = new QVBoxLayout(tsDetail);
    detail->addWidget(grdDetail);
    detail->addWidget(btnAddRow, 0, Qt::AlignLeft);
  }
  PageControl1->addTab(tsDetail, QStringLiteral("Detail"));

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(Panel1);
  lay->addWidget(Panel2);
  lay->addWidget(Panel3);
  lay->addWidget(PageControl1, 1);

  fdsMaster = new TFormDataSource(this);
  fdsMaster->setObjectName(QStringLiteral("fdsMaster"));
  fdsMaster->OnStateChange = [this](DataSource&) { fdsMasterStateChange(); };
  fdsDetail = new TFormDataSource(this);
  fdsDetail->setObjectName(QStringLiteral("fdsDetail"));
  fdsDetail->OnStateChange = [this](DataSource&) { fdsDetailStateChange(); };
  dlgLookup = new TLookupDialog(this);
  dlgLookup->setObjectName(QStringLiteral("dlgLookup"));

  mnuGrid = new QMenu(this);
  mnuGrid->setObjectName(QStringLiteral("mnuGrid"));
  mniAdd = mnuGrid->addAction(QStringLiteral("&Add"), this, &TfrmMasterDetail::mniAddClick);
  mniAdd->setShortcut(Qt::Key_Insert);
  mniEdit = mnuGrid->addAction(QStringLiteral("&Edit"), this, &TfrmMasterDetail::mniEditClick);
  mniDelete = mnuGrid->addAction(QStringLiteral("&Delete"), this, &TfrmMasterDetail::mniDeleteClick);
  mniDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  mniCancel = mnuGrid->addAction(QStringLiteral("&Cancel"), this, &TfrmMasterDetail::mniCancelClick);
  mniMoveUp = mnuGrid->addAction(QStringLiteral("Move Up"), this, [this] { mniMoveRecClick(-1); });
  mniMoveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
  mniMoveDown = mnuGrid->addAction(QStringLiteral("Move Down"), this, [this] { mniMoveRecClick(1); });
  mniMoveDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));

  DBNavigator1->BeforeAction = [this](NavBtn b) { DBNavigator1BeforeAction(b); };
  DBNavigator1->OnClick = [this](NavBtn b) { DBNavigator1Click(b); };
  DBNavigator2->OnClick = [this](NavBtn b) { DBNavigator2Click(b); };
  NavHotKey()->SetDbNavigator(DBNavigator1);
  NavHotKey()->SetSearchButton(sBtnSearch);
  NavHotKey()->SetPrintButton(sBtnPrint);
  NavHotKey()->SetSecurityButton(sBtnSetRights);
  NavHotKey()->MoveRecord = false;

  connect(sBtnSearch, &QToolButton::clicked, this, &TfrmMasterDetail::sBtnSearchClick);
  connect(grdDetail, &DBGrid::ColExit, grdDetail->viewport(), qOverload<>(&QWidget::update));
  // The focus gone from the grid's cell editor to another control has left the grid.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && now != grdDetail && !grdDetail->isAncestorOf(now)) inGrid_ = false;
  });
  grdDetail->installEventFilter(this);
  Panel2->installEventFilter(this);
  Panel3->installEventFilter(this);
}

TfrmMasterDetail::~TfrmMasterDetail() = default;

void TfrmMasterDetail::SetDocumentSources(DataSource* header, DataSource* detail, DataSource* list) {
  DBNavigator1->SetDataSource(header);
  fdsMaster->SetDataSource(header);
  grdDetail->SetDataSource(detail);
  fdsDetail->SetDataSource(detail);
  DBNavigator2->SetDataSource(list);
  listSource_ = list;
  dlgLookup->SetLookupTable(list ? list->DataSet() : nullptr);
}

Dataset* TfrmMasterDetail::Header() const { return fdsMaster->DataSet(); }
Dataset* TfrmMasterDetail::Detail() const { return fdsDetail->DataSet(); }
Dataset* TfrmMasterDetail::DocumentList() const { return listSource_ ? listSource_->DataSet() : nullptr; }

DbConnection* TfrmMasterDetail::Connection() const {
  return DatasetConnection(Header());
}

void TfrmMasterDetail::showEvent(QShowEvent* e) {
  // At its first showing the window is wide enough for the detail grid's columns, within the
  // screen; the base then places it.
  if (!widened_ && !e->spontaneous()) {
    widened_ = true;
    WidenForGrids(this, grdDetail);
  }
  TfrmRecord::showEvent(e);
}

void TfrmMasterDetail::FormCreate() {
  if (created_) return;
  created_ = true;
  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
  CreateDataModule();
  // Tab goes through the document's key, then the header's further controls (when shown), then
  // on into the detail grid.
  QList<QWidget*> chain;
  for (QFrame* panel : {Panel2, Panel3}) {
    if (panel->isHidden()) continue;
    for (QWidget* w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain()) {
      if (!panel->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || chain.contains(w)) continue;
      // A control inside one already in the chain goes with it.
      bool inner = false;
      for (QWidget* p = w->parentWidget(); p && p != panel && !inner; p = p->parentWidget()) inner = chain.contains(p);
      if (!inner) chain << w;
    }
  }
  if (!chain.isEmpty()) {
    chain << grdDetail;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
  }
  DataModule = Header() ? Header()->parent() : nullptr;
  DetailFixedCols = grdDetail->FixedCols();
  LoadGridLayout(this, true);
  SetEditMode(false, DataSetState::Browse);
  PageControl1->setCurrentIndex(0);
  AttachFormDataSources(this);
  NavHotKey()->LoadUserRights(Connection());
  Rights = NavHotKey()->Rights() == -1 ? 0 : NavHotKey()->Rights();
}

void TfrmMasterDetail::SetEditMode(bool editing, DataSetState state) {
  DBNavigator2->setEnabled(!editing);
  sBtnSearch->setEnabled(!editing);
  sBtnPrint->setEnabled(!editing);
  Panel2->setEnabled(editing);
  Panel3->setEnabled(editing);
  grdDetail->SetPopupMenu(editing ? mnuGrid : nullptr);
  EnableTabSheets(PageControl1, editing);
  if (Panel2->isEnabled() && Panel2->isVisible()) Panel2->setFocus();
  SetGridEditing(grdDetail, int(state));
  btnAddRow->setVisible(grdDetail->AllowInsert);
  btnAddRow->setEnabled(editing);
  mniAdd->setVisible(grdDetail->AllowInsert);
  QWidget* focus = EnableControlsByTag(this, state == DataSetState::Insert);
  if (editing && focus) focus->setFocus();
}

void TfrmMasterDetail::fdsMasterStateChange() {
  Dataset* h = Header();
  const DataSetState s = h ? h->State() : DataSetState::Inactive;
  SetEditMode(s == DataSetState::Edit || s == DataSetState::Insert, s);
  grdDetail->SetFixedCols(0);
}

void TfrmMasterDetail::fdsDetailStateChange() {
  Dataset* d = Detail();
  if (d && d->State() == DataSetState::Insert) {
    grdDetail->SetFixedCols(0);
    grdDetail->SetCol(1);
    grdDetail->SetCol(0);
  } else {
    grdDetail->SetFixedCols(DetailFixedCols);
  }
}

void TfrmMasterDetail::refreshList() {
  if (Dataset* l = DocumentList(); l && l->Active()) l->Refresh();
  else if (l) l->Open();
}

void TfrmMasterDetail::ReloadDocument() {
  setUpdatesEnabled(false);
  const auto restore = qScopeGuard([this] { setUpdatesEnabled(true); });
  refreshList();
  LoadDocument();
  ListStale = false;
  InsertPending = false;
}

void TfrmMasterDetail::DBNavigator1BeforeAction(NavBtn b) {
  Dataset* h = Header();
  Dataset* d = Detail();
  switch (b) {
    case NavBtn::nbDelete:
    case NavBtn::nbEdit:
      ReloadDocument();
      break;
    case NavBtn::nbCancel:
      if (d && d->IsEditing()) d->Cancel();
      break;
    case NavBtn::nbRefresh:
      RefreshSharedDataSets();
      if (h && h->State() == DataSetState::Browse) ReloadDocument();
      Abort();
    default:
      break;
  }
}

void TfrmMasterDetail::DBNavigator1Click(NavBtn b) {
  Dataset* h = Header();
  Dataset* list = DocumentList();
  switch (b) {
    case NavBtn::nbInsert:
      InsertPending = true;
      break;
    case NavBtn::nbDelete:
      if (list) {
        refreshList();
        list->Prior();
        if (list->Bof()) list->First();
      }
      ReloadDocument();
      ListStale = true;
      break;
    case NavBtn::nbPost: {
      if (InsertPending) ListStale = true;
      refreshList();
      if (!h || !list) break;
      QStringList names;
      QVariantList values;
      for (const QString& n : h->IndexFieldNames().split(u';', Qt::SkipEmptyParts)) {
        Field* f = h->FindField(n.trimmed());
        Field* lf = list->FindField(n.trimmed());
        if (!f || !lf || !f->IsDataField() || IsMemoType(f->DataType())) continue;
        names << f->FieldName();
        values << f->Value();
      }
      if (!names.isEmpty()) list->Locate(names.join(u';'), values.size() == 1 ? values.first() : QVariant(values));
      InsertPending = false;
      ListStale = false;
      break;
    }
    default:
      break;
  }
}

void TfrmMasterDetail::DBNavigator2Click(NavBtn b) {
  if (b != NavBtn::nbFirst && b != NavBtn::nbPrior && b != NavBtn::nbNext && b != NavBtn::nbLast) return;
  if (ListStale) refreshList();
  ReloadDocument();
}

void TfrmMasterDetail::sBtnSearchClick() {
  qv::widgets::Guarded([this] {
    if (ListStale) refreshList();
    if (dlgLookup->Execute()) ReloadDocument();
  });
}

void TfrmMasterDetail::grdDetailEnter() {
  Dataset* h = Header();
  Dataset* d = Detail();
  if (!h || !d || !h->IsEditing()) return;
  qv::widgets::Guarded([&] {
    if (d->IsEmpty()) d->Append();
    else if (!d->IsEditing()) d->Edit();
  });
}

void TfrmMasterDetail::grdDetailExit() {
  Dataset* h = Header();
  Dataset* d = Detail();
  if (!h || !d || !h->IsEditing()) return;
  // A new row left before anything was typed into it goes, asking for nothing.
  if (d->State() == DataSetState::Insert && grdDetail->CommitEditor() && !d->Modified())
    qv::widgets::Guarded([d] { d->Cancel(); });
  if (d->IsEditing()) {
    // A refused row stays for mending (a silent abort: the field's own handler has told why).
    if (!qv::widgets::Guarded([&] {
          grdDetail->CommitEditor();
          d->Post();
        })) {
      // A lookup that refused its own code takes the focus back first; the row stays for mending.
      QWidget* to = QApplication::focusWidget();
      bool lookup = false;
      for (QWidget* w = to; w && !lookup; w = w->parentWidget()) lookup = qobject_cast<TLookupComboDlg*>(w) != nullptr;
      if (!lookup || grdDetail->isAncestorOf(to)) grdDetail->setFocus();
      return;
    }
  }
  EnableControlsByTag(this, d->IsEmpty());
}

void TfrmMasterDetail::mniAddClick() {
  Dataset* h = Header();
  if (!h || !h->IsEditing()) return;
  // As Insert on the grid: what was typed in the cell is taken first.
  if (!grdDetail->hasFocus()) grdDetail->setFocus();
  if (!grdDetail->CommitEditor()) return;
  QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
  QApplication::sendEvent(grdDetail, &insert);
}
void TfrmMasterDetail::mniEditClick() {
  if (Dataset* d = grdDetail->DataSet()) qv::widgets::Guarded([d] { d->Edit(); });
}
void TfrmMasterDetail::mniDeleteClick() {
  Dataset* d = grdDetail->DataSet();
  if (!d || d->IsEmpty()) return;
  if (MessageDlg(TMsgKind::Confirmation, QStringLiteral("Delete Record ?"), QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::No) == QMessageBox::Yes)
    qv::widgets::Guarded([d] { d->Delete(); });
}
void TfrmMasterDetail::mniCancelClick() {
  if (Dataset* d = grdDetail->DataSet(); d && d->IsEditing()) d->Cancel();
}

void TfrmMasterDetail::mniMoveRecClick(int direction) {
  // The detail tables of this system number their rows ItemNo: a row changes place with its
  // neighbour by exchanging item numbers (through a negative one, so no two rows share it).
  Dataset* d = grdDetail->DataSet();
  if (!d) return;
  qv::widgets::Guarded([&] {
    if (d->IsEditing()) d->Post();
    Field* item = d->FindField(QStringLiteral("ItemNo"));
    if (!item || d->IsEmpty()) return;
    auto* client = qobject_cast<TIBClientDataSet*>(d);
    const bool validate = client && client->ValidateBeforePost;
    Dataset::Event saved[4] = {d->BeforeEdit, d->AfterEdit, d->BeforePost, d->AfterPost};
    d->BeforeEdit = d->AfterEdit = d->BeforePost = d->AfterPost = nullptr;
    if (client) client->ValidateBeforePost = false;
    d->DisableControls();
    const auto restore = qScopeGuard([&] {
      if (d->IsEditing()) d->Cancel();
      d->BeforeEdit = saved[0];
      d->AfterEdit = saved[1];
      d->BeforePost = saved[2];
      d->AfterPost = saved[3];
      if (client) client->ValidateBeforePost = validate;
      d->EnableControls();
    });
    const Dataset::Bookmark row = d->GetBookmark();
    const int mine = item->AsInteger();
    if (d->MoveBy(direction) == 0) return;
    const Dataset::Bookmark other = d->GetBookmark();
    const int theirs = item->AsInteger();
    d->Edit();
    item->SetValue(-mine);
    d->Post();
    d->GotoBookmark(row);
    d->Edit();
    item->SetValue(theirs);
    d->Post();
    d->GotoBookmark(other);
    d->Edit();
    item->SetValue(mine);
    d->Post();
    d->GotoBookmark(row);
  });
}

bool TfrmMasterDetail::eventFilter(QObject* watched, QEvent* e) {
  if (watched == grdDetail) {
    if (e->type() == QEvent::FocusIn && !enteringDetail_) {
      // The focus back from the grid's own cell editor (or its popup menu) is no entry; nor is
      // the window taking the focus back from a message box or another window: a refused entry
      // would be told again each time its own message closed, and the clerk could never reach
      // the key to mend it.
      if (!inGrid_ && static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason) {
        enteringDetail_ = true;
        const auto entered = qScopeGuard([this] { enteringDetail_ = false; });
        grdDetailEnter();
      }
      inGrid_ = false;
    } else if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason) {
      // The window gave way to another (a message box, another window): the grid is not left,
      // and taking the focus back on return is no entry (a refused row would be told again).
      inGrid_ = true;
    } else if (e->type() == QEvent::FocusOut) {
      auto* fe = static_cast<QFocusEvent*>(e);
      // A cell editor or the popup menu is still the grid. An entry the window refused (the key
      // is not complete) sends the focus back to the key: the grid does not take it back then
      // (a row left open in it would, and the two sent the focus to and fro without end).
      QWidget* to = QApplication::focusWidget();
      inGrid_ = fe->reason() == Qt::PopupFocusReason || (to && grdDetail->isAncestorOf(to));
      if (!inGrid_ && !enteringDetail_) grdDetailExit();
    }
  } else if ((watched == Panel2 || watched == Panel3) && e->type() == QEvent::MouseButtonPress) {
    grdDetailExit();
  }
  return TfrmRecord::eventFilter(watched, e);
}
