/*
 * Edits the Nilam settings and prize ranges of one standard at a time, on four tabs under a shared
 * standard selector. The tab index ties everything together: it selects the content widget in
 * pages_, the data source in PageSource and the tag that GenerateAll switches on. Changing tab
 * posts a pending row, points the form's master source at the new page and opens or refreshes its
 * data. Each state change of that source then runs through fdsMasterStateChange, which enables or
 * locks the visible page. Actions that can fail on the database run inside Guarded.
 */
#include "kdStdNlm.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/ProgressDlg.h"
#include "framework/StdBar.h"
#include "framework/kdStdDm.h"
#include "framework/kvDBFrm.h"
#include "framework/kvMainDm.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/SecurDlg.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBCheckBox;
using qv::widgets::DBGrid;
using qv::widgets::DBMaskEdit;
using qv::widgets::Guarded;
using qv::widgets::NavBtn;

namespace {
// The order must match kPageTags, the pages table in the constructor and so the tabs themselves; a
// new page needs its place in each, and a case in PageSource and GenerateAll.
enum Page { tsNilam, tsJauhari, tsRakan, tsNilam2020, PageCount };
// These tags are the case labels in GenerateAll: tab 0 has tag 5 and tab 3 has tag 8.
constexpr int kPageTags[PageCount] = {5, 6, 7, 8};

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}
}  // namespace

