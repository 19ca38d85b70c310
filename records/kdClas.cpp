/*
 * Builds the class entry window and connects it to a TdmClass document. The constructor creates
 * the controls with field names alone; CreateDataModule later makes the module, binds those
 * controls to its header source and fills the lookups and grid lists, so the controls must exist
 * before it runs. Loading is left to the module, while this window decides when the subject rows
 * are generated, when an empty code is refused and when fast edit is available. The module reports
 * batch progress back through a callback into the window's own progress dialog.
 */
#include "kdClas.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Tag.h"
#include "records/kdClasDm.h"
#include "records/kdClasFE.h"
#include "shell/FormRegistry.h"
#include "platform/widgets/Translatable.h"

using namespace qv::widgets;

namespace {
// The codes of a dataset's key column, in its order (the grid's cell lists).
QStringList Codes(Dataset* ds, const QString& field) {
  // The list opens with a blank entry so that a cell can be emptied: codes A1 and B2 give "",
  // "A1", "B2". A null or closed dataset gives the blank entry alone. The walk moves the dataset's
  // own cursor, which other users of the dataset share, so the place is kept in a bookmark and
  // restored if it is still valid.
  QStringList out{QString()};
  if (!ds || !ds->Active()) return out;
  const Dataset::Bookmark b = ds->GetBookmark();
  for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldValue(field).toString();
  if (b && ds->BookmarkValid(b)) ds->GotoBookmark(b);
  return out;
}

const QList<TLookupColumn> kTeacherColumns = {
    {QStringLiteral("CODE"), 10, QStringLiteral("Code")},
    {QStringLiteral("NAME"), 35, QStringLiteral("Name")},
    {QStringLiteral("CNAME"), 12, QStringLiteral("Chinese Name")}};
}  // namespace

