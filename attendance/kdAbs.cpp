/*
 * Runs the attendance register window in two variants, the full one and the quick one with a typed
 * class, on top of the batch document form. Open reads the configuration, makes the remote and
 * creates the window; the constructor builds the controls, runs the base create step and then sets
 * the search date. Registers are loaded, and attendance generated in bulk, through the data module
 * dm. The search date follows the register's AbsDate after a load or a post. The search date and
 * the bulk button exist only in the full variant, so their pointers are tested before use.
 */
#include "kdAbs.h"
#include "framework/SchoolCode.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

#include "framework/FieldBinding.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvStdFuc.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Tag.h"

using qv::widgets::DateEdit;
using qv::widgets::DateInput;
using qv::widgets::DBComboBox;
using qv::widgets::DBDateEdit;
using qv::widgets::DBEdit;
using qv::widgets::DBGrid;
using qv::widgets::NavBtn;
using qv::widgets::SetTag;

namespace {
// Bit 5 of Rights, the value 32, tested in MayInitialAll.
constexpr int kApprovalRight = 1 << 5;  // the form's second extra right

// Hands the control back with its own type, so creating, binding and naming fit in one expression.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}
}  // namespace

// Takes main as a parameter because it runs before the window's members exist: in Open, and in the
// arguments of a delegating constructor. Without a connection it yields a default configuration,
// and without SysMem an empty number is passed.
TAbsentConfig TfrmAbsent::SchoolConfig(TdmMain& main) {
  if (!main.db || !main.db->Connected()) return {};
  return TAbsentConfig::Read(*main.db, SysMem ? SysMem->CompanyInfo.ROC_No : QString());
}

// Returns null when the school code is missing or the remote cannot be made, so the caller must
// test the result before using the window.
QWidget* TfrmAbsent::Open(TdmMain& main, QWidget* owner) {
  const TAbsentConfig config = SchoolConfig(main);
  if (config.SchoolCodeMissing()) {
    MessageDlg(TMsgKind::Error, NoSchoolCodeMessage);
    return nullptr;
  }
  std::unique_ptr<TAbsentRemote> remote;
  if (!qv::widgets::Guarded([&] { remote = MakeAbsentRemote(config.Abs2Web); })) return nullptr;
  return new TfrmAbsent(main, config, std::move(remote), owner);
}

// Goes without the school code check that Open makes and passes no remote.
TfrmAbsent::TfrmAbsent(TdmMain& main, QWidget* owner) : TfrmAbsent(main, SchoolConfig(main), nullptr, false, owner) {}

TfrmAbsent::TfrmAbsent(TdmMain& main, const TAbsentConfig& config, std::unique_ptr<TAbsentRemote> remote,
                       QWidget* owner)
    : TfrmAbsent(main, config, std::move(remote), false, owner) {}

TfrmAbsent::TfrmAbsent(TdmMain& main, const TAbsentConfig& config, std::unique_ptr<TAbsentRemote> remote, bool quick,
                       QWidget* owner)
    : TfrmBatchDoc(main, owner), main_(main), config_(config), remote_(std::move(remote)), quick_(quick) {
  // The controls have to exist before CreateDataModule binds them to the master record, so build
  // comes ahead of FormCreate.
  build(quick);
  FormCreate();
  if (dtpDate) {
    // Without a loaded register or a valid date in it, the search starts from the session's work
    // date.
    const QDate loaded = dm && !dm->tblM->IsEmpty() ? dm->tblM->FieldByName(QStringLiteral("AbsDate")).AsDate() : QDate();
    dtpDate->setDate(loaded.isValid() ? loaded : main_.Session.WorkDate);
  }
  if (sBtnGen) {
    // The configuration decides whether the button is seen at all, the user's rights whether it
    // can be pressed.
    sBtnGen->setVisible(config_.AbsInit == 1);
    sBtnGen->setEnabled(MayInitialAll());
  }
}

TfrmAbsent::~TfrmAbsent() = default;

