#pragma once
// Tfrm, the base of every window of the program, and TNavHotKey, the keyboard every window
// shares.
//
// Tfrm: a top-level window (single border, Arial 9 point, centred on the screen unless a
// descendant sets another Position) that translates itself from English into the current
// language every time it is shown, is destroyed when it is closed, answers the window commands
// (SystemCommand; 1025 "Set User Rights" opens the rights editor for the window's name) and
// owns one TNavHotKey named "NavHotKey" (MoveRecord off, no links).
//
// TNavHotKey watches the keys of its window before its controls do (the window's key preview):
//   Enter                 moves to the next control, except in a grid, a memo or a cell editor
//   Shift+Enter           navigator Edit
//   Ctrl+Enter            navigator Post
//   Alt+Enter             posts a row in edit or insert, then (when now browsing) inserts one
//   PgUp/PgDn, Ctrl+      Prior/First, Next/Last while browsing and outside a grid or memo
//   Shift+PgUp/PgDn (+Ctrl) the same inside a grid or memo (plain PgUp/PgDn scrolls there)
//   Ctrl+R / Ctrl+U       navigator Refresh / Cancel
//   F2 / F3 / F4          navigator Insert / Delete / Edit
//   F5 / F6 / F7          the Search, Print and Set User Rights buttons (when set, visible and
//                         enabled); F7 without such a button runs the window's "Set User Rights"
//                         command
//   Shift+F10             the active control's popup menu
//   F12                   the calculator
// A shift state is matched exactly (Ctrl means Ctrl alone). Navigator presses go through
// ClickNavButton: Post and Cancel are ignored while browsing, Insert and Edit while editing;
// the moves only with MoveRecord; the others only when the navigator is enabled, visible and
// shows that button.
//
// Rights: before every navigator action (mouse or key) the user's per-form rights are tested
// (bit 0 insert, 1 edit, 2 delete; "You have no rights to ... record !") unless Security is off
// or the user is the service user; Delete then asks "Delete Record ?" (No / OK). The same mask is
// installed as the rights provider of the navigator's dataset, so a grid key, a data-aware edit
// or code cannot insert, edit or delete either. The print button is tested against bit 3. The
// mask is read once, with GetUserRights, through the navigator dataset's connection or the main
// connection; when none can be found or the read fails, the user has no rights (and the read is
// tried again at the next check). A supervisor has every right.
#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "FormFuc.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/FitScreen.h"

class DbConnection;
class TNavHotKey;

class Tfrm : public QWidget {
  Q_OBJECT
 public:
  explicit Tfrm(QWidget* owner = nullptr);
  ~Tfrm() override;

  TNavHotKey* NavHotKey() const { return navHotKey_; }
  void SetPosition(TPosition p) { setProperty("Position", int(p)); }
  TPosition Position() const { return FormPosition(this); }
  // The connection the window's rights and rights editor use (the main connection unless a
  // descendant names its own).
  virtual DbConnection* Connection() const;

  // The window's own key handler, run before the common keys; set key to 0 to swallow it.
  virtual void FormKeyDown(int& key, Qt::KeyboardModifiers shift);

 public Q_SLOTS:
  // A window command (1025: "Set User Rights").
  virtual void SystemCommand(int id);

 protected:
  // At the first show the window is measured anew and fitted into the screen (FitToScreen).
  void showEvent(QShowEvent* e) override;
  // Sizes the window from its controls as they now are (styled and filled), never larger than the
  // screen's free area (FitWindowToScreen), and places it there: centred for the centred
  // positions, below the main window for the designed one, always wholly inside.
  void FitToScreen();
  void closeEvent(QCloseEvent* e) override;

 private:
  TNavHotKey* navHotKey_;
  bool placed_ = false;
};

class TNavHotKey : public QObject {
  Q_OBJECT
 public:
  explicit TNavHotKey(QWidget* ownerForm);
  ~TNavHotKey() override;

  bool Security = true;
  bool EnterToTab = true;
  bool MoveRecord = true;

  void SetDbNavigator(qv::widgets::DBNavigator* nav);
  qv::widgets::DBNavigator* DbNavigator() const { return nav_; }
  void SetSearchButton(QAbstractButton* b) { search_ = b; }
  QAbstractButton* SearchButton() const { return search_; }
  // The print button's clicks go through the print-right test, then to OnPrint (or PrintClicked).
  void SetPrintButton(QAbstractButton* b);
  QAbstractButton* PrintButton() const { return print_; }
  std::function<void()> OnPrint;
  // Shown only to a supervisor or the service user.
  void SetSecurityButton(QAbstractButton* b);
  QAbstractButton* SecurityButton() const { return security_; }

  // The rights mask as read (-1 until read); EffectiveRights is what the checks use.
  int Rights() const { return rights_; }
  int EffectiveRights();
  void LoadUserRights(DbConnection* connection = nullptr);
  // Forgets the mask so the next check reads it again.
  void ResetRights() { rights_ = -1; }

  // The key dispatch (public for the window and tests): true when the key was used up.
  bool HandleKeyDown(int key, Qt::KeyboardModifiers shift, QWidget* activeControl);
  void ClickNavButton(qv::widgets::NavBtn b);

 Q_SIGNALS:
  void PrintClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void hookedBeforeAction(qv::widgets::NavBtn b);
  void hookedPrintClick();
  void installRightsProvider();
  bool testRight(int bit, const char* message);
  QWidget* form_;
  QPointer<qv::widgets::DBNavigator> nav_;
  QPointer<QAbstractButton> search_, print_, security_;
  std::function<void(qv::widgets::NavBtn)> savedBeforeAction_;
  QMetaObject::Connection navConn_;
  int rights_ = -1;
};

// Whether the control is a grid, a multi-line edit, or a part of a grid (a cell editor).
bool IsGridOrMemo(const QWidget* control);