TfrmClass::TfrmClass(TdmMain& main, QWidget* owner)
    : TfrmMasterDetail(owner), main_(main), progress_(std::make_unique<TProgressDlg>()) {
  setObjectName(QStringLiteral("frmClass"));
  setWindowTitle(QStringLiteral("Class Maintenance"));

  // Returns the control it was given, with its type, so that creating, binding and naming can be
  // nested in one expression.
  auto named = [](auto* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
  };
  // The names beside a code: read-only, never part of the enabling by state.
  auto nameEdit = [](QWidget* parent, const char* field) {
    auto* e = Bound(new DBEdit(parent), field);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    SetTag(e, 99);
    return e;
  };
  // No lookup table is set here because the monitors' table belongs to the module, which does not
  // exist yet; CreateDataModule supplies it together with the key field and columns.
  auto lookup = [&](QWidget* parent, const char* field, const char* name, const QString& caption) {
    auto* c = named(Bound(new TLookupCombo(parent), field), name);
    c->Caption = caption;
    return c;
  };

  // ---- The class code (enabled only while a new class is entered).
  auto* key = new QFormLayout(Panel2);
  edtCode = named(Bound(new DBEdit(Panel2), "CODE"), "edtCode");
  edtCode->SetPicture(QStringLiteral("#!"));
  // The first of the two characters is the standard: for "3A" TdmClass stores "3" as ClassStd and
  // picks the subjects by it.
  edtCode->setMaxLength(2);
  edtCode->setMaximumWidth(80);
  SetTag(edtCode, -1);
  key->addRow(QStringLiteral("Class Code"), edtCode);
  // Leaving the box arrives in eventFilter as a focus-out event, which leads to edtCodeExit.
  edtCode->installEventFilter(this);

  // ---- The particulars.
  auto* g = new QGridLayout(Panel3);
  int r = 0;
  // Lays out one grid line and moves r on. r is captured by reference, so lines placed by hand
  // below must advance the same counter or the next row would land on top of them.
  auto row = [&](const QString& caption, QWidget* a, QWidget* b = nullptr, QWidget* c = nullptr) {
    auto* label = new QLabel(caption, Panel3);
    label->setBuddy(a);
    g->addWidget(label, r, 0);
    g->addWidget(a, r, 1);
    if (b) g->addWidget(b, r, 2);
    if (c) g->addWidget(c, r, 3);
    ++r;
  };
  auto* edtDesc = named(Bound(new DBEdit(Panel3), "CDESC"), "edtDesc");
  SetTag(edtDesc, -2);
  {
    // Placed by hand because the description spans two columns. The label uses r before the r++ in
    // the next call, so both end up on the same line.
    auto* label = new QLabel(QStringLiteral("Desc."), Panel3);
    label->setBuddy(edtDesc);
    g->addWidget(label, r, 0);
    g->addWidget(edtDesc, r++, 1, 1, 2);
  }
  row(QStringLiteral("Class Order"), named(Bound(new DBNumberEdit(Panel3), "CLASSPOS"), "edtClassPos"));
  row(QStringLiteral("Total Student"), named(Bound(new DBNumberEdit(Panel3), "TOTSTU"), "edtTotStu"));
  auto* cboStatus = named(Bound(new DBComboBox(Panel3), "STATUS"), "cboStatus");
  // The first list is what the user sees, the second what is stored, matched by position:
  // "Prominent" stores "P". Both lists must keep the same order and length.
  cboStatus->SetItems({QStringLiteral("Normal"), QStringLiteral("Prominent")}, {QStringLiteral("N"), QStringLiteral("P")});
  qv::widgets::SetFixedItems(cboStatus);
  row(QStringLiteral("Status"), cboStatus);
  cboFormTch = lookup(Panel3, "FORMTCH", "cboFormTch", QStringLiteral("Lookup Teacher"));
  row(QStringLiteral("Form Teacher"), cboFormTch, nameEdit(Panel3, "TchName"), nameEdit(Panel3, "TchCName"));
  cboMonitor = lookup(Panel3, "MONITOR", "cboMonitor", QStringLiteral("Lookup Student"));
  // The label has a buddy, so a single & would mark a shortcut key; the doubled one shows as
  // "(1&2)".
  row(QStringLiteral("Class Monitor (1&&2)"), cboMonitor, nameEdit(Panel3, "StuName"), nameEdit(Panel3, "StuCName"));
  cboMonitor2 = lookup(Panel3, "MONITOR2", "cboMonitor2", QStringLiteral("Lookup Student"));
  // The second monitor shares the caption of the line above, so it is added without row() and r is
  // advanced by hand.
  g->addWidget(cboMonitor2, r, 1);
  g->addWidget(nameEdit(Panel3, "StuName2"), r, 2);
  g->addWidget(nameEdit(Panel3, "StuCName2"), r, 3);
  ++r;
  auto* cboSession = named(Bound(new DBComboBox(Panel3), "SESSION"), "cboSession");
  cboSession->SetItems({QStringLiteral("Morning"), QStringLiteral("Afternoon")}, {QStringLiteral("M"), QStringLiteral("A")});
  qv::widgets::SetFixedItems(cboSession);
  auto* chkClosed = named(Bound(new DBCheckBox(QStringLiteral("Closed"), Panel3), "CLOSED"), "chkClosed");
  chkClosed->ValueChecked = 1;
  chkClosed->ValueUnchecked = 0;
  row(QStringLiteral("Session"), cboSession, chkClosed);
  cboHealTch = lookup(Panel3, "HEALTCH", "cboHealTch", QStringLiteral("Lookup Teacher"));
  row(QStringLiteral("Health Teacher"), cboHealTch);
  cboNlamTch = lookup(Panel3, "NLAMTCH", "cboNlamTch", QStringLiteral("Lookup Teacher"));
  row(QStringLiteral("Nilam Teacher"), cboNlamTch);
  g->setColumnStretch(2, 1);

  // ---- Remarks, beside the subjects.
  tsRemark = named(new QWidget, "tsRemark");
  SetTag(tsRemark, 99);  // readable while browsing; the memo is read-only then
  memRemark = named(Bound(new DBMemo(tsRemark), "REMARK"), "memRemark");
  (new QVBoxLayout(tsRemark))->addWidget(memRemark);
  // addTab appends, so index 0 remains the page the base form made, and that page is the one
  // renamed "Subject" below.
  PageControl1->addTab(tsRemark, QStringLiteral("Remarks"));
  PageControl1->setTabText(0, QStringLiteral("Subject"));

  // ---- Fast Edit, for a supervisor or the service user.
  btnFastEdit = new QToolButton(Panel1);
  btnFastEdit->setObjectName(QStringLiteral("btnFastEdit"));
  btnFastEdit->setText(QStringLiteral("Fast Edit"));
  btnFastEdit->setToolTip(QStringLiteral("Fast Edit"));
  btnFastEdit->setVisible(main_.Session.Privileged());
  // The index count() - 1 puts the button before the bar's last item: with five items it becomes
  // the fifth and the former last one the sixth.
  if (auto* bar = qobject_cast<QBoxLayout*>(Panel1->layout())) bar->insertWidget(bar->count() - 1, btnFastEdit);
  connect(btnFastEdit, &QToolButton::clicked, this, [this] { Guarded([this] { btnFastEditClick(); }); });
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };

  grdDetail->SetFixedCols(2);
  FormCreate();
}

// The progress callback captures this window and uses progress_, which is destroyed once this body
// has ended. It is detached first so that a module living longer cannot call into it.
TfrmClass::~TfrmClass() {
  // The module's datasets go before the controls that show them.
  if (dm) dm->OnProgress = nullptr;
}

