// The parent panel of the student window: a father, mother or guardian shown, added or
// corrected without leaving the student. Its fields are the parent fields every parent window
// shows (TParentFields); while the student is browsed it only shows the stored parent.
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabWidget>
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
#include "records/PrtFields.h"
#include "records/kdStu.h"

using namespace qv::widgets;

namespace {
// Keeps a panel laid over a widget of the same window as that widget moves or is resized.
class TOverlay : public QObject {
 public:
  TOverlay(QWidget* panel, QWidget* under) : QObject(panel), panel_(panel), under_(under) { under->installEventFilter(this); }
  void Place() {
    const QPoint at = under_->mapTo(panel_->parentWidget(), QPoint(0, 0));
    panel_->setGeometry(QRect(at, under_->size()).adjusted(-5, 0, 0, 0).intersected(panel_->parentWidget()->rect()));
    panel_->raise();
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == under_ && (e->type() == QEvent::Resize || e->type() == QEvent::Move) && panel_->isVisible()) Place();
    return false;
  }

 private:
  QWidget* panel_;
  QWidget* under_;
};
}  // namespace

void TfrmStu::BuildParentPanel() {
  gbParent = new QGroupBox(QStringLiteral("Parent Detail"), this);
  gbParent->setObjectName(QStringLiteral("gbParent"));
  gbParent->setAutoFillBackground(true);
  auto* v = new QVBoxLayout(gbParent);
  // The fields scroll when the window is small.
  auto* scroll = new QScrollArea(gbParent);
  scroll->setObjectName(QStringLiteral("sbParent"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  auto* cv = new QVBoxLayout(content);
  cv->setContentsMargins(0, 0, 0, 0);
  auto* top = new QWidget(content);
  top->setObjectName(QStringLiteral("pnlParent"));
  pcParent = new QTabWidget(content);
  pcParent->setObjectName(QStringLiteral("pcParent"));
  cv->addWidget(top);
  cv->addWidget(pcParent, 1);
  scroll->setWidget(content);
  v->addWidget(scroll, 1);
  parent_ = std::make_unique<TParentFields>(top, pcParent,
                                            TParentFields::Names{"parent", QStringLiteral("imgPrt"), QStringLiteral("grdStu")});
  pcParent->setMinimumHeight(200);
  imgPrt = parent_->imgPhoto;
  grdStu = parent_->grdStudent;
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  bBtnClose = new QPushButton(QStringLiteral("Close"), gbParent);
  bBtnClose->setObjectName(QStringLiteral("bBtnClose"));
  buttons->addWidget(bBtnClose);
  v->addLayout(buttons);
  auto* overlay = new TOverlay(gbParent, PageControl1);
  placeParentPanel_ = [overlay] { overlay->Place(); };
  connect(bBtnClose, &QPushButton::clicked, this, [this] { Guarded([this] { bBtnCloseClick(); }); });
  connect(grdStu, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { grdStuDblClick(); }); });
}

void TfrmStu::SetupParentPanel() {
  grdStu->SetDataSource(dm_->dsStuList);
  grdStu->SetColumns({{"CODE", 12, "Student ID"}, {"NAME", 40, "Student Name"},
                       {"CNAME", 10, "Name"}, {"SEX", 10, "Sex"}, {"CLASS", 6, "Class"},
                       {"QDATE", 10, "Quit Date"}});
  imgPrt->SetDataSource(dm_->dsParent, QStringLiteral("ICNO"));
  // The parent's lists and lookups from the shared code tables.
  parent_->Setup(main_);
  fdsParent = new TFormDataSource(this);
  fdsParent->setObjectName(QStringLiteral("fdsParent"));
  fdsParent->SetDataSource(dm_->dsParent);
  fdsParent->OnStateChange = [this](DataSource& s) {
    const DataSetState st = s.DataSet()->State();
    SetParentPanelState(st == DataSetState::Edit || st == DataSetState::Insert, st);
  };
  SetParentPanelState(false, DataSetState::Browse);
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
  if (show) placeParentPanel_();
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
  if (show) {
    pcParent->setCurrentIndex(0);
    SetParentPanelState(dm_->tblParent->IsEditing(), dm_->tblParent->State());
  }
}

void TfrmStu::SetParentPanelState(bool editing, DataSetState state) {
  parent_->SetEditing(editing, state == DataSetState::Insert);
  if (editing && gbParent->isVisible())
    (state == DataSetState::Insert ? parent_->edtIcNo : parent_->edtName)->setFocus();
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
