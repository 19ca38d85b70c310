/*
 * Gives the program's windows a base that fits itself to the screen at first show, and a shared
 * keyboard with rights checks on record actions. TNavHotKey filters the application's events,
 * picks out key presses for the focused control of its own window, and HandleKeyDown turns them
 * into navigator presses, button clicks or focus moves. Navigator actions by key or mouse meet in
 * hookedBeforeAction, which asks for a rights mask read on first need and kept in rights_. That
 * mask is looked up by the window's object name, which has to be set before the first check.
 */
#include "kvFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>

#include "platform/widgets/FrameMove.h"
#include "platform/widgets/MsgDlg.h"
#include "General.h"
#include "SysFuc.h"
#include "SysMems.h"
#include "Translat.h"
#include "platform/data/Dataset.h"
#include "platform/data/SqlDataset.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/DataLink.h"

using qv::widgets::NavBtn;

// ----- Tfrm -------------------------------------------------------------------------------------

Tfrm::Tfrm(QWidget* owner) : QWidget(owner, Qt::Window) {
  InstallWidgetMessages();
  setAttribute(Qt::WA_DeleteOnClose);  // every window is freed when closed
  QFont f(QStringLiteral("Arial"));
  f.setPointSize(9);
  setFont(f);
  SetPosition(TPosition::poScreenCenter);
  navHotKey_ = new TNavHotKey(this);
  navHotKey_->setObjectName(QStringLiteral("NavHotKey"));
  navHotKey_->MoveRecord = false;
}

Tfrm::~Tfrm() = default;

DbConnection* Tfrm::Connection() const { return MainConnection(); }

void Tfrm::FormKeyDown(int& key, Qt::KeyboardModifiers shift) {
  Q_UNUSED(key);
  Q_UNUSED(shift);
}

void Tfrm::SystemCommand(int id) {
  if (id == SC_SETUSERRIGHTS) ShowSetUserRights(Connection(), objectName());
}

void Tfrm::showEvent(QShowEvent* e) {
  // The translator has put the window into the language it shows (Translat.cpp): it is measured
  // in that language.
  if (!placed_ && !e->spontaneous()) {
    // Marked once, so a window hidden and shown again stays where the user left it; spontaneous
    // shows come from the window system, such as a restore from the task bar, and place nothing.
    placed_ = true;
    FitToScreen();
    // The window manager's frame, known a moment after the show, is counted again then.
    RefitWhenFramed(this);
  }
  QWidget::showEvent(e);
}

void Tfrm::FitToScreen() {
  const QRect avail = FitWindowToScreen(this);
  if (!avail.isValid()) return;
  const TPosition pos = Position();
  QPoint topLeft = pos == TPosition::poScreenCenter || pos == TPosition::poDesktopCenter
                       ? avail.center() - QPoint(width() / 2, height() / 2)
                       : FramePosition(this);
  if (pos != TPosition::poMainFormCenter && MainForm() && MainForm() != this) {
    // Designed and centred windows alike open below the main window's menu and tool bars, which
    // stay in reach.
    PlaceInMainWorkArea(this);
    topLeft = FramePosition(this);
  }
  // Wherever it was put, the whole window lies inside the free part of the screen.
  KeepWindowInside(this, topLeft, avail);
}

void Tfrm::closeEvent(QCloseEvent* e) { QWidget::closeEvent(e); }

// ----- TNavHotKey -------------------------------------------------------------------------------

bool IsGridOrMemo(const QWidget* control) {
  // The focus may sit on a cell editor inside a grid, so the parents are searched too. The walk
  // ends at the window, because a dialog's parent can be a control of another window.
  for (const QWidget* w = control; w; w = w->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w))
      return true;
    if (w->isWindow()) break;
  }
  return false;
}

TNavHotKey::TNavHotKey(QWidget* ownerForm) : QObject(ownerForm), form_(ownerForm) {
  // The window sees every key before its controls.
  qApp->installEventFilter(this);
}

