/*
 * Joins a batch document's module to its window and controls the step from the header into the
 * detail rows. SetDocument ties the module's data sources and progress to the window, and
 * FormCreate then fills in what depends on the user's rights. The centre is grdDetailEnter, which
 * checks the key, generates rows when asked and locks the key panel. Whether Panel2 is enabled
 * serves as the mark that the current key has not been entered yet.
 */
#include "BatchDocFrm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSqlQuery>
#include <QTimer>

#include "FormFuc.h"
#include "ProgressDlg.h"
#include "SysSettings.h"
#include "kvBatchDoc.h"
#include "kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

namespace {
// Bit 1 has the value 2: Rights of 3 (binary 11) include it, Rights of 5 (binary 101) do not.
constexpr int kEditRight = 1 << 1;
}

QStringList DocumentClassCodes(DbConnection& db, const TSessionInfo& session, TClassTeachers teachers) {
  QStringList out;
  // The switch is read only for a user without privileges; the others get the full list whatever
  // it says.
  const bool limited = !session.Privileged() && TSysSettings::Read(db).SecuChk == 1;
  if (!limited) {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code FROM Class WHERE COALESCE(Closed, 0) = 0 ORDER BY ClassStd,ClassPos"));
    while (q.next()) out << q.value(0).toString();
    return out;
  }
  const QString& user = session.UserCode;
  // The same user code is bound four times, once for each teacher column, in the order of the
  // question marks.
  QSqlQuery q = db.Execute(
      QStringLiteral("SELECT c.Code, IIF(c.FormTch=?,1,0), IIF(c.HealTch=?,1,0), IIF(c.NlamTch=?,1,0), "
                     "IIF(EXISTS(SELECT 1 FROM ClassD d WHERE d.Code=c.Code AND d.SubjTch=?),1,0) "
                     "FROM Class c WHERE COALESCE(c.Closed, 0) = 0 ORDER BY c.ClassStd,c.ClassPos"),
      {user, user, user, user});
  while (q.next()) {
    const QString code = q.value(0).toString();
    if (teachers.testFlag(TClassTeacher::Form) && q.value(1).toInt() == 1) {
      // Prepending turns the class order round among the form classes. With 1A as a subject class
      // and 1B and 2A as form classes, the list grows from 1A to 1B, 1A and ends as 2A, 1B, 1A.
      out.prepend(code);
      continue;
    }
    // A form teacher's class also reaches this test when Form was not asked for, and is then
    // listed only if another requested role fits.
    const bool other = (teachers.testFlag(TClassTeacher::Health) && q.value(2).toInt() == 1) ||
                       (teachers.testFlag(TClassTeacher::Reading) && q.value(3).toInt() == 1) ||
                       (teachers.testFlag(TClassTeacher::Subject) && q.value(4).toInt() == 1);
    if (other && !out.contains(code)) out << code;
  }
  return out;
}

TfrmBatchDoc::TfrmBatchDoc(TdmMain& main, QWidget* owner) : TfrmMasterDetail(owner), main_(main) {
  // The box is the user's choice while browsing: it sits in the top bar, outside the header
  // panels that are disabled then.
  chkReGen = new QCheckBox(QStringLiteral("Re-Generate"), Panel1);
  chkReGen->setObjectName(QStringLiteral("chkReGen"));
  if (auto* row = qobject_cast<QHBoxLayout*>(Panel1->layout())) row->insertWidget(row->count() - 1, chkReGen);
}

TfrmBatchDoc::~TfrmBatchDoc() {
  // The module goes with the window's children, after the progress window.
  if (doc_) doc_->OnProgress = nullptr;
}

QStringList TfrmBatchDoc::ClassCodes() const {
  DbConnection* db = main_.db;
  if (!db || !db->Connected()) return {};
  return DocumentClassCodes(*db, main_.Session, ClassTeachers);
}

void TfrmBatchDoc::SetDocument(TdmBatchDoc* dm) {
  doc_ = dm;
  if (!progress_) progress_ = std::make_unique<TProgressDlg>();
  // The callback uses this window's progress_, so the destructor has to clear it before the
  // members go.
  dm->OnProgress = [this](const TBatchProgress& p) { ShowBatchProgress(*progress_, p); };
  SetDocumentSources(dm->dsM, dm->dsD, dm->dsLookup);
}

