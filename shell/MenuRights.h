#pragma once
// The main menu built from its table (kdMenuDef), and the rule that turns a user's rights into
// the visible menu.
//
// Every item is a QAction named after its item (objectName), with the dynamic properties "Tag"
// (the rights class) and "Caption" (the English caption, which translation leaves alone). A
// submenu is the menuAction() of its QMenu.
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class QAction;
class QMenuBar;
class QWidget;

// Builds the menu bar; onTrigger runs for every leaf item chosen.
void BuildMainMenu(QMenuBar* bar, const std::function<void(QAction*)>& onTrigger);
// The item of that name (any case), submenus included; or none.
QAction* FindMenuAction(const QWidget* menu, const QString& name);
// Every item, depth first in menu order (a submenu before its items).
QList<QAction*> MenuActions(const QWidget* menu);

struct TMenuRightsInput {
  QSet<QString> Granted;  // upper-case form names of the user's rights rows
  bool Supervisor = false;
  bool ServiceUser = false;
  bool Logout = false;
  // May change whether a leaf is shown (the main window's refinement).
  std::function<void(QAction* item, bool& shown)> SetupMenu;
  // Whether a shown leaf can run now (its window or command is registered). Unset: always.
  std::function<bool(QAction* item)> Available;
};

// The menu rule: a leaf is shown when its Tag is positive; with Tag 0, 8 or 9 when not logged out
// and the item is granted or the user is a supervisor or the service user (Tag 9: the service
// user only); a negative Tag is never shown. A submenu is shown when one of its items is. Every
// item is enabled exactly when shown (and, for a leaf, available).
void ApplyMenuRules(QMenuBar* bar, const TMenuRightsInput& input);

// One grantable window: every leaf of Tag 0 that is no separator. Text is its caption without
// "&" and "."; the list is sorted by text (an entry whose text is already listed is left out).
struct TFormRights {
  QString FormName;  // upper-case item name
  QString Text;
  int Rights = 0;
  QString Caption = {};  // the item's caption without its accelerator and trailing "...": the dictionary's text
};
QList<TFormRights> CollectFormRights(const QWidget* menu);
