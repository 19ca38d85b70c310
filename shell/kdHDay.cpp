/*
 * Shows the holidays of one standard at a time in a grid and lets the clerk edit, print and
 * generate them. The data module made in the constructor holds the rows; the navigators' data
 * source, the grid and fdsMaster all hang on its dsHoliday, so a change of record state reaches
 * fdsMasterStateChange, which locks the standard box and the generate button during an edit. The
 * box picks the standard through cboStdChange, and moving the focus out of the grid hands the row
 * on for posting. The functions at the end register the window and two listings by form name.
 */
#include "kdHDay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/FormFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/FormRegistry.h"
#include "shell/kdGenHol.h"
#include "shell/kdHDayDm.h"
#include "shell/kdHDayLs.h"
#include "shell/kdTblLs.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBGrid;

TfrmHDay::TfrmHDay(TdmMain& main, QWidget* owner) : TfrmRecord(owner), main_(main) {
  setObjectName(QStringLiteral("frmHDay"));
  setWindowTitle(QStringLiteral("Holiday Maintenance"));
  DBNavigator2->hide();
  sBtnSearch->hide();
  sBtnPrint->setText(QStringLiteral("Print"));
  sBtnPrint->setToolTip(QStringLiteral("Print (Hot-Key: F6)"));
  sBtnGen = new QToolButton(Panel1);
  sBtnGen->setObjectName(QStringLiteral("sBtnGen"));
  sBtnGen->setText(QStringLiteral("Generate Week End"));
  sBtnGen->setToolTip(QStringLiteral("Generate Week End"));
  cboStd = new QComboBox(Panel1);
  cboStd->setObjectName(QStringLiteral("cboStd"));
  cboStd->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // as wide as its longest item in the language
  for (const THolidayStandard& s : HolidayStandards()) cboStd->addItem(s.Text, s.Code);
  qv::widgets::SetFixedItems(cboStd);
  // Each insert goes in front of the row's last item. With 5 items the button lands at index 4,
  // the box at 5, and the old last item moves to 6.
  if (auto* row = qobject_cast<QHBoxLayout*>(Panel1->layout())) {
    row->insertWidget(row->count() - 1, sBtnGen);
    row->insertWidget(row->count() - 1, cboStd);
  }
  grdHDay = new DBGrid(this);
  grdHDay->setObjectName(QStringLiteral("grdHDay"));
  grdHDay->EnterMovesCells = true;
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(Panel1);
  v->addWidget(grdHDay, 1);
  resize(520, 480);

  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
  // Must come before the bindings below, which all read dm->dsHoliday.
  CreateDataModule();
  fdsMaster = new TFormDataSource(this);
  fdsMaster->SetDataSource(dm->dsHoliday);
  fdsMaster->OnStateChange = [this](DataSource&) { fdsMasterStateChange(); };
  DBNavigator1->SetDataSource(dm->dsHoliday);
  grdHDay->SetDataSource(dm->dsHoliday);
  grdHDay->SetColumns({{QStringLiteral("HDATE"), 12, QStringLiteral("Holiday Date")},
                       {QStringLiteral("DATEDESC"), 40, QStringLiteral("Description")}});
  NavHotKey()->SetDbNavigator(DBNavigator1);
  NavHotKey()->SetPrintButton(sBtnPrint);
  NavHotKey()->SetSecurityButton(sBtnSetRights);
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };
  LoadGridLayout(this, true);
  AttachFormDataSources(this);
  NavHotKey()->LoadUserRights(Connection());
  // Read once and kept, so that a change of record state needs no query; a run asks for the right
  // again in the data module.
  mayGenerate_ = dm->MayGenerate();
  sBtnGen->setEnabled(mayGenerate_);
  connect(sBtnGen, &QToolButton::clicked, this, &TfrmHDay::sBtnGenClick);
  connect(qApp, &QApplication::focusChanged, this, &TfrmHDay::grdExit);
  // Connected only after the box is filled, because the first addItem already changes the current
  // index. The direct call below then applies the first standard.
  connect(cboStd, &QComboBox::currentIndexChanged, this, [this] { qv::widgets::Guarded([this] { cboStdChange(); }); });
  cboStdChange();
}

TfrmHDay::~TfrmHDay() = default;

DbConnection* TfrmHDay::Connection() const { return main_.db; }

void TfrmHDay::CreateDataModule() { dm = new TdmHDay(main_, this); }

void TfrmHDay::showEvent(QShowEvent* e) {
  TfrmRecord::showEvent(e);
  if (shown_) return;
  shown_ = true;
  // Setting index 0 signals nothing when the box already stands there, hence the explicit call
  // after it. shown_ limits this to the first show, so a window shown again keeps its standard.
  cboStd->setCurrentIndex(0);
  qv::widgets::Guarded([this] { cboStdChange(); });
}

void TfrmHDay::cboStdChange() {
  dm->SetStandard(cboStd->currentData().toString());
  if (dm->tblHoliday->Active()) dm->tblHoliday->Refresh();
}

void TfrmHDay::fdsMasterStateChange() {
  const DataSetState s = dm->tblHoliday->State();
  const bool editing = s == DataSetState::Edit || s == DataSetState::Insert;
  SetGridEditing(grdHDay, int(s));
  if (editing) grdHDay->setFocus();
  // While a row is edited the standard must stay put: changing it would refilter and refresh the
  // table under the unposted row.
  sBtnGen->setEnabled(!editing && mayGenerate_);
  cboStd->setEnabled(!editing);
}

void TfrmHDay::grdExit(QWidget* old, QWidget* now) {
  // The focus signal covers the whole application and either side may be null. A child of the
  // grid, such as a cell's editor, counts as the grid itself.
  const auto inGrid = [this](const QWidget* w) { return w && (w == grdHDay || grdHDay->isAncestorOf(w)); };
  // Only a move to another control of this window leaves the grid.
  if (!inGrid(old) || !now || inGrid(now) || now->window() != this) return;
  PostLeavingGrid(grdHDay, dm->tblHoliday, posting_);
}

void TfrmHDay::sBtnGenClick() {
  if (!mayGenerate_) return;
  // The generator works on this window's own data module, so the refresh after a run also updates
  // this grid.
  ShowForm(this, [this](QWidget* owner) -> QWidget* { return new TfrmGenHol(*dm, owner); }, QStringLiteral("frmGenHol"));
}

void TfrmHDay::sBtnPrintClick() {
  ShowReportWindow(this, main_, QStringLiteral("repHDayLs"), [this](QWidget* owner) -> QWidget* { return new TrepHDayLs(main_, owner); });
}

void TfrmHDay::closeEvent(QCloseEvent* e) {
  TfrmRecord::closeEvent(e);
  // A refused close leaves the window in use, so its data sources are detached only once the close
  // is accepted.
  if (e->isAccepted()) DetachFormDataSources(this);
}

void RegisterHolidayForms() {
  RegisterFormClass<TfrmHDay>(QStringLiteral("frmHDay"));
  RegisterFormClass<TrepHDayLs>(QStringLiteral("repHDayLs"));
  RegisterFormClass<TrepTblLs>(QStringLiteral("repTblLs"));
}

void UnregisterHolidayForms() {
  // These names must match those registered above; a form added there needs its name here too.
  for (const char* name : {"frmHDay", "repHDayLs", "repTblLs"}) UnregisterFormClass(QLatin1String(name));
}
