#include "kvDBFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Dialogs.h"
#include "FormFuc.h"
#include "kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DataLink.h"

using qv::widgets::DBGrid;
using qv::widgets::DBNavigator;
using qv::widgets::NavBtn;

namespace {
std::function<void()>& RefreshHandler() {
  static std::function<void()> h;
  return h;
}
}  // namespace

void SetRefreshDataSetsHandler(std::function<void()> handler) { RefreshHandler() = std::move(handler); }
void RefreshSharedDataSets() {
  if (RefreshHandler()) RefreshHandler()();
  else if (dmMain) dmMain->RefreshDataSets();
}

// ---------------------------------------------------------------- TFormDataSource

TFormDataSource::TFormDataSource(QObject* owner) : QObject(owner) {}

TFormDataSource::~TFormDataSource() { SetLinked(false); }

void TFormDataSource::SetDataSource(DataSource* source) {
  if (source == source_) return;
  const bool wasLinked = linked_;
  SetLinked(false);
  source_ = source;
  if (wasLinked) SetLinked(true);
}

void TFormDataSource::SetLinked(bool value) {
  if (value == linked_) return;
  for (const auto& c : conns_) disconnect(c);
  conns_.clear();
  linked_ = value && source_;
  if (linked_) connectSource();
}

void TFormDataSource::connectSource() {
  // The data source runs its own handlers first, then signals: the form listens after them.
  conns_ << connect(source_, &DataSource::StateChanged, this, [this] {
    if (OnStateChange && source_) OnStateChange(*source_);
  });
  conns_ << connect(source_, &DataSource::DataChanged, this, [this](Field* f) {
    if (OnDataChange && source_) OnDataChange(*source_, f);
  });
  conns_ << connect(source_, &DataSource::UpdateData, this, [this] {
    if (OnUpdateData && source_) OnUpdateData(*source_);
  });
  conns_ << connect(source_, &QObject::destroyed, this, [this] {
    conns_.clear();
    linked_ = false;
  });
}

int TFormDataSource::ConfirmSaveChanges(QWidget* form) {
  Dataset* ds = DataSet();
  if (!ds || !ds->IsEditing()) return 0;
  if (form) BringFormToFront(form);
  const QString caption = form ? form->windowTitle() : QString();
  const auto answer = MessageDlg(TMsgKind::Confirmation, caption + QStringLiteral(": Save changes ?"),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) ds->Post();
  else if (answer == QMessageBox::No) ds->Cancel();
  else Abort();
  return answer;
}

// ---------------------------------------------------------------- TfrmDB

TfrmDB::TfrmDB(QWidget* owner) : TfrmRecord(owner) {
  setObjectName(QStringLiteral("frmDB"));
  setWindowTitle(QStringLiteral("Table maintenance template"));
  SetPosition(TPosition::poDesktopCenter);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setDocumentMode(true);
  tsDetail = new QWidget;
  tsDetail->setObjectName(QStringLiteral("tsDetail"));
  Panel2 = new QFrame(tsDetail);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  (new QVBoxLayout(tsDetail))->addWidget(Panel2);
  tsList = new QWidget;
  tsList->setObjectName(QStringLiteral("tsList"));
  grdList = new DBGrid(tsList);
  grdList->setObjectName(QStringLiteral("grdList"));
  grdList->setAlternatingRowColors(true);
  grdList->SetEditing(false);
  grdList->AllowInsert = false;
  grdList->AllowDelete = false;
  (new QVBoxLayout(tsList))->addWidget(grdList);
  PageControl1->addTab(tsDetail, QStringLiteral("Detail"));
  PageControl1->addTab(tsList, QStringLiteral("List"));

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(Panel1);
  lay->addWidget(PageControl1, 1);

  fdsMaster = new TFormDataSource(this);
  fdsMaster->setObjectName(QStringLiteral("fdsMaster"));
  fdsMaster->OnStateChange = [this](DataSource&) { fdsMasterStateChange(); };
  dlgLookup = new TLookupDialog(this);
  dlgLookup->setObjectName(QStringLiteral("dlgLookup"));

  DBNavigator1->BeforeAction = [this](NavBtn b) { DBNavigator1BeforeAction(b); };
  NavHotKey()->SetDbNavigator(DBNavigator1);
  NavHotKey()->SetSearchButton(sBtnSearch);
  NavHotKey()->SetPrintButton(sBtnPrint);
  NavHotKey()->SetSecurityButton(sBtnSetRights);
  NavHotKey()->MoveRecord = true;

  connect(sBtnSearch, &QToolButton::clicked, this, &TfrmDB::sBtnSearchClick);
  connect(grdList, &QAbstractItemView::doubleClicked, this, &TfrmDB::grdListDblClick);
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

TfrmDB::~TfrmDB() = default;

void TfrmDB::SetMasterSource(DataSource* source) {
  DBNavigator1->SetDataSource(source);
  DBNavigator2->SetDataSource(source);
  grdList->SetDataSource(source);
  fdsMaster->SetDataSource(source);
  if (!dlgLookup->LookupTable() && source) dlgLookup->SetLookupTable(source->DataSet());
}

DbConnection* TfrmDB::Connection() const {
  Dataset* ds = fdsMaster ? fdsMaster->DataSet() : nullptr;
  return DatasetConnection(ds);
}

void TfrmDB::FormCreate() {
  if (created_) return;
  created_ = true;
  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
  CreateDataModule();
  Dataset* ds = fdsMaster->DataSet();
  DataModule = ds ? ds->parent() : nullptr;
  LoadGridLayout(this, true);
  SetEditMode(false, DataSetState::Browse);
  AttachFormDataSources(this);
  NavHotKey()->LoadUserRights(Connection());
  Rights = NavHotKey()->Rights() == -1 ? 0 : NavHotKey()->Rights();
}

void TfrmDB::SetEditMode(bool editing, DataSetState state) {
  if (PageControl1->currentWidget() == tsList) {
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentWidget(tsDetail);
  }
  if (PageControl1->currentWidget() == tsDetail) {
    Panel2->setEnabled(editing);
    QWidget* focus = EnableControlsByTag(this, state == DataSetState::Insert);
    if (editing && focus) focus->setFocus();
  }
  sBtnSearch->setEnabled(!editing);
  sBtnPrint->setEnabled(!editing);
  grdList->setEnabled(!editing);
  PageControl1->setTabVisible(PageControl1->indexOf(tsList), !editing);
}

void TfrmDB::fdsMasterStateChange() {
  Dataset* ds = fdsMaster->DataSet();
  const DataSetState s = ds ? ds->State() : DataSetState::Inactive;
  SetEditMode(s == DataSetState::Edit || s == DataSetState::Insert, s);
}

void TfrmDB::DBNavigator1BeforeAction(NavBtn b) {
  if (b == NavBtn::nbRefresh) RefreshSharedDataSets();
}

void TfrmDB::sBtnSearchClick() {
  qv::widgets::Guarded([this] {
    if (dlgLookup->Execute())
      if (Dataset* ds = fdsMaster->DataSet(); ds && ds != dlgLookup->LookupTable()) dlgLookup->Synchronize(*ds);
  });
}

void TfrmDB::grdListDblClick() { PageControl1->setCurrentWidget(tsDetail); }

void TfrmDB::closeEvent(QCloseEvent* e) {
  try {
    fdsMaster->ConfirmSaveChanges(this);
  } catch (const EAbort&) {
    e->ignore();
    return;
  } catch (...) {
    qv::widgets::ReportCurrentException();
    e->ignore();
    return;
  }
  DetachFormDataSources(this);
  TfrmRecord::closeEvent(e);
}
