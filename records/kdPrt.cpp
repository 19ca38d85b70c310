#include "platform/db/Connection.h"
#include "kdPrt.h"

#include <QEvent>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/PhotoBox.h"
#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Tag.h"
#include "records/PrtFields.h"
#include "records/kdPrtDm.h"
#include "records/kdPrtLs.h"
#include "platform/widgets/Translatable.h"
#include "shell/FormRegistry.h"

using namespace qv::widgets;

std::function<std::optional<QString>(const QString&)> TfrmPrt::InputHook;

namespace {
constexpr int kApprovalRight = 1 << 5;  // the second extra right
}  // namespace

TfrmPrt::TfrmPrt(TdmMain& main, QWidget* owner) : TfrmDB(owner), main_(main) {
  setObjectName(QStringLiteral("frmPrt"));
  setWindowTitle(QStringLiteral("Parent Maintenance"));

  btnChangeIC = new QPushButton(QStringLiteral("Change Parent I/C"), Panel1);
  btnChangeIC->setObjectName(QStringLiteral("btnChangeIC"));
  btnChangeIC->setToolTip(QStringLiteral("Change Parent I/C"));
  if (Panel1->layout()) Panel1->layout()->addWidget(btnChangeIC);
  edtTotal = new QLineEdit(Panel1);
  edtTotal->setObjectName(QStringLiteral("edtTotal"));
  edtTotal->setReadOnly(true);
  edtTotal->setMaximumWidth(80);
  if (Panel1->layout()) Panel1->layout()->addWidget(edtTotal);
  connect(btnChangeIC, &QPushButton::clicked, this, &TfrmPrt::btnChangeICClick);

  pcDetail = new QTabWidget(tsDetail);
  pcDetail->setObjectName(QStringLiteral("pcDetail"));
  tsDetail->layout()->addWidget(pcDetail);
  parent_ = std::make_unique<TParentFields>(Panel2, pcDetail, TParentFields::Names{});
  // An insert starts in the IC (only a new parent's IC takes input), an edit in the name.
  SetTag(parent_->edtIcNo, -1);
  SetTag(parent_->edtName, -2);

  parent_->cboNation->installEventFilter(this);

  FormCreate();
  // The rights are read at the end of FormCreate.
  btnChangeIC->setEnabled(dm && !dm->tblParent->IsEditing() && CanChangeIC());
}

TfrmPrt::~TfrmPrt() = default;

void TfrmPrt::CreateDataModule() {
  if (!main_.db || !main_.db->Connected()) return;  // no school open: the window without data
  dm = new TdmPrt(main_, this);
  // A delete first scans where the parent is still named; the scan reports through the data
  // module's OnProgress, shown in the progress window while it runs.
  ShowProgressOnDelete(*dm->tblParent, dm->OnProgress, QStringLiteral("Delete Parent ID"));
  BindFields(this, dm->dsParent);
  // The total follows every post, delete and IC merge (a delete leaves the table browsing).
  connect(dm, &TdmPrt::RowsChanged, this, &TfrmPrt::RecountTotal);
  // The lists and the code lookups ("Code <code> Not Found !") from the shared code tables.
  parent_->Setup(main_);

  auto* dsStu = new DataSource(this);
  dsStu->SetDataSet(dm->sqlStu);
  parent_->grdStudent->SetDataSource(dsStu);
  parent_->grdStudent->SetColumns({{"CODE", 10, "Student ID"}, {"NAME", 35, "Student Name"},
                           {"CNAME", 12, "Name"}, {"SEX", 4, "Sex"},
                           {"CLASS", 5, "Class"}, {"QDATE", 10, "Quit Date"}});
  SetMasterSource(dm->dsParent);
  grdList->SetColumns({{"ICNO", 20, "Parent I/C"}, {"NAME", 40, "Parent Name"},
                        {"CNAME", 12, "Name"}, {"RELATION", 12, "Relation"}});
  dlgLookup->SetLookupTable(dm->sqlLookup);
  dlgLookup->Selected = {{QStringLiteral("CODE"), 20, QStringLiteral("Parent I/C")}, {QStringLiteral("NAME"), 40, QStringLiteral("Name-(B.Mal)")},
                         {QStringLiteral("CNAME"), 12, QStringLiteral("Name-(B.Cina)")}};
  parent_->imgPhoto->SetDataSource(dm->dsParent, QStringLiteral("ICNO"));
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };
}

bool TfrmPrt::CanChangeIC() const {
  return main_.Session.Privileged() || (Rights & kApprovalRight);
}

void TfrmPrt::RecountTotal() {
  if (dm) Guarded([this] { edtTotal->setText(QString::number(dm->ParentCount())); });
}

void TfrmPrt::SetEditMode(bool editing, DataSetState state) {
  RecountTotal();
  TfrmDB::SetEditMode(editing, state);
  if (PageControl1->currentWidget() == tsDetail) {
    for (int i = 0; i < pcDetail->count(); ++i)
      if (pcDetail->widget(i) != parent_->tsStudent) pcDetail->widget(i)->setEnabled(editing);
  }
  btnChangeIC->setEnabled(!editing && CanChangeIC());
}

void TfrmPrt::changeEvent(QEvent* e) {
  TfrmDB::changeEvent(e);
  // FormActivate: what other workstations wrote since.
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && dm &&
      dm->tblParent->State() == DataSetState::Browse)
    Guarded([this] {
      const DbConnection::Unasked unasked(dm->Db());  // read again as activated: nothing asked
      dm->tblParent->Refresh();
    });
}

bool TfrmPrt::eventFilter(QObject* o, QEvent* e) {
  // Leaving the nationality while editing: unless its NATION row's SMM is "2", on to the
  // nationality certificate.
  if (e->type() == QEvent::FocusOut && o == parent_->cboNation && dm && dm->tblParent->IsEditing()) {
    Guarded([this] {
      const QVariant smm = dm->Db().Scalar(QStringLiteral("SELECT SMM FROM Nation WHERE Nation = ?"),
                                           {qv::widgets::CurrentDesignText(parent_->cboNation)});
      if (smm.toString().trimmed() != u"2") parent_->edtNaCert->setFocus();
    });
  }
  return TfrmDB::eventFilter(o, e);
}

void TfrmPrt::btnChangeICClick() {
  if (!dm || dm->tblParent->IsEmpty() || !CanChangeIC()) return;
  const QString oldIc = dm->tblParent->FieldByName(QStringLiteral("ICNO")).AsString();
  std::optional<QString> answer;
  if (InputHook) {
    answer = InputHook(QStringLiteral("Parent I/C No."));
  } else {
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Change Parent I/C"), QStringLiteral("Parent I/C No."),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok) answer = text;
  }
  if (!answer || answer->isEmpty() || *answer == oldIc) return;
  if (MessageDlg(TMsgKind::Confirmation,
                 QStringLiteral("Change Parent I/C No. from ") + oldIc + QStringLiteral(" to ") + *answer + QStringLiteral(" ?"),
                 QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
    return;
  Guarded([&] { dm->ChangeParentIC(*answer); });
}

void TfrmPrt::sBtnPrintClick() {
  ShowReportWindow(this, main_, QStringLiteral("repPrtLs"), [this](QWidget* owner) -> QWidget* { return new TrepPrtLs(main_, owner); });
}
