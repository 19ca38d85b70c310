// The parent panel of the student window: a father, mother or guardian shown, added or
// corrected without leaving the student.
#include <QFormLayout>
#include <QVBoxLayout>

#include "framework/FieldBinding.h"
#include "framework/FormDataSource.h"
#include "framework/LookCboDlg.h"
#include "framework/PhotoBox.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Tag.h"
#include "records/kdStu.h"

using namespace qv::widgets;

namespace {
DBEdit* Edit(QFormLayout* form, const QString& caption, const char* field, const QString& picture = {}) {
  auto* e = Bound(new DBEdit, field, "parent");
  e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(field));
  if (!picture.isEmpty()) e->SetPicture(picture);
  form->addRow(caption, e);
  return e;
}
}  // namespace

void TfrmStu::BuildParentPanel() {
  gbParent = new QGroupBox(QStringLiteral("Parent Detail"), this);
  gbParent->setObjectName(QStringLiteral("gbParent"));
  gbParent->setAutoFillBackground(true);
  auto* v = new QVBoxLayout(gbParent);
  auto* f = new QFormLayout;
  v->addLayout(f);
  edtParentIC = Edit(f, QStringLiteral("Parent I/C"), "ICNO", QStringLiteral("*[&,#,;#,;&]"));
  SetTag(edtParentIC, 0);
  edtParentIC->setObjectName(QStringLiteral("edtParentIC"));
  edtParentName = Edit(f, QStringLiteral("Name (B.Mal)"), "NAME", QStringLiteral("*!"));
  edtParentName->setObjectName(QStringLiteral("edtParentName"));
  Edit(f, QStringLiteral("Ref No."), "REFNO", {});
  Edit(f, QStringLiteral("Name (Chinese)"), "CNAME", {});
  auto* rel = Bound(new DBComboBox, "RELATION", "parent");
  f->addRow(QStringLiteral("Relation"), rel);
  rel->setObjectName(QStringLiteral("cboRelation"));
  lists_ << rel;
  Edit(f, QStringLiteral("Occupation LDesc"), "OCCUPLD", {});
  f->addRow(QStringLiteral("Income"), Bound(new DBNumberEdit, "INCOME", "parent"));
  Edit(f, QStringLiteral("H/P No."), "HPHONE", {});
  Edit(f, QStringLiteral("Tel No. (Home)"), "HTEL", {});
  for (const char* a : {"ADDR1", "ADDR2", "ADDR3"}) Edit(f, QStringLiteral("Address"), a, QStringLiteral("*!"));
  Edit(f, QStringLiteral("Tel No. (Office)"), "OTEL", {});
  imgPrt = new TPhotoBox(QStringLiteral("imgPrt"), {110, 130}, gbParent);
  imgPrt->DialogTitle = QStringLiteral("Editing Student Image");
  v->addWidget(imgPrt);
  grdStu = new DBGrid(gbParent);
  grdStu->setObjectName(QStringLiteral("grdStu"));
  grdStu->SetEditing(false);
  v->addWidget(grdStu, 1);
  bBtnClose = new QPushButton(QStringLiteral("Close"), gbParent);
  bBtnClose->setObjectName(QStringLiteral("bBtnClose"));
  v->addWidget(bBtnClose);
  connect(bBtnClose, &QPushButton::clicked, this, [this] { Guarded([this] { bBtnCloseClick(); }); });
  connect(grdStu, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { grdStuDblClick(); }); });
}

void TfrmStu::SetupParentPanel() {
  grdStu->SetDataSource(dm_->dsStuList);
  grdStu->SetColumns({{"CODE", 12, "Student ID"}, {"NAME", 40, "Student Name"},
                       {"CNAME", 10, "Name"}, {"SEX", 10, "Sex"}, {"CLASS", 6, "Class"},
                       {"QDATE", 10, "Quit Date"}});
  imgPrt->SetDataSource(dm_->dsParent, QStringLiteral("ICNO"));
  fdsParent = new TFormDataSource(this);
  fdsParent->setObjectName(QStringLiteral("fdsParent"));
  fdsParent->SetDataSource(dm_->dsParent);
  fdsParent->OnStateChange = [this](DataSource& s) {
    const DataSetState st = s.DataSet()->State();
    SetParentPanelState(st == DataSetState::Edit || st == DataSetState::Insert, st);
  };
}

void TfrmStu::OpenParent(TLookupComboDlg* edit, int which) {
  const bool browsing = !dm_->tblStu->IsEditing();
  const QString ic = edit->Text().trimmed();
  if (browsing && ic.isEmpty()) return;
  parentFlag_ = which;
  storedParent_ = true;
  if (!ic.isEmpty()) {
    dm_->tblParent->Refresh();
    storedParent_ = dm_->tblParent->Locate(QStringLiteral("ICNO"), ic);
  } else {
    storedParent_ = false;
  }
  if (browsing && !storedParent_) return;
  ShowParentPanel(true);
}