TfrmStdNlm::TfrmStdNlm(TdmMain& main, QWidget* owner) : TfrmRecord(owner), main_(main) {
  setObjectName(QStringLiteral("frmStdNlm"));
  setWindowTitle(QStringLiteral("Standard Maintenance (Nilam)"));
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  SetPosition(TPosition::poDesktopCenter);
  DBNavigator2->hide();
  sBtnSearch->hide();
  sBtnPrint->hide();
  sBtnPrint->setToolTip(QStringLiteral("Print (Hot-Key: F6)"));

  const TStdBar stdBar = BuildStdBar(this, [this] { fdsMasterStateChange(); });
  cboStd = stdBar.cboStd;
  sBtnGen = stdBar.sBtnGen;
  PageControl1 = stdBar.PageControl1;

  // Created before the pages, whose grids and fields bind to its data sources.
  dm_ = new TdmStdSub(main_, this);

  // "Project Nilam": the standard's settings row.
  auto* nilam = new QWidget;
  {
    auto* g = new QGridLayout(nilam);
    auto edit = [&](const char* field, const char* caption, int row) {
      auto* e = Bound(new DBMaskEdit(QStringLiteral("[#][#][#][#][#]")), field);
      // SetPageEditMode looks up "edtBLWSATFY", a name formed here, to place the focus.
      e->setObjectName(QStringLiteral("edt") + QLatin1String(field));
      e->setMaxLength(5);
      g->addWidget(new QLabel(QLatin1String(caption)), row, 0);
      g->addWidget(e, row, 1);
    };
    edit("BLWSATFY", "Below Satisfy", 0);
    edit("QLFYMEM", "Member Reading Qualify", 1);
    edit("PAGETOT", "Page", 2);
    auto check = [&](const char* field, const char* caption, int row) {
      auto* c = Bound(new DBCheckBox(QLatin1String(caption)), field);
      c->setObjectName(QStringLiteral("chk") + QLatin1String(field));
      // The field holds 1 or 0 rather than a boolean.
      c->ValueChecked = 1;
      c->ValueUnchecked = 0;
      g->addWidget(c, row, 0, 1, 2);
    };
    check("IMPLIB", "Import from Library", 3);
    check("CNTPAGE", "Count Page Number", 4);
    g->setRowStretch(5, 1);
    g->setColumnStretch(2, 1);
  }
  auto grid = [this](const char* name, DataSource* src, const QList<DBGrid::Column>& cols,
                     const QList<QPair<QString, QString>>& prizes) {
    auto* g = Named(new DBGrid, name);
    g->EnterMovesCells = true;
    g->setAlternatingRowColors(true);
    // Rows are neither added nor removed in the grid, in line with the navigator buttons left on
    // these pages.
    g->AllowInsert = g->AllowDelete = false;
    g->SetDataSource(src);
    g->SetColumns(cols);
    g->SetComboMap(QStringLiteral("PRIZE"), prizes);
    for (const DBGrid::Column& c : cols)
      if (c.field != QLatin1String("PRIZE")) g->SetPictureMask(c.field, QStringLiteral("#[#][#][#]"));
    return g;
  };
  const QList<QPair<QString, QString>> levels{{QStringLiteral("Gangsa"), QStringLiteral("1G")},
                                              {QStringLiteral("Perak"), QStringLiteral("2P")},
                                              {QStringLiteral("Emas"), QStringLiteral("3E")},
                                              {QStringLiteral("Nilam"), QStringLiteral("4N")}};
  QList<QPair<QString, QString>> stars;
  // Pairs each text with its code: s = 3 gives "3 Bintang" and "3B".
  for (int s = 1; s <= 5; ++s) stars.append({QStringLiteral("%1 Bintang").arg(s), QStringLiteral("%1B").arg(s)});
  // Jauhari and Rakan are two views of the same reward source: this one shows JFROM and JTO, the
  // next RFROM and RTO.
  DBGrid* grdJauhari = grid("grdJauhari", dm_->dsNilamRew,
                            {{QStringLiteral("PRIZE"), 10, QStringLiteral("Prize"), true},
                             {QStringLiteral("JFROM"), 10, QStringLiteral("From")},
                             {QStringLiteral("JTO"), 10, QStringLiteral("To")}},
                            levels);
  DBGrid* grdRakan = grid("grdRakan", dm_->dsNilamRew,
                          {{QStringLiteral("PRIZE"), 10, QStringLiteral("Prize"), true},
                           {QStringLiteral("RFROM"), 10, QStringLiteral("From")},
                           {QStringLiteral("RTO"), 10, QStringLiteral("To")}},
                          levels);
  DBGrid* grdNilam2020 = grid("wwDBGrid1", dm_->dsNilam2020,
                              {{QStringLiteral("PRIZE"), 15, QStringLiteral("Prize"), true},
                               {QStringLiteral("JFROM"), 10, QStringLiteral("From")},
                               {QStringLiteral("JTO"), 10, QStringLiteral("To")}},
                              stars);

  const struct {
    const char* name;
    const char* caption;
    QWidget* content;
  } pages[PageCount] = {{"tsNilam", "Project Nilam", nilam},
                        {"tsJauhari", "Jauhari", grdJauhari},
                        {"tsRakan", "Rakan", grdRakan},
                        {"tsNilam2020", "2020 Format", grdNilam2020}};
  for (const auto& p : pages) {
    auto* page = Named(new QWidget, p.name);
    auto* v = new QVBoxLayout(page);
    v->addWidget(p.content);
    // Appended in tab order, so pages_.value(index) is the content of that tab.
    pages_ << p.content;
    PageControl1->addTab(page, QLatin1String(p.caption));
  }
  // Comes after the settings page is filled, since the edits and check boxes must exist to be
  // bound.
  BindFields(nilam, dm_->dsNilam);

  // Connected after the tabs are added: QTabWidget reports a current page with its first tab, and
  // the handler must not run on a half-built form.
  connect(cboStd, &QComboBox::currentIndexChanged, this, [this] { cboStdChange(); });
  connect(sBtnGen, &QToolButton::clicked, this, &TfrmStdNlm::sBtnGenClick);
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmStdNlm::PageControl1Change);
  WatchStdGridExit(this, [this](DBGrid* g) { grdExit(g); });

  // The page shown first is "2020 Format", on standard 1.
  Guarded([this] {
    // The standard is set before the page is shown, because PageControl1Change opens the page's
    // data set.
    dm_->SetStandard(qv::widgets::CurrentDesignText(cboStd));
    // Blocks the tab signal so that the page set-up runs once, through the direct call below.
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentIndex(tsNilam2020);
    PageControl1Change(tsNilam2020);
  });
  LoadGridLayout(this, true);
  AttachFormDataSources(this);
  // Connection() is taken from the master source's data set, so the rights are loaded after the
  // first page is shown.
  NavHotKey()->LoadUserRights(Connection());
}

TfrmStdNlm::~TfrmStdNlm() {
  // The grids write their layouts while the tables they show still exist.
  qDeleteAll(findChildren<DBGrid*>());
}

DbConnection* TfrmStdNlm::Connection() const { return DatasetConnection(fdsMaster ? fdsMaster->DataSet() : nullptr); }

// Gives 0 for an index outside the pages, such as the -1 of an empty tab widget; 0 hides the
// generate button and makes GenerateAll return.
int TfrmStdNlm::PageTag(int page) { return page >= 0 && page < PageCount ? kPageTags[page] : 0; }

DataSource* TfrmStdNlm::PageSource(int page) const {
  switch (page) {
    case tsNilam: return dm_->dsNilam;
    case tsJauhari:
    case tsRakan: return dm_->dsNilamRew;
    // Covers the 2020 page and also an index outside the pages, so the result does not depend on a
    // valid index.
    default: return dm_->dsNilam2020;
  }
}