TNavHotKey::~TNavHotKey() {
  // qApp is null once the application object is gone, and nav_ is null if the navigator went
  // first. Otherwise the hook must come off, since it holds a pointer to this object.
  if (qApp) qApp->removeEventFilter(this);
  if (nav_) {
    nav_->BeforeAction = savedBeforeAction_;
    nav_->ConfirmDelete = true;
  }
}

// Gives the former navigator its handler back before taking the new one; null only detaches.
// Without that order, setting the same navigator twice would make the hook save itself as the
// earlier handler and call itself without end. A handler assigned to BeforeAction later replaces
// the hook, so it has to be there before this call.
void TNavHotKey::SetDbNavigator(qv::widgets::DBNavigator* nav) {
  if (nav_) {
    nav_->BeforeAction = savedBeforeAction_;
    nav_->ConfirmDelete = true;
    disconnect(navConn_);
  }
  nav_ = nav;
  savedBeforeAction_ = {};
  if (!nav_) return;
  nav_->ConfirmDelete = false;  // the hook asks instead
  savedBeforeAction_ = nav_->BeforeAction;
  nav_->BeforeAction = [this](NavBtn b) { hookedBeforeAction(b); };
  navConn_ = connect(nav_, &qv::widgets::DBNavigator::DataSourceChanged, this, [this] { installRightsProvider(); });
  installRightsProvider();
}

// A provider the dataset already has is kept. The guarded pointer matters because the dataset can
// outlive this object; from then on the answer is 0, no rights.
void TNavHotKey::installRightsProvider() {
  Dataset* ds = nav_ ? nav_->DataSet() : nullptr;
  if (!ds || ds->HasRightsProvider()) return;
  QPointer<TNavHotKey> self(this);
  ds->SetRightsProvider([self]() -> int { return self ? self->EffectiveRights() : 0; });
}

void TNavHotKey::SetPrintButton(QAbstractButton* b) {
  if (print_) disconnect(print_, nullptr, this, nullptr);
  print_ = b;
  if (print_) connect(print_, &QAbstractButton::clicked, this, &TNavHotKey::hookedPrintClick);
}

void TNavHotKey::SetSecurityButton(QAbstractButton* b) {
  security_ = b;
  if (security_) security_->setVisible(SysMem && (SysMem->Supervisor || SysMem->ServiceUser));
}

// Looks for a connection in turn: the argument, the navigator's dataset, the window's own, the
// main one. A supervisor gets every right without one. With no live connection rights_ keeps its
// value, so an unread mask stays unread.
void TNavHotKey::LoadUserRights(DbConnection* connection) {
  if (!connection && nav_)
    if (auto* sql = qobject_cast<SqlDataset*>(nav_->DataSet())) connection = sql->Connection();
  if (!connection) {
    if (auto* f = qobject_cast<Tfrm*>(form_)) connection = f->Connection();
    else connection = MainConnection();
  }
  if (SysMem && SysMem->Supervisor) {
    rights_ = AllRights;
    return;
  }
  if (!connection || !connection->Connected()) return;  // stays unread: no rights for now
  rights_ = GetUserRights(connection, form_->objectName().toUpper());
}

int TNavHotKey::EffectiveRights() {
  if (!Security || (SysMem && SysMem->ServiceUser)) return AllRights;
  if (rights_ == -1) LoadUserRights();
  // An unread mask is -1, which has every bit set and would grant everything if it were passed on,
  // so it is turned into 0.
  return rights_ == -1 ? 0 : rights_;  // fails closed
}

bool TNavHotKey::testRight(int bit, const char* message) {
  // With a mask of 5, bits 0 and 2 are set: insert and delete pass, while edit and print bring up
  // the message.
  if (TestBit(EffectiveRights(), bit)) return true;
  MessageDlg(TMsgKind::Information, QString::fromLatin1(message));
  return false;
}