// The module has to come first, since the sources, the field binding and the monitor lookups below
// all take something from it.
void TfrmClass::CreateDataModule() {
  dm = new TdmClass(main_, this);
  dm->OnProgress = [this](const TBatchProgress& p) { ShowBatchProgress(*progress_, p); };
  SetDocumentSources(dm->dsM, dm->dsD, dm->dsLookup);
  BindFields(this, dm->dsM);

  for (TLookupComboDlg* c : {cboFormTch, cboHealTch, cboNlamTch}) {
    c->SetLookupTable(main_.sqlTch);
    c->LookupField = QStringLiteral("CODE");
    c->Selected = kTeacherColumns;
  }
  // The monitors are chosen from the module's own student query, which is reopened for one class
  // at a time, so the choice follows the class; the teacher lookups above use the shared list of
  // the main module.
  for (TLookupComboDlg* c : {cboMonitor, cboMonitor2}) {
    c->SetLookupTable(dm->sqlStu);
    c->LookupField = QStringLiteral("CODE");
    c->Selected = {{QStringLiteral("CODE"), 10, QStringLiteral("Code")},
                   {QStringLiteral("NAME"), 35, QStringLiteral("Name")},
                   {QStringLiteral("CNAME"), 12, QStringLiteral("Chinese Name")}};
  }

  // The last value of a column makes it read-only. The two name columns always are, as they follow
  // from the codes beside them; Percent is open to privileged users alone.
  const bool privileged = main_.Session.Privileged();
  grdDetail->SetColumns({{QStringLiteral("SUBJECT"), 8, QStringLiteral("Subject")},
                         {QStringLiteral("SubjDesc"), 25, QStringLiteral("Subject Desc."), true},
                         {QStringLiteral("SUBJTCH"), 10, QStringLiteral("Teacher ID")},
                         {QStringLiteral("TchName"), 33, QStringLiteral("Teacher Name"), true},
                         {QStringLiteral("PERCENT"), 8, QStringLiteral("Percent"), !privileged}});
  // The cell lists are copies taken at this moment, not live views of the two tables.
  grdDetail->SetComboItems(QStringLiteral("SUBJECT"), Codes(main_.tblSubject, QStringLiteral("CODE")));
  grdDetail->SetComboItems(QStringLiteral("SUBJTCH"), Codes(main_.sqlTch, QStringLiteral("CODE")));

  dlgLookup->Selected = {{QStringLiteral("CODE"), 8, QStringLiteral("Code")},
                         {QStringLiteral("CDESC"), 35, QStringLiteral("Short Desc.")}};
}

void TfrmClass::LoadDocument() { dm->RetrieveDocument(); }

// Fast edit writes to the same class rows and reloads the document afterwards, so it is disabled
// while this document is being changed. The null checks cover a call made before the controls
// exist.
void TfrmClass::SetEditMode(bool editing, DataSetState state) {
  TfrmMasterDetail::SetEditMode(editing, state);
  if (btnFastEdit) btnFastEdit->setEnabled(!editing);
  if (memRemark) memRemark->setReadOnly(!editing);
}

// Generates the subjects when the user enters the grid of a class being edited that already has a
// code. If that fails, the grid's normal entry handling is skipped. Afterwards the code box is
// locked, because the generated rows carry the code and would no longer match a changed one.
// Entering again adds no duplicates, since subjects already present are passed over.
void TfrmClass::grdDetailEnter() {
  if (dm && dm->tblM->IsEditing() && !dm->tblM->FieldByName(QStringLiteral("CODE")).AsString().trimmed().isEmpty()) {
    if (!Guarded([this] { dm->GenerateDetail(); })) return;
    edtCode->setEnabled(false);
  }
  TfrmMasterDetail::grdDetailEnter();
}

// Applies to a new class whose code is still blank. The focus is put back before RequireKey,
// because nothing after that call would run if it throws; the caller's Guarded takes the error.
void TfrmClass::edtCodeExit() {
  if (!dm || dm->tblM->State() != DataSetState::Insert) return;
  if (!edtCode->text().trimmed().isEmpty()) return;
  edtCode->setFocus();
  dm->RequireKey();
}

// Watches the code box without consuming anything: the event goes on to the base class whether or
// not the check ran.
bool TfrmClass::eventFilter(QObject* watched, QEvent* e) {
  if (watched == edtCode && e->type() == QEvent::FocusOut) {
    // Only a move by the user (not a box or another window taking the focus) is checked.
    const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
    if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason)
      Guarded([this] { edtCodeExit(); });
  }
  return TfrmMasterDetail::eventFilter(watched, e);
}

void TfrmClass::btnFastEditClick() {
  // The window may be destroyed while the modal one is open. The pointer then becomes null, so it
  // must be tested before dm, a member, is read. A document in edit is not reloaded, as that would
  // drop its changes.
  QPointer<TfrmClass> self(this);
  // The fast-edit window is modal; one still there after it has been closed is ours to free.
  delete ShowFormModal(
      this, [this](QWidget* owner) -> QWidget* { return new TfrmClsFE(*dm, owner); }, QStringLiteral("frmClsFE"));
  // The class on screen is loaded again as the fast edit stored it.
  if (self && dm && !dm->tblM->IsEditing()) ReloadDocument();
}

void TfrmClass::sBtnPrintClick() {
  ShowReportWindow(this, main_, QStringLiteral("repClassLs"));
}
