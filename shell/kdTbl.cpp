/*
 * Builds a table-editing window from a definition: first the bar and the data module, then the
 * grid with its columns and editors, then the master dataset which the navigator, the rights and
 * the grid work on. From then on events drive it. A state change of the master switches editing in
 * the grid, moving the focus out of the grid posts the row, and activating the window reads the
 * table again. Descendants with several grids run the same steps themselves and must end with
 * FormCreate.
 */
#include "kdTbl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/kvDBFrm.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/PictureMask.h"
#include "shell/kdCcTblDm.h"
#include "shell/kdTblDm.h"
#include "shell/kdTblLs.h"

using qv::widgets::DBGrid;
using qv::widgets::Guarded;
using qv::widgets::NavBtn;

namespace {
// What a code column takes: upper-case letters, digits and / - _ \ . (at most n when n > 0).
QString CodeMask(int maxLength) {
  // Each bracketed group is one optional character, so shorter codes pass too: for 3 the result is
  // one group plus two repeats. With no maximum the starred group accepts any length.
  const QString one = QStringLiteral("&,#,/,-,_,\\,.");
  if (maxLength <= 0) return QStringLiteral("*{") + one + u'}';
  return QStringLiteral("[") + one + u']' + QString(QStringLiteral("[") + one + u']').repeated(maxLength - 1);
}

// Key columns count as codes whatever their name, and both tests ignore case.
bool IsCodeColumn(const TCodeTableDef& def, const TCodeColumn& c) {
  const QString name = QLatin1String(c.field);
  return name.compare(QLatin1String("CODE"), Qt::CaseInsensitive) == 0 || def.keys.contains(name, Qt::CaseInsensitive);
}
}  // namespace

// The order matters: buildBar makes the layout and the data module that the next lines use, and
// FormCreate reads the rights over the connection of the dataset SetMaster has chosen.
TfrmTbl::TfrmTbl(TdmMain& main, const TCodeTableDef& def, QWidget* owner) : TfrmRecord(owner), main_(main) {
  buildBar(QLatin1String(def.form), QLatin1String(def.caption), def.module);
  grd_ = MakeGrid(def, this, QStringLiteral("grd"));
  layout()->addWidget(grd_);
  SetMaster(def, grd_);
  FormCreate();
}

// Leaves def_ and grd_ null. The descendant must call SetMaster before anything calls Def(), which
// dereferences def_, and then FormCreate.
TfrmTbl::TfrmTbl(TdmMain& main, TCodeModule module, const QString& formName, const QString& caption, QWidget* owner)
    : TfrmRecord(owner), main_(main) {
  buildBar(formName, caption, module);
}

TfrmTbl::~TfrmTbl() {
  // The grids write their layouts while the tables they show still exist (the data module was
  // made before them and would go first).
  grd_ = nullptr;
  // The search is recursive, so grids that a descendant placed on pages are included. With grd_
  // already null, a state change arriving meanwhile ends early in fdsMasterStateChange.
  qDeleteAll(findChildren<DBGrid*>());
}