void TfrmAbsent::build(bool quick) {
  setObjectName(quick ? QStringLiteral("frmAbsentQ") : QStringLiteral("frmAbsent"));
  setWindowTitle(quick ? QStringLiteral("Quick Attendance") : QStringLiteral("Attendance Processing"));
  ClassTeachers = TClassTeacher::Form | TClassTeacher::Subject;
  HideReGenerate();  // a register lists the whole roll on every first entry

  auto* g = new QGridLayout(Panel2);
  auto label = [&](const QString& caption, QWidget* buddy, int row, int col) {
    auto* l = new QLabel(caption, Panel2);
    l->setBuddy(buddy);
    g->addWidget(l, row, col);
  };
  QWidget* classBox = nullptr;
  if (quick) {
    // The class is typed, in capitals.
    edtClass = Named(Bound(new DBEdit(Panel2), "Class"), "cboClass");
    edtClass->setMaxLength(2);
    // Writing the capitals back moves the cursor to the end, so its position is saved and
    // restored. setText does not raise textEdited, so the handler does not call itself.
    connect(edtClass, &QLineEdit::textEdited, edtClass, [e = edtClass](const QString& t) {
      if (t != t.toUpper()) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
      }
    });
    classBox = edtClass;
  } else {
    cboClass = Named(Bound(new DBComboBox(Panel2), "Class"), "cboClass");
    classBox = cboClass;
  }
  SetTag(classBox, -1);
  classBox->setMaximumWidth(90);
  edtCDesc = Named(Bound(new DBEdit(Panel2), "ClassDesc"), "edtCDesc");
  edtCDesc->setReadOnly(true);
  // The description is shown only, so Tab passes over it from the class to the date.
  edtCDesc->setFocusPolicy(Qt::NoFocus);
  SetTag(edtCDesc, 99);
  dtpAbsDate = Named(Bound(new DBDateEdit(Panel2), "AbsDate"), "dtpAbsDate");
  dtpAbsDate->setMaximumWidth(130);
  SetTag(dtpAbsDate, -1);
  // Lets eventFilter see the focus entering the date, where it reminds the user to choose a class
  // first.
  dtpAbsDate->installEventFilter(this);
  label(QStringLiteral("Class"), classBox, 0, 0);
  g->addWidget(classBox, 0, 1);
  g->addWidget(edtCDesc, 0, 2);
  label(QStringLiteral("Date"), dtpAbsDate, 1, 0);
  g->addWidget(dtpAbsDate, 1, 1);
  g->setColumnStretch(2, 1);
  g->setColumnStretch(3, 2);
  Panel3->hide();

  // Null when Panel1 has no horizontal layout; the extra controls below are then created but not
  // inserted.
  auto* row = qobject_cast<QHBoxLayout*>(Panel1->layout());
  if (quick) {
    DBNavigator1->SetVisibleButtons({NavBtn::nbInsert, NavBtn::nbPost, NavBtn::nbCancel});
    for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator2, sBtnSearch, sBtnPrint, sBtnSetRights}) w->hide();
    // The rights are those of the attendance window's row, checked by the window and the module.
    NavHotKey()->Security = false;
    NavHotKey()->SetSecurityButton(nullptr);
  } else {
    sBtnPrint->hide();
    sBtnGen = Named(new QToolButton(Panel1), "sBtnGen");
    sBtnGen->setText(QStringLiteral("Initial All Attendance"));
    sBtnGen->setToolTip(QStringLiteral("Initial All Attendance"));
    connect(sBtnGen, &QToolButton::clicked, this, [this] { sBtnGenClick(); });
    dtpDate = Named(new DateEdit(Panel1), "dtpDate");
    dtpDate->setMaximumWidth(130);
    auto* searchLabel = new QLabel(QStringLiteral("Search Date"), Panel1);
    searchLabel->setBuddy(dtpDate);
    // Picking a day in the calendar and pressing Enter in the field lead to the same search.
    connect(dtpDate->Input(), &DateInput::Picked, this, [this] { dtpDateCloseUp(); });
    connect(dtpDate, &QLineEdit::returnPressed, this, [this] { dtpDateCloseUp(); });
    if (row) {
      // The last item is the stretch, so inserting at its index keeps it last. With five items it
      // sits at 4: the button goes to 4, the label to 5, the date to 6, and the stretch moves to
      // 7.
      const int at = row->count() - 1;  // before the stretch
      row->insertWidget(at, sBtnGen);
      row->insertWidget(at + 1, searchLabel);
      row->insertWidget(at + 2, dtpDate);
    }
  }

  PageControl1->setTabText(0, QStringLiteral("Detail"));
  grdDetail->EnterMovesCells = true;
  grdDetail->AllowDelete = true;
  grdDetail->AllowInsert = false;
  dlgLookup->Selected = {{QStringLiteral("Class"), 8, QStringLiteral("Class")},
                         {QStringLiteral("AbsDate"), 10, QStringLiteral("Date")}};
}

