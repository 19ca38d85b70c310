/*
 * Lays out a window with a Detail and a List page and keeps both in step with the state of one
 * master dataset. The constructor only builds and connects; the data source comes in through
 * SetMasterSource, which hands it to the navigators, the grid and fdsMaster. Each state change
 * that fdsMaster reports then runs through fdsMasterStateChange into SetEditMode, where pages and
 * buttons are switched. A handler held for the whole process lets a navigator Refresh reach beyond
 * the window's own data.
 */
#include "kvDBFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/widgets/MsgDlg.h"
#include "FormFuc.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DataLink.h"

using qv::widgets::DBGrid;
using qv::widgets::DBNavigator;
using qv::widgets::NavBtn;

namespace {
// The handler sits in a function-local static, so it is constructed at first use whatever the
// order of other static objects, and the returned reference lets one function replace it and the
// other call it.
std::function<void()>& RefreshHandler() {
  static std::function<void()> h;
  return h;
}
}  // namespace

void SetRefreshDataSetsHandler(std::function<void()> handler) { RefreshHandler() = std::move(handler); }
void RefreshSharedDataSets() {
  if (RefreshHandler()) RefreshHandler()();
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
  // The search table is taken from the source only while the dialog has none, so one chosen
  // earlier stays.
  if (!dlgLookup->LookupTable() && source) dlgLookup->SetLookupTable(source->DataSet());
}

DbConnection* TfrmDB::Connection() const {
  Dataset* ds = fdsMaster ? fdsMaster->DataSet() : nullptr;
  return DatasetConnection(ds);
}

void TfrmDB::FormCreate() {
  // A repeated call returns here, so the menu item is added and the data module created once.
  if (created_) return;
  created_ = true;
  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
  CreateDataModule();
  // Read only after CreateDataModule, which is where a descendant can bind its master source;
  // without a dataset DataModule becomes null.
  Dataset* ds = fdsMaster->DataSet();
  DataModule = ds ? ds->parent() : nullptr;
  LoadGridLayout(this, true);
  SetEditMode(false, DataSetState::Browse);
  AttachFormDataSources(this);
  NavHotKey()->LoadUserRights(Connection());
  Rights = NavHotKey()->Rights() == -1 ? 0 : NavHotKey()->Rights();
}

void TfrmDB::SetEditMode(bool editing, DataSetState state) {
  // The List page is left on every call, even one with editing false, and the blocked signal keeps
  // PageControl1Change from running for this switch.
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
  // Hidden only after the switch above, since hiding the current tab makes QTabWidget pick another
  // page and signal it.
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
    // When the dialog searched the master dataset itself, there is no second dataset to bring in
    // step.
    if (dlgLookup->Execute())
      if (Dataset* ds = fdsMaster->DataSet(); ds && ds != dlgLookup->LookupTable()) dlgLookup->Synchronize(*ds);
  });
}

void TfrmDB::grdListDblClick() { PageControl1->setCurrentWidget(tsDetail); }