// Rights come first, then the question, then the handler the navigator had before, so a refused
// action stops short of that handler. The service user skips the rights tests but is still asked
// about a delete; No is the default button.
void TNavHotKey::hookedBeforeAction(NavBtn b) {
  if (Security && !(SysMem && SysMem->ServiceUser)) {
    if (b == NavBtn::nbInsert && !testRight(0, "You have no rights to add record !")) Abort();
    if (b == NavBtn::nbEdit && !testRight(1, "You have no rights to edit record !")) Abort();
    if (b == NavBtn::nbDelete && !testRight(2, "You have no rights to delete record !")) Abort();
  }
  if (b == NavBtn::nbDelete &&
      MessageDlg(TMsgKind::Confirmation, QStringLiteral("Delete Record ?"), QMessageBox::No | QMessageBox::Ok,
                 QMessageBox::No) != QMessageBox::Ok)
    Abort();
  if (savedBeforeAction_) savedBeforeAction_(b);
}

void TNavHotKey::hookedPrintClick() {
  if (Security && !(SysMem && SysMem->ServiceUser) && !testRight(3, "You have no rights to print record !"))
    return;
  qv::widgets::Guarded([&] {
    if (OnPrint) OnPrint();
    Q_EMIT PrintClicked();
  });
}

void TNavHotKey::ClickNavButton(NavBtn b) {
  if (!nav_) return;
  Dataset* ds = nav_->DataSet();
  if (!ds) return;
  const bool editing = ds->IsEditing();
  if (!editing && (b == NavBtn::nbPost || b == NavBtn::nbCancel)) return;
  if (editing && (b == NavBtn::nbInsert || b == NavBtn::nbEdit)) return;
  switch (b) {
    // The moves depend on MoveRecord alone, so they work even with a hidden navigator; the default
    // branch also turns down a navigator on a tab page that is not in front.
    case NavBtn::nbFirst:
    case NavBtn::nbPrior:
    case NavBtn::nbNext:
    case NavBtn::nbLast:
      if (!MoveRecord) return;
      break;
    default:
      if (!nav_->isEnabled() || !nav_->isVisibleTo(form_) || !nav_->IsButtonVisible(b)) return;
  }
  nav_->BtnClick(b);
}