void TfrmAbsent::CreateDataModule() {
  // The remote is moved into the module, so the window's remote_ is empty from here on and a
  // second call would have none to pass.
  dm = new TdmAbsent(main_, config_, std::move(remote_), quick_, this);
  SetDocument(dm);
  BindFields(this, dm->dsM);
}

// Also called after each successful date search, so it must be able to run repeatedly on the same
// grid.
void TfrmAbsent::SetupDetailGrid() {
  SetDetailColumns({{QStringLiteral("ItemNo"), 6, QStringLiteral("No."), true},
                    {QStringLiteral("StuID"), 12, QStringLiteral("Student ID"), true},
                    {QStringLiteral("StuName"), 35, QStringLiteral("Student Name"), true},
                    {QStringLiteral("StuCName"), 10, QStringLiteral("Name"), true},
                    {QStringLiteral("AbsType"), 12, QStringLiteral("Type"), false}},
                   4);
  // The marks by their labels, each storing its code.
  QList<QPair<QString, QString>> marks;
  // Built from AttendanceMarks(), so a mark added there appears in the drop-down without a change
  // here.
  for (const TAttendanceMark& m : AttendanceMarks()) marks.append({m.Label, m.Code});
  grdDetail->SetFixedComboMap(QStringLiteral("AbsType"), marks);
}

// True means refused: it inverts CanEditClass for the class of the current master record.
bool TfrmAbsent::EntryRefused() {
  return !CanEditClass(dm->tblM->FieldByName(QStringLiteral("Class")).AsString(), QString(), main_.db);
}

bool TfrmAbsent::eventFilter(QObject* watched, QEvent* e) {
  if (watched == dtpAbsDate && e->type() == QEvent::FocusIn && dm && dm->tblM->IsEditing()) {
    // Only Tab, Shift+Tab and the mouse count as the user entering the field. Focus set by the
    // program or by returning to the window gives no reminder.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    const bool byUser =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason;
    // The reminder waits for the event loop through a zero timer, so the dialog does not open in
    // the middle of the focus change. With this as its context, the call is dropped if the window
    // is destroyed first.
    if (byUser && dm->tblM->FieldByName(QStringLiteral("Class")).AsString().trimmed().isEmpty())
      QTimer::singleShot(0, this, [this] {
        MessageDlg(TMsgKind::Information, QStringLiteral("Please select class first !"));
        QWidget* classBox = edtClass ? static_cast<QWidget*>(edtClass) : static_cast<QWidget*>(cboClass);
        if (classBox && classBox->isEnabled()) classBox->setFocus();
      });
  }
  return TfrmBatchDoc::eventFilter(watched, e);
}

// Used both to enable the button and again in its click handler, so the right is checked even if
// the button's state is out of date.
bool TfrmAbsent::MayInitialAll() const {
  return (Rights & kApprovalRight) || main_.Session.Privileged();
}

void TfrmAbsent::LoadDocument() {
  // The base step comes first, because it loads the record whose date is read next.
  TfrmBatchDoc::LoadDocument();
  if (dtpDate && dm && !dm->tblM->IsEmpty()) dtpDate->setDate(dm->tblM->FieldByName(QStringLiteral("AbsDate")).AsDate());
}