void TfrmTbl::buildBar(const QString& formName, const QString& caption, TCodeModule module) {
  setObjectName(formName);
  setWindowTitle(caption.isEmpty() ? QStringLiteral("Table Maintenance") : caption);
  SetPosition(TPosition::poDesktopCenter);
  DBNavigator2->hide();
  sBtnSearch->hide();
  sBtnPrint->setToolTip(QStringLiteral("Print (Hot-Key: F6)"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(Panel1);

  fdsMaster = new TFormDataSource(this);
  fdsMaster->setObjectName(QStringLiteral("fdsMaster"));
  fdsMaster->OnStateChange = [this](DataSource&) { fdsMasterStateChange(); };

  NavHotKey()->SetDbNavigator(DBNavigator1);
  NavHotKey()->SetPrintButton(sBtnPrint);
  NavHotKey()->SetSecurityButton(sBtnSetRights);
  NavHotKey()->MoveRecord = true;
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };
  // Only the Refresh button has this extra step, which brings the shared datasets up to date as
  // well as the window's own table.
  DBNavigator1->BeforeAction = [](NavBtn b) {
    if (b == NavBtn::nbRefresh) RefreshSharedDataSets();
  };
  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));

  // The window's own data module, freed with it.
  if (module == TCodeModule::CcTbl) dm_ = new TdmCcTbl(main_, this);
  else dm_ = new TdmTbl(main_, this);

  // A null widget means the focus entered or left the application, and another window or a modal
  // dialog taking it is not leaving the grid either, so nothing is posted then. A move between the
  // grid and its own cell editor stays inside the grid and is skipped by the ancestor tests.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (!old || !now || now->window() != this || QApplication::activeModalWidget()) return;
    for (DBGrid* g : findChildren<DBGrid*>())
      // (A grid hidden with its page is left through the page change, which posts on its own.)
      if ((old == g || g->isAncestorOf(old)) && now != g && !g->isAncestorOf(now) && g->isVisible()) grdExit(g);
  });
}

// The stored layout comes before the fitting, because the restored column widths decide how wide
// the window has to be.
void TfrmTbl::FormCreate() {
  LoadGridLayout(this, true);
  AttachFormDataSources(this);
  NavHotKey()->LoadUserRights(Connection());
  fitToGrids();
}

void TfrmTbl::fitToGrids() {
  if (grd_) WidenForGrids(this, grd_);
}

DBGrid* TfrmTbl::MakeGrid(const TCodeTableDef& def, QWidget* parent, const QString& name) {
  auto* g = new DBGrid(parent);
  g->setObjectName(name);
  g->EnterMovesCells = true;
  g->setWordWrap(true);
  g->setAlternatingRowColors(true);
  g->SetDataSource(dm_->Source(QLatin1String(def.dataset)));
  QList<DBGrid::Column> cols;
  for (const TCodeColumn& c : def.columns) {
    const QString field = QLatin1String(c.field);
    cols << DBGrid::Column{field, c.width, QLatin1String(c.title), false};
    switch (c.editor) {
      case TColEditor::Text:
        // The column's own mask wins, then the code mask, then a plain length limit: a maximum of
        // 3 gives "[@][@][@]". A text column with none of these gets no mask.
        if (c.mask) g->SetPictureMask(field, QLatin1String(c.mask));
        else if (IsCodeColumn(def, c)) g->SetPictureMask(field, CodeMask(c.maxLength));
        else if (c.maxLength > 0) g->SetPictureMask(field, QStringLiteral("[@]").repeated(c.maxLength));
        break;
      case TColEditor::Check:
        g->SetCheckBoxField(field, 1, 0);
        break;
      case TColEditor::Time:
        g->SetTimeFormat(field, QStringLiteral("hh:mm ap"));
        break;
      case TColEditor::Items: {
        QList<QPair<QString, QString>> map;
        // The text before the first "=" is the first half of the pair and all the rest is the
        // second: "Normal=N" gives "Normal" and "N". An item without "=" gets an empty second
        // half.
        for (const QString& item : c.items) map << QPair<QString, QString>{item.section(u'=', 0, 0), item.section(u'=', 1)};
        g->SetFixedComboMap(field, map);
        break;
      }
      default:  // the lookups: upper case until the window gives its lookup editor
        g->SetPictureMask(field, c.maxLength > 0 ? QStringLiteral("[!]").repeated(c.maxLength) : QStringLiteral("*!"));
        break;
    }
  }
  g->SetColumns(cols);
  return g;
}

// Keeps the address of the definition, so the definition must outlive the window. It may be called
// again to move the bar to another grid of the same data module.
void TfrmTbl::SetMaster(const TCodeTableDef& def, DBGrid* grid) {
  def_ = &def;
  grd_ = grid;
  DataSource* src = dm_->Source(QLatin1String(def.dataset));
  // The link is taken off while the source is exchanged and put back only if it was on before.
  const bool linked = fdsMaster->Linked();
  if (linked) fdsMaster->SetLinked(false);
  fdsMaster->SetDataSource(src);
  if (linked) fdsMaster->SetLinked(true);
  DBNavigator1->SetDataSource(src);
  sBtnPrint->setVisible(def.listing != nullptr);
  Guarded([&] { dm_->OpenOrRefresh(QLatin1String(def.dataset)); });
  // Called from the one-table constructor, this runs the version of this class, since a
  // descendant's override is not in force until its own construction begins.
  fdsMasterStateChange();
}