void TfrmStu::bBtnFatherClick() { OpenParent(cboFather, 0); }
void TfrmStu::bBtnMotherClick() { OpenParent(cboMother, 1); }
void TfrmStu::bBtnGuardianClick() { OpenParent(cboGuardian, 2); }

void TfrmStu::ShowParentPanel(bool show) {
  if (show) {
    gbParent->setGeometry(PageControl1->geometry().adjusted(-5, 0, 0, 0));
    gbParent->raise();
  }
  gbParent->setVisible(show);
  for (QWidget* w : {static_cast<QWidget*>(PageControl1), static_cast<QWidget*>(cboKelas), static_cast<QWidget*>(DBNavigator1),
                     static_cast<QWidget*>(DBNavigator2), static_cast<QWidget*>(sBtnPrint), static_cast<QWidget*>(sBtnSearch),
                     static_cast<QWidget*>(sBtnClose), static_cast<QWidget*>(sBtnSetRights), static_cast<QWidget*>(Panel7)})
    w->setEnabled(!show);
  const bool studentEditing = dm_->tblStu->IsEditing();
  if (show && studentEditing) {
    if (storedParent_) dm_->tblParent->Edit();
    else dm_->tblParent->Append();
  }
  if (!show && studentEditing) {
    if (QWidget* name = findChild<QWidget*>(QStringLiteral("edtNAME"))) name->setFocus();
  }
  if (show) SetParentPanelState(dm_->tblParent->IsEditing(), dm_->tblParent->State());
}

void TfrmStu::SetParentPanelState(bool editing, DataSetState state) {
  for (QWidget* w : gbParent->findChildren<QWidget*>()) {
    if (w == bBtnClose || w == grdStu || grdStu->isAncestorOf(w) || w == imgPrt) continue;
    if (dynamic_cast<DataAware*>(w)) w->setEnabled(editing);
  }
  grdStu->setEnabled(!editing);
  edtParentIC->setEnabled(editing && state == DataSetState::Insert);
  if (editing && gbParent->isVisible()) (state == DataSetState::Insert ? edtParentIC : edtParentName)->setFocus();
}

void TfrmStu::bBtnCloseClick() {
  if (dm_->tblParent->IsEditing()) dm_->tblParent->UpdateRecord();
  const QString ic = dm_->tblParent->FieldValue(QStringLiteral("ICNO")).toString();
  if (dm_->tblStu->IsEditing() && dm_->tblParent->IsEditing()) {
    if (MessageDlg(TMsgKind::Confirmation, QStringLiteral("Save Changes ?"), QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes) {
      dm_->tblParent->Post();  // a refused check leaves the panel open
    } else {
      dm_->tblParent->Cancel();
    }
  } else if (dm_->tblParent->IsEditing()) {
    dm_->tblParent->Cancel();
  }
  ShowParentPanel(false);
  if (PageControl1->currentWidget() == tsDetail && dm_->tblStu->IsEditing() && !ic.isEmpty()) {
    const QList<TLookupComboDlg*> edits{cboFather, cboMother, cboGuardian};
    if (parentFlag_ >= 0 && edits[parentFlag_]->Text().isEmpty()) {
      edits[parentFlag_]->setFocus();
      edits[parentFlag_]->AssignText(ic);
      static const char* const fields[] = {"FICNO", "MICNO", "GICNO"};
      dm_->tblStu->FieldByName(QString::fromLatin1(fields[parentFlag_])).SetValue(ic);
    }
  }
  parentFlag_ = -1;
}

void TfrmStu::grdStuDblClick() {
  if (dm_->sqlStu->IsEmpty()) return;
  const QString cls = dm_->sqlStu->FieldValue(QStringLiteral("CLASS")).toString();
  const QVariant seq = dm_->sqlStu->FieldValue(QStringLiteral("SEQNO"));
  const QString code = dm_->sqlStu->FieldValue(QStringLiteral("CODE")).toString();
  ShowParentPanel(false);
  if (dm_->tblStu->IsEditing()) return;
  BusyCursor busy;
  if (privileged() && cls != cboKelas->currentText()) dm_->SetClassFilter(QString());
  if (!dm_->tblStu->Locate(QStringLiteral("CLASS;SEQNO"), QVariantList{cls, seq}) &&
      !dm_->tblStu->Locate(QStringLiteral("CODE"), code)) {
    ShowError(QStringLiteral("Record Not Found !"));
    return;
  }
  if (cls != cboKelas->currentText()) {
    const int idx = cboKelas->findText(cls);
    {
      const QSignalBlocker block(cboKelas);
      if (idx >= 0) cboKelas->setCurrentIndex(idx);
    }
    cboKelasChange();
    dm_->tblStu->Locate(QStringLiteral("CODE"), code);
  }
}