void TfrmAbsent::SetEditMode(bool editing, DataSetState state) {
  // The base step runs first so that the settings below have the last word on these buttons.
  TfrmBatchDoc::SetEditMode(editing, state);
  if (quick_) sBtnPrint->hide();
  else sBtnPrint->setEnabled(false);
  // While a register is being edited, neither a bulk run nor a search for another date may start.
  if (sBtnGen) sBtnGen->setEnabled(!editing && MayInitialAll());
  if (dtpDate) dtpDate->setEnabled(!editing);
}

void TfrmAbsent::DBNavigator1Click(NavBtn b) {
  // The date is read after the base has handled the post, so the search field shows the date as it
  // then stands in the record.
  TfrmBatchDoc::DBNavigator1Click(b);
  if (b == NavBtn::nbPost && dtpDate && dm && !dm->tblM->IsEmpty())
    dtpDate->setDate(dm->tblM->FieldByName(QStringLiteral("AbsDate")).AsDate());
}

// Looks for a register of the same class on the picked date and loads it in place of the current
// one.
void TfrmAbsent::dtpDateCloseUp() {
  if (!dm || !dtpDate) return;
  const QDate shown = dm->tblM->IsEmpty() ? QDate() : dm->tblM->FieldByName(QStringLiteral("AbsDate")).AsDate();
  const QString cls = dm->tblM->IsEmpty() ? QString() : dm->tblM->FieldByName(QStringLiteral("Class")).AsString();
  const QDate picked = dtpDate->date();
  // Stops when the date is unchanged, so Enter on the date already shown loads nothing again. An
  // empty lookup list means there is nothing to search.
  if (!picked.isValid() || picked == shown || dm->sqlLookup->IsEmpty()) return;
  bool found = false;
  qv::widgets::Guarded([&] {
    setUpdatesEnabled(false);
    // Painting is switched off during the load; the guard switches it on again even if the load
    // throws.
    auto restore = qScopeGuard([this] { setUpdatesEnabled(true); });
    found = dm->LoadRegister(cls, picked);
    if (found) {
      SetupDetailGrid();
      ListStale = false;
    }
  });
  if (found) return;
  MessageDlg(TMsgKind::Error, QStringLiteral("Record Not Found !"));
  // Puts the search field back to the date shown before the search; setting it here does not go
  // through the pick or Enter signals.
  dtpDate->setDate(shown);
}

// Asks for a last day, has it confirmed and then lets the data module create the missing
// attendance up to it.
void TfrmAbsent::sBtnGenClick() {
  if (!dm || !MayInitialAll()) return;
  const QString caption = QStringLiteral("Initial All Attendance");
  const QString proposed = DateInput::Format(main_.Session.Today());
  // An empty optional means the user cancelled, which ends quietly. An empty text is a given
  // answer and goes on to the date check.
  std::optional<QString> text;
  // When InputBox is set it replaces the Qt dialog, so the date can be supplied without one.
  if (InputBox) {
    text = InputBox(caption, QStringLiteral("Until Date"), proposed);
  } else {
    bool ok = false;
    const QString t = QInputDialog::getText(this, caption, QStringLiteral("Until Date"), QLineEdit::Normal, proposed, &ok);
    if (ok) text = t;
  }
  if (!text) return;
  QDate until;
  if (!DateInput::Parse(*text, until) || !until.isValid()) {
    MessageDlg(TMsgKind::Information, QStringLiteral("Invalid Date Input!"));
    return;
  }
  // Cancel is the preset button, so a stray Enter does not start the run. The question repeats the
  // text as it was typed.
  if (MessageDlg(TMsgKind::Confirmation, QStringLiteral("Initial all attendance until ") + *text + QStringLiteral(" ?"),
                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
    return;
  int created = 0;
  const bool ran = qv::widgets::Guarded([&] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor even if the run throws, before Guarded returns.
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    created = dm->InitialAllAttendance(until);
  });
  // The count is reported only after a completed run; a failed one leaves created at 0 and shows
  // no result message.
  if (ran) MessageDlg(TMsgKind::Information, TdmAbsent::InitialAllMessage(created));
}
