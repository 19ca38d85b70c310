/*
 * Shows a parent's record in a panel laid over part of a pupil's window. Open finds the parent by
 * the code in one of the pupil's edits, Show disables the window's listed controls and starts the
 * matching edit or append, and Close ends it, restores the controls and can hand the code back to
 * the pupil. While the pupil is only browsed, Show starts no edit of the parent. links_, flag_ and
 * stored_ carry the context between these steps, so Setup has to come before Open.
 */
#include "StuParentPanel.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/FormDataSource.h"
#include "framework/LookCboDlg.h"
#include "framework/PhotoBox.h"
#include "platform/data/DataSource.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/DataLink.h"
#include "records/PrtFields.h"

using namespace qv::widgets;

namespace {
// Keeps a panel laid over a widget of the same window as that widget moves or is resized.
class TOverlay : public QObject {
 public:
  TOverlay(QWidget* panel, QWidget* under) : QObject(panel), panel_(panel), under_(under) { under->installEventFilter(this); }
  void Place() {
    const QPoint at = under_->mapTo(panel_->parentWidget(), QPoint(0, 0));
    // The panel starts 5 pixels further left and is cut to its parent: over a widget at x 3 with
    // width 300 it would begin at -2, so it gets x 0 and width 303.
    panel_->setGeometry(QRect(at, under_->size()).adjusted(-5, 0, 0, 0).intersected(panel_->parentWidget()->rect()));
    panel_->raise();
  }

 protected:
  // A hidden panel is not followed, as Show places it before showing it. Answering false lets the
  // event go on to the widget.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == under_ && (e->type() == QEvent::Resize || e->type() == QEvent::Move) && panel_->isVisible()) Place();
    return false;
  }

 private:
  QWidget* panel_;
  QWidget* under_;
};
}  // namespace

TStuParentPanel::TStuParentPanel(QWidget* window, QWidget* over) : QObject(window), window_(window) {
  gbParent = new QGroupBox(QStringLiteral("Parent Detail"), window);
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
  fields = std::make_unique<TParentFields>(top, pcParent, TParentFields::Names{"parent", QStringLiteral("imgPrt"), QStringLiteral("grdStu")});
  pcParent->setMinimumHeight(200);
  imgPrt = fields->imgPhoto;
  grdStu = fields->grdStudent;
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  bBtnClose = new QPushButton(QStringLiteral("Close"), gbParent);
  bBtnClose->setObjectName(QStringLiteral("bBtnClose"));
  buttons->addWidget(bBtnClose);
  v->addLayout(buttons);
  auto* overlay = new TOverlay(gbParent, over);
  place_ = [overlay] { overlay->Place(); };
  connect(bBtnClose, &QPushButton::clicked, this, [this] { Guarded([this] { Close(); }); });
  gbParent->hide();
}

TStuParentPanel::~TStuParentPanel() = default;

void TStuParentPanel::Setup(TdmMain& main, const TLinks& links) {
  links_ = links;
  grdStu->SetDataSource(links_.dsStuList);
  grdStu->SetColumns({{"CODE", 12, "Student ID"}, {"NAME", 40, "Student Name"}, {"CNAME", 10, "Name"},
                      {"SEX", 10, "Sex"}, {"CLASS", 6, "Class"}, {"QDATE", 10, "Quit Date"}});
  imgPrt->SetDataSource(links_.dsParent, QStringLiteral("ICNO"));
  // The parent's lists and lookups from the shared code tables.
  fields->Setup(main);
  fdsParent_ = new TFormDataSource(window_);
  fdsParent_->setObjectName(QStringLiteral("fdsParent"));
  fdsParent_->SetDataSource(links_.dsParent);
  fdsParent_->OnStateChange = [this](DataSource& s) {
    const DataSetState st = s.DataSet()->State();
    SetState(st == DataSetState::Edit || st == DataSetState::Insert, st);
  };
  SetState(false, DataSetState::Browse);
}