void TfrmStdNlm::cboStdChange() {
  // A pending row of the standard shown is posted first; when it is refused, that standard stays.
  ChangeStdBarStandard(this, cboStd, dm_);
}

void TfrmStdNlm::PageControl1Change(int page) {
  // The row being edited on the page left is posted first.
  if (Dataset* ds = fdsMaster->DataSet(); ds && ds->IsEditing() && PageSource(page) != fdsMaster->GetDataSource()) {
    if (!Guarded([ds] { ds->Post(); })) {
      // When the post is refused, the tab goes back to the page left, with signals blocked so that
      // this handler is not entered again.
      const QSignalBlocker block(PageControl1);
      PageControl1->setCurrentIndex(lastPage_);
      return;
    }
  }
  // Recorded only once the post has succeeded, so lastPage_ names a page that can be returned to.
  lastPage_ = page;
  DataSource* src = PageSource(page);
  ShowStdBarSource(this, src);
  // The settings rows are seeded: they are edited, never added or deleted here.
  DBNavigator1->SetVisibleButtons({NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel, NavBtn::nbRefresh});
  sBtnGen->setVisible(PageTag(page) > 0);
  Guarded([src] {
    Dataset* ds = src->DataSet();
    // A refresh could disturb a row still being edited, which is possible here when both tabs
    // share one source.
    if (ds->IsEditing()) return;
    ds->Active() ? ds->Refresh() : ds->Open();
  });
  // Brings the new page in line with its data set's state, even when opening it caused no state
  // change.
  fdsMasterStateChange();
}

void TfrmStdNlm::fdsMasterStateChange() {
  Dataset* ds = fdsMaster->DataSet();
  // With no data set the state counts as Inactive, which locks the page.
  const DataSetState s = ds ? ds->State() : DataSetState::Inactive;
  SetPageEditMode(s == DataSetState::Edit || s == DataSetState::Insert);
}

void TfrmStdNlm::SetPageEditMode(bool editing) {
  const int page = PageControl1->currentIndex();
  Dataset* ds = fdsMaster->DataSet();
  // A grid page stays enabled and is switched through SetGridEditing; the settings page is no
  // grid, so the cast gives null and the whole widget is enabled or disabled below.
  if (auto* g = qobject_cast<DBGrid*>(pages_.value(page))) {
    SetGridEditing(g, int(ds ? ds->State() : DataSetState::Inactive));
    // The visibility test keeps calls made from the constructor from moving the focus before the
    // form is shown.
    if (editing && isVisible()) g->setFocus();
    return;
  }
  QWidget* content = pages_.value(page);
  if (!content) return;
  content->setEnabled(editing);
  if (editing && isVisible())
    if (auto* w = content->findChild<QWidget*>(QStringLiteral("edtBLWSATFY"))) w->setFocus();
}

void TfrmStdNlm::grdExit(DBGrid* grid) {
  // The master source belongs to the current page, so leaving a grid of another page must not post
  // through it.
  if (grid == pages_.value(PageControl1->currentIndex())) PostLeavingGrid(grid, fdsMaster->DataSet(), posting_);
}

void TfrmStdNlm::GenerateAll() {
  // The pending row is posted first, so the generation starts from saved data; if the post fails,
  // nothing is generated.
  if (Dataset* ds = fdsMaster->DataSet(); ds && ds->IsEditing()) ds->Post();
  // Lives until the function returns, so the progress display also spans the final refresh.
  TShowProgress shown(dm_->OnProgress, QStringLiteral("Generate ALL"));
  switch (PageTag(PageControl1->currentIndex())) {
    case 5: dm_->GenerateAllNilamDef(); break;
    // The letter picks the reward set of the page, "J" for Jauhari and "R" for Rakan, as both
    // share one source.
    case 6: dm_->GenerateAllNilamRewards(QStringLiteral("J")); break;
    case 7: dm_->GenerateAllNilamRewards(QStringLiteral("R")); break;
    case 8: dm_->GenerateAllNilam2020Rewards(); break;
    default: return;
  }
  // Reads the current page again so that it shows what was generated.
  if (Dataset* ds = fdsMaster->DataSet()) ds->Refresh();
}

void TfrmStdNlm::sBtnGenClick() {
  if (!ConfirmGenerateAll()) return;
  // An error from the post, the generation or the refresh ends up in Guarded instead of leaving
  // the click handler.
  Guarded([this] { GenerateAll(); });
}
