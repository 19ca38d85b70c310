/*
 * Edits one standard's SEGAK bands in five grids, one per tab, that share a single data source.
 * The constructor builds the bar, the data module and the grids, connects the signals and then
 * makes the first load by hand. A change of tab gives the data module another test and rereads the
 * shared table, so a pending row must be posted before the test changes. The dataset's state flows
 * back through fdsMasterStateChange to the grid on show.
 */
#include "kdStdSgk.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/FormFuc.h"
#include "framework/ProgressDlg.h"
#include "framework/StdBar.h"
#include "framework/kdStdDm.h"
#include "framework/kvDBFrm.h"
#include "framework/kvMainDm.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/SecurDlg.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBGrid;
using qv::widgets::Guarded;
using qv::widgets::NavBtn;

namespace {
// The page number indexes both arrays, so their order must agree and kPageCount must match their
// length: page 4 is SKR with tag 5.
const char* const kTests[] = {"NTB", "TKT", "RTS", "JKM", "SKR"};
constexpr int kPageTags[] = {6, 7, 8, 9, 5};
constexpr int kPageCount = 5;

// Returns the widget it names, so creating and naming fit in one expression.
template <class W>
W* Named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}
}  // namespace

TfrmStdSgk::TfrmStdSgk(TdmMain& main, QWidget* owner) : TfrmRecord(owner), main_(main) {
  setObjectName(QStringLiteral("frmStdSgk"));
  setWindowTitle(QStringLiteral("Standard Maintenance (Segak)"));
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  SetPosition(TPosition::poDesktopCenter);
  DBNavigator2->hide();
  sBtnSearch->hide();
  sBtnPrint->hide();

  const TStdBar stdBar = BuildStdBar(this, [this] { fdsMasterStateChange(); });
  cboStd = stdBar.cboStd;
  sBtnGen = stdBar.sBtnGen;
  PageControl1 = stdBar.PageControl1;

  dm_ = new TdmStdSub(main_, this);

  const bool privileged = main_.Session.Privileged();
  const QList<QPair<QString, QString>> grades{{QStringLiteral("A"), QStringLiteral("A")},
                                              {QStringLiteral("B"), QStringLiteral("B")},
                                              {QStringLiteral("C"), QStringLiteral("C")},
                                              {QStringLiteral("D"), QStringLiteral("D")},
                                              {QStringLiteral("E"), QStringLiteral("E")}};
  // Grid and tab are added in the same pass, so a tab's index is also its grid's index in grids_;
  // the lookups by current tab rely on this.
  for (int p = 0; p < kPageCount; ++p) {
    const QString test = QLatin1String(kTests[p]);
    auto* g = Named(new DBGrid, QStringLiteral("grd") + test);
    g->EnterMovesCells = true;
    g->setAlternatingRowColors(true);
    g->AllowInsert = g->AllowDelete = privileged;
    g->SetDataSource(dm_->dsSegkG);
    g->SetColumns({{QStringLiteral("GRADE"), 7, QStringLiteral("Grade")},
                   {QStringLiteral("FFROM"), 10, QStringLiteral("From (P)")},
                   {QStringLiteral("FTO"), 10, QStringLiteral("To (P)")},
                   {QStringLiteral("MFROM"), 10, QStringLiteral("From (L)")},
                   {QStringLiteral("MTO"), 10, QStringLiteral("To (L)")}});
    g->SetComboMap(QStringLiteral("GRADE"), grades);
    for (const char* f : {"FFROM", "FTO", "MFROM", "MTO"}) g->SetPictureMask(QLatin1String(f), QStringLiteral("#[#][#][#]"));
    grids_ << g;
    auto* page = Named(new QWidget, QStringLiteral("ts") + test);
    auto* v = new QVBoxLayout(page);
    v->addWidget(g);
    PageControl1->addTab(page, test);
  }

  // Connected after the tabs exist, because QTabWidget emits currentChanged when its first tab is
  // added and the slot would run on a half-built window.
  connect(cboStd, &QComboBox::currentIndexChanged, this, [this] { cboStdChange(); });
  connect(sBtnGen, &QToolButton::clicked, this, &TfrmStdSgk::sBtnGenClick);
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmStdSgk::PageControl1Change);
  WatchStdGridExit(this, [this](DBGrid* g) { grdExit(g); }, [this] { return grids_; });

  // The standard is set before page 0 sets its test and opens the table.
  Guarded([this] {
    dm_->SetStandard(qv::widgets::CurrentDesignText(cboStd));
    PageControl1Change(0);
  });
  LoadGridLayout(this, true);
  AttachFormDataSources(this);
  NavHotKey()->LoadUserRights(Connection());
}