void TfrmBatchDoc::FormCreate() {
  TfrmMasterDetail::FormCreate();
  // The user's rights are known only now.
  chkReGen->setEnabled(MayReGenerate());
  // A kind whose key is not a class may leave cboClass null.
  if (cboClass) cboClass->SetItems(ClassCodes());
  SetupDetailGrid();
  tellNoDetail();
}

void TfrmBatchDoc::tellNoDetail() {
  if (doc_ && doc_->LoadedWithoutDetail())
    MessageDlg(TMsgKind::Error, QStringLiteral("No Detail Records !"), QMessageBox::Ok);
}

bool TfrmBatchDoc::MayReGenerate() const { return (Rights & kEditRight) || main_.Session.Privileged(); }

void TfrmBatchDoc::HideReGenerate() {
  alwaysGenerate_ = true;
  chkReGen->hide();
}

void TfrmBatchDoc::SetDetailColumns(const QList<qv::widgets::DBGrid::Column>& columns, int fixedCols) {
  grdDetail->SetColumns(columns);
  DetailFixedCols = fixedCols;
  grdDetail->SetFixedCols(fixedCols);
  // A document whose columns outgrow the window (a sheet with a mark column after one without)
  // widens it, within the screen.
  if (isVisible()) WidenForGrids(this, grdDetail);
}

void TfrmBatchDoc::LoadDocument() {
  if (!doc_) return;
  doc_->RetrieveDocument();
  SetupDetailGrid();
  tellNoDetail();
}

void TfrmBatchDoc::SetEditMode(bool editing, DataSetState state) {
  TfrmMasterDetail::SetEditMode(editing, state);
  // Disabling the box keeps its tick, so a choice made while browsing is still there for
  // grdDetailEnter to read.
  chkReGen->setEnabled(!editing && MayReGenerate());
  // A stored document put into edit goes to its rows (once the edit has begun).
  if (state == DataSetState::Edit)
    QTimer::singleShot(0, grdDetail, [this] {
      QWidget* now = focusWidget();
      if (now == grdDetail || grdDetail->isAncestorOf(now)) return;
      if (doc_ && doc_->tblM->State() == DataSetState::Edit && isVisible()) grdDetail->setFocus();
    });
}

void TfrmBatchDoc::fdsMasterStateChange() {
  TfrmMasterDetail::fdsMasterStateChange();
  // Sets the count kept by SetDetailColumns again, after the base handler has had its turn with
  // the grid.
  grdDetail->SetFixedCols(DetailFixedCols);
}

void TfrmBatchDoc::DBNavigator1Click(qv::widgets::NavBtn b) {
  TfrmMasterDetail::DBNavigator1Click(b);
  if (b == qv::widgets::NavBtn::nbCancel) SetupDetailGrid();
}

QWidget* TfrmBatchDoc::KeyControl() const { return cboClass; }

void TfrmBatchDoc::focusClass() {
  if (QWidget* key = KeyControl(); key && key->isEnabled()) key->setFocus();
}

// Each check that fails returns to the key control before the panel is locked, so the next entry
// into the grid starts again from the first check.
void TfrmBatchDoc::grdDetailEnter() {
  if (!doc_ || !doc_->tblM->IsEditing()) return TfrmMasterDetail::grdDetailEnter();
  TdmBatchDoc& dm = *doc_;
  if (!qv::widgets::Guarded([&] { dm.RequireKey(); }) || EntryRefused()) return focusClass();
  if (!qv::widgets::Guarded([&] { dm.SetKeyExists(dm.KeyFound()); })) {
    // The check failed, so the flag it may have set is cleared before the user corrects the key.
    dm.SetKeyExists(false);
    return focusClass();
  }
  if (Panel2->isEnabled()) {
    // A new document always generates on its first entry; the box is ticked by code because the
    // user cannot reach it while editing.
    if (dm.tblM->State() == DataSetState::Insert) chkReGen->setChecked(true);
    if ((alwaysGenerate_ || chkReGen->isChecked()) && !qv::widgets::Guarded([&] { dm.GenerateDetail(); }))
      return focusClass();
  }
  // Clearing the tick and locking the panel stop a later entry into the grid from generating again
  // over rows already being edited.
  chkReGen->setChecked(false);
  Panel2->setEnabled(false);
  SetupDetailGrid();
  TfrmMasterDetail::grdDetailEnter();
  // Typing goes to the first column that takes it, past the fixed student columns.
  if (grdDetail->Col() < DetailFixedCols && grdDetail->ColumnCount() > DetailFixedCols) grdDetail->SetCol(DetailFixedCols);
}