namespace {
bool usable(QAbstractButton* b, QWidget* form) { return b && b->isVisibleTo(form) && b->isEnabled(); }

// The next control in the tab order of the window that can take the focus.
void focusNext(QWidget* form, QWidget* from) {
  QWidget* w = from ? from : form;
  for (int guard = 0; guard < 1000; ++guard) {
    w = w->nextInFocusChain();
    if (!w || w == from) return;
    if (w->window() != form || w == form) continue;
    // A control with a focus proxy is passed over: the line edit inside a spin box hands the focus
    // back to the box, and Enter would get stuck there.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(form) && w->isEnabled() && !w->focusProxy()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}
}  // namespace

bool TNavHotKey::HandleKeyDown(int key, Qt::KeyboardModifiers shift, QWidget* active) {
  if (auto* f = qobject_cast<Tfrm*>(form_)) {
    // The window's handler gets the key by reference: 0 ends the dispatch, and another key put
    // there is dispatched in place of the one pressed.
    f->FormKeyDown(key, shift);
    if (key == 0) return true;
  }
  // Enter on the number pad carries KeypadModifier, which would spoil the exact comparisons below.
  shift &= ~Qt::KeypadModifier;
  const bool gridOrMemo = IsGridOrMemo(active);
  Dataset* ds = nav_ ? nav_->DataSet() : nullptr;
  const bool browsing = ds && ds->Active() && !ds->IsEditing();
  const auto S = Qt::ShiftModifier, C = Qt::ControlModifier, A = Qt::AltModifier;

  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (shift == S) {
        ClickNavButton(NavBtn::nbEdit);
        return true;
      }
      if (shift == C) {
        ClickNavButton(NavBtn::nbPost);
        return true;
      }
      if (shift == A) {
        // The state is read anew after the post: if the row is still being edited, no insert
        // follows.
        if (ds && ds->IsEditing()) ClickNavButton(NavBtn::nbPost);
        if (ds && ds->Active() && !ds->IsEditing()) ClickNavButton(NavBtn::nbInsert);
        return true;
      }
      if (shift != Qt::NoModifier) return true;  // swallowed with any other modifier
      if (EnterToTab && !gridOrMemo) {
        // The control's pending text is written as it is left.
        focusNext(form_, active);
        return true;
      }
      return false;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const bool up = key == Qt::Key_PageUp;
      bool plain = false, toEnd = false;
      // Ctrl+PgDn in a line edit sets plain and toEnd and gives Last; in a grid it returns false
      // and stays with the grid, where Shift+PgDn gives Next instead.
      if (shift == Qt::NoModifier || shift == C) {
        if (gridOrMemo) return false;
        plain = true;
        toEnd = shift == C;
      } else if (shift == S || shift == (S | C)) {
        if (!gridOrMemo) return false;
        plain = true;
        toEnd = shift == (S | C);
      }
      if (!plain || !browsing) return false;
      ClickNavButton(up ? (toEnd ? NavBtn::nbFirst : NavBtn::nbPrior) : (toEnd ? NavBtn::nbLast : NavBtn::nbNext));
      return true;
    }
    case Qt::Key_R:
      if (shift != C) return false;
      ClickNavButton(NavBtn::nbRefresh);
      return true;
    case Qt::Key_U:
      if (shift != C) return false;
      ClickNavButton(NavBtn::nbCancel);
      return true;
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
      if (shift != Qt::NoModifier) return false;
      ClickNavButton(key == Qt::Key_F2 ? NavBtn::nbInsert : key == Qt::Key_F3 ? NavBtn::nbDelete : NavBtn::nbEdit);
      return true;
    case Qt::Key_F5:
      if (usable(search_, form_)) search_->click();
      return true;
    case Qt::Key_F6:
      // click() sends the same signal as the mouse, so the print right is tested in
      // hookedPrintClick here too.
      if (usable(print_, form_)) print_->click();
      return true;
    case Qt::Key_F7:
      if (usable(security_, form_)) security_->click();
      else if (QAction* act = SystemMenuItem(form_, SC_SETUSERRIGHTS)) act->trigger();
      return true;
    case Qt::Key_F10:
      if (shift != S || !active) return false;
      {
        // The control's popup menu at (8, 8) of the control.
        const QPoint local(8, 8);
        QContextMenuEvent ev(QContextMenuEvent::Keyboard, local, active->mapToGlobal(local));
        QCoreApplication::sendEvent(active, &ev);
      }
      return true;
    case Qt::Key_F12:
      if (shift != Qt::NoModifier) return false;
      {
        qv::settings::IniFile ini;
        const QString calc = ini.ReadString(QStringLiteral("Default"), QStringLiteral("Calculator"),
                                            QStringLiteral("gnome-calculator"));
        const TRunResult r = RunProgram(calc, {}, false);
        if (!r.Started)
          MessageDlg(TMsgKind::Error, QStringLiteral("Unable to start the calculator %1 !\n%2").arg(calc, r.Error));
      }
      return true;
    default:
      return false;
  }
}

// The filter sits on the application, so events of other windows pass here as well and the tests
// below drop them. Returning true keeps the key from the control.
bool TNavHotKey::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != form_ || !form_->isEnabled()) return false;
  // Once per key: at the control that has the focus (a key a control ignores travels on to its
  // parents and passes here again).
  QWidget* focus = QApplication::focusWidget();
  if (focus ? w != focus : w != form_) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  // A popup (a combo's list, a date picker) keeps its keys.
  if (QApplication::activePopupWidget()) return false;
  // Nothing a key's action throws may leave the event loop: it is reported here.
  bool used = true;
  // Guarded gives false after an exception; the key then counts as used, so the control does not
  // act on a key whose action failed.
  if (!qv::widgets::Guarded([&] { used = HandleKeyDown(k->key(), k->modifiers(), w); })) return true;
  return used;
}