Dataset* TfrmTbl::MasterDataSet() const { return fdsMaster ? fdsMaster->DataSet() : nullptr; }

DbConnection* TfrmTbl::Connection() const { return DatasetConnection(MasterDataSet()); }

void TfrmTbl::SetLookupEditor(DBGrid* grid, const QString& field, Dataset* table, const QString& lookupField,
                              const QString& caption, const QList<TLookupColumn>& columns, int maxLength,
                              bool dropDown) {
  // The editor is made later, when this call has returned, so the lambda copies what it needs; the
  // QPointer turns null if the table is deleted before then.
  QPointer<Dataset> lookup(table);
  QString label = field;  // the column's title names the code in "<title> <code> Not Found !"
  for (const DBGrid::Column& c : grid->Columns())
    if (c.field.compare(field, Qt::CaseInsensitive) == 0) label = c.title;
  auto make = [=](QWidget* parent) {
    TLookupComboDlg* c = dropDown ? new TLookupCombo(parent) : new TLookupComboDlg(parent);
    c->setObjectName(QStringLiteral("cbo") + field);
    c->SetLookupTable(lookup);
    c->LookupField = lookupField;
    c->Caption = caption;
    c->Selected = columns;
    c->UnboundDisplayLabel = label;
    // The validator turns the length into optional upper-case places, five of them for 5, and a
    // length of 0 or less leaves the text unlimited.
    c->Edit()->setValidator(new qv::widgets::PictureValidator(
        maxLength > 0 ? QStringLiteral("[!]").repeated(maxLength) : QStringLiteral("*!"), c->Edit()));
    if (maxLength > 0) c->Edit()->setMaxLength(maxLength);
    return c;
  };
  grid->SetCellEditor(field, LookupCellEditor(make, true));
}

void TfrmTbl::fdsMasterStateChange() {
  Dataset* ds = MasterDataSet();
  const DataSetState s = ds ? ds->State() : DataSetState::Inactive;
  if (!grd_) return;
  SetGridEditing(grd_, int(s));
  // Typing, Insert and Ctrl+Delete work while browsing too; the rights decide.
  if (s == DataSetState::Browse) grd_->SetEditing(true);
  // The focus is taken only in a visible window, so a state change during construction does not
  // move it.
  if ((s == DataSetState::Edit || s == DataSetState::Insert) && isVisible()) grd_->setFocus();
}

// Only the master grid posts here; a descendant with other grids has to override the master or
// handle them itself.
void TfrmTbl::grdExit(DBGrid* grid) {
  if (grid == grd_) PostLeavingGrid(grid, MasterDataSet(), posting_);
}

void TfrmTbl::sBtnPrintClick() {
  Guarded([this] {
    if (def_ && def_->listing) ShowTableListing(main_, QLatin1String(def_->listing));
  });
}

void TfrmTbl::changeEvent(QEvent* e) {
  TfrmRecord::changeEvent(e);
  if (e->type() != QEvent::ActivationChange || !isActiveWindow() || !def_) return;
  Dataset* ds = MasterDataSet();
  // A row being edited or inserted is still pending, so coming back to the window must not re-read
  // the table under it.
  if (ds && ds->Active() && ds->IsEditing()) return;
  Guarded([this] { dm_->OpenOrRefresh(QLatin1String(def_->dataset)); });
}

void TfrmTbl::closeEvent(QCloseEvent* e) {
  // Text still in an open cell editor has to reach the row before the base class deals with the
  // close.
  if (grd_) grd_->CommitEditor();
  TfrmRecord::closeEvent(e);
}