// Takes the callbacks away so that a later state change of the parent's data no longer reaches
// SetState.
void TStuParentPanel::Detach() {
  if (fdsParent_) {
    fdsParent_->OnStateChange = {};
    fdsParent_->OnDataChange = {};
  }
  imgPrt->SetDataSource(nullptr, {});
}

bool TStuParentPanel::IsShown() const { return gbParent->isVisible(); }

// The argument indexes links_.ics; out of range it finds null and nothing opens. While the pupil
// is browsed, a blank or unknown code opens nothing. While the pupil is edited, a known code leads
// to Edit, a blank or unknown one to Append.
void TStuParentPanel::Open(int which) {
  TLookupComboDlg* edit = links_.ics.value(which);
  if (!edit) return;
  const bool browsing = !links_.student->IsEditing();
  const QString ic = edit->Text().trimmed();
  if (browsing && ic.isEmpty()) return;
  flag_ = which;
  stored_ = true;
  if (!ic.isEmpty()) {
    // Refreshed first so that Locate searches current rows.
    links_.parent->Refresh();
    stored_ = links_.parent->Locate(QStringLiteral("ICNO"), ic);
  } else {
    stored_ = false;
  }
  if (browsing && !stored_) return;
  Show(true);
}

void TStuParentPanel::Show(bool show) {
  // A panel already open skips the saving of states: the controls are disabled by now, and saving
  // that would leave them disabled after closing.
  if (show == gbParent->isVisible()) {
    if (!show) return;
  } else if (show) {
    // The window's controls go back to the state they had (a pupil being edited keeps Search and
    // Print disabled).
    enabledBefore_.clear();
    for (QWidget* w : links_.disabled) {
      enabledBefore_ << w->isEnabled();
      w->setEnabled(false);
    }
  } else {
    for (qsizetype i = 0; i < links_.disabled.size(); ++i) links_.disabled[i]->setEnabled(enabledBefore_.value(i, true));
  }
  if (show) place_();
  gbParent->setVisible(show);
  const bool pupilEditing = links_.student->IsEditing();
  if (show && pupilEditing) {
    if (stored_) links_.parent->Edit();
    else links_.parent->Append();
  }
  if (!show && pupilEditing && links_.focusAfter) links_.focusAfter->setFocus();
  if (show) {
    pcParent->setCurrentIndex(0);
    // Comes after setVisible, because SetState moves the focus only in a visible panel.
    SetState(links_.parent->IsEditing(), links_.parent->State());
  }
}

void TStuParentPanel::SetState(bool editing, DataSetState state) {
  fields->SetEditing(editing, state == DataSetState::Insert);
  // A new parent starts at the code, an existing one at the name.
  if (editing && gbParent->isVisible()) (state == DataSetState::Insert ? fields->edtIcNo : fields->edtName)->setFocus();
}

void TStuParentPanel::Close() {
  Dataset* parent = links_.parent;
  // Brings text still in a control into the record, so that the code read next is the one on
  // screen.
  if (parent->IsEditing()) parent->UpdateRecord();
  const QString ic = parent->FieldValue(QStringLiteral("ICNO")).toString();
  if (links_.student->IsEditing() && parent->IsEditing()) {
    if (MessageDlg(TMsgKind::Confirmation, QStringLiteral("Save Changes ?"), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
      parent->Post();  // a refused check leaves the panel open
    else
      parent->Cancel();
  } else if (parent->IsEditing()) {
    parent->Cancel();
  }
  // Not reached when Post throws; flag_ is then kept too, and Close can be tried again.
  Show(false);
  const bool detail = !links_.detailShowing || links_.detailShowing();
  if (detail && links_.student->IsEditing() && !ic.isEmpty() && flag_ >= 0 && flag_ < links_.ics.size()) {
    TLookupComboDlg* edit = links_.ics[flag_];
    // Only a blank box is filled, so a code already entered stays. The focus is set after
    // Show(false), which may have moved it to focusAfter.
    if (edit->Text().isEmpty()) {
      edit->setFocus();
      edit->AssignText(ic);
      links_.student->FieldByName(QString::fromLatin1(links_.icFields.value(flag_))).SetValue(ic);
    }
  }
  flag_ = -1;
}