TfrmStdSgk::~TfrmStdSgk() {
  // The grids write their layouts while the table they show still exists.
  grids_.clear();
  // With grids_ already empty, lookups by page give null while the grids are being destroyed.
  qDeleteAll(findChildren<DBGrid*>());
}

DbConnection* TfrmStdSgk::Connection() const { return DatasetConnection(fdsMaster ? fdsMaster->DataSet() : nullptr); }

// A page outside the table gives 0, which PageControl1Change takes as a reason to hide the
// generate button.
int TfrmStdSgk::PageTag(int page) { return page >= 0 && page < kPageCount ? kPageTags[page] : 0; }

void TfrmStdSgk::cboStdChange() {
  ChangeStdBarStandard(this, cboStd, dm_);
}

void TfrmStdSgk::PageControl1Change(int page) {
  // A band being edited on the page left is posted first (the pages share one table).
  if (Dataset* ds = fdsMaster->DataSet(); ds && ds->IsEditing() && !Guarded([ds] { ds->Post(); })) {
    // The refused row keeps its page: lastPage_ still holds the tab left, and the blocker stops
    // the switch back from entering this slot again.
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentIndex(lastPage_);
    return;
  }
  lastPage_ = page;
  if (!Guarded([this, page] { dm_->SetSegakTest(QLatin1String(kTests[std::clamp(page, 0, kPageCount - 1)])); })) return;
  DataSource* src = dm_->dsSegkG;
  ShowStdBarSource(this, src);
  if (main_.Session.Privileged())
    DBNavigator1->SetVisibleButtons(
        {NavBtn::nbInsert, NavBtn::nbDelete, NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel, NavBtn::nbRefresh});
  else
    DBNavigator1->SetVisibleButtons({NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel, NavBtn::nbRefresh});
  sBtnGen->setVisible(PageTag(page) > 0);
  // The first visit opens the table and later ones reread it; a row still being edited is left
  // alone.
  Guarded([src] {
    Dataset* ds = src->DataSet();
    if (ds->IsEditing()) return;
    ds->Active() ? ds->Refresh() : ds->Open();
  });
  fdsMasterStateChange();
}

void TfrmStdSgk::fdsMasterStateChange() {
  Dataset* ds = fdsMaster->DataSet();
  const DataSetState s = ds ? ds->State() : DataSetState::Inactive;
  DBGrid* g = grids_.value(PageControl1->currentIndex());
  if (!g) return;
  SetGridEditing(g, int(s));
  // The constructor also comes through here before the window is shown, hence the visibility test
  // ahead of taking the focus.
  if ((s == DataSetState::Edit || s == DataSetState::Insert) && isVisible()) g->setFocus();
}

void TfrmStdSgk::grdExit(DBGrid* grid) {
  // The grids share one dataset, so an exit reported by a grid of a hidden page must not post the
  // row of the page on show.
  if (grid == grids_.value(PageControl1->currentIndex())) PostLeavingGrid(grid, fdsMaster->DataSet(), posting_);
}

void TfrmStdSgk::GenerateAll() {
  // Posted first so that the row being edited is part of what is copied; the refresh at the end
  // shows the result.
  if (Dataset* ds = fdsMaster->DataSet(); ds && ds->IsEditing()) ds->Post();
  TShowProgress shown(dm_->OnProgress, QStringLiteral("Generate ALL"));
  dm_->GenerateAllSegakGrades();
  if (Dataset* ds = fdsMaster->DataSet()) ds->Refresh();
}

void TfrmStdSgk::sBtnGenClick() {
  if (!ConfirmGenerateAll()) return;
  Guarded([this] { GenerateAll(); });
}
