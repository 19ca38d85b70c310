/*
 * Builds the main menu from the flat definition list and later shows, hides or enables its items
 * by the user's rights. BuildMainMenu leaves the name, caption and tag on each action;
 * ApplyMenuRules and CollectFormRights work from those marks, so the menu has to be built before
 * either is of use. The rules can be applied again after a login or logout, since each item's
 * state is computed afresh.
 */
#include "MenuRights.h"

#include <QRegularExpression>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <vector>

#include "kdMenuDef.h"
#include "platform/widgets/Tag.h"

using qv::widgets::GetTag;

namespace {
QString captionOf(const QAction* a) {
  const QVariant v = a->property("Caption");
  return v.isValid() ? v.toString() : a->text();
}

bool isSeparatorItem(const QAction* a) { return a->isSeparator() || captionOf(a) == QLatin1String("-"); }

// Applies the rule to a list of items; answers whether one ended visible.
bool applyLevel(const QList<QAction*>& items, const TMenuRightsInput& in) {
  bool any = false;
  for (QAction* a : items) {
    if (QMenu* sub = a->menu()) {
      // The recursion runs before the parent is decided: a submenu is shown only if something
      // inside it is. It is a statement of its own so that an earlier visible item cannot
      // short-circuit it and leave a submenu unprocessed.
      const bool shown = applyLevel(sub->actions(), in);
      a->setVisible(shown);
      a->setEnabled(shown);
      any = any || shown;
      continue;
    }
    const int tag = GetTag(a);
    bool shown = tag > 0;
    // Tag 1 stays visible even after logout. Tag 0 needs a login plus a grant or a privileged
    // user; tag 9 needs the service user, so a supervisor alone does not see it.
    if (tag == 0 || tag == 8 || tag == 9) {
      shown = !in.Logout &&
              (in.Granted.contains(a->objectName().toUpper()) || in.Supervisor || in.ServiceUser);
      if (tag == 9) shown = shown && in.ServiceUser;
    }
    // Called before the state is set, so a visibility or enabled state the callback gives the item
    // is overwritten below.
    if (in.SetupMenu) in.SetupMenu(a, shown);
    a->setVisible(shown);
    a->setEnabled(shown && (isSeparatorItem(a) || !in.Available || in.Available(a)));
    any = any || shown;
  }
  return any;
}

void collect(const QList<QAction*>& items, QList<QAction*>& out) {
  for (QAction* a : items) {
    out << a;
    if (QMenu* sub = a->menu()) collect(sub->actions(), out);
  }
}

QList<QAction*> topActions(const QWidget* menu) { return menu ? menu->actions() : QList<QAction*>{}; }
}  // namespace

void BuildMainMenu(QMenuBar* bar, const std::function<void(QAction*)>& onTrigger) {
  std::vector<QMenu*> stack;  // the open submenu of each level
  for (const TMenuDef& d : MainMenuDefs()) {
    // Closes the submenus deeper than this entry: with two open, an entry of level 1 cuts the
    // stack to one and lands in the outer submenu. An entry must follow its own submenu in the
    // list, as a skipped level would pad the stack with null parents.
    stack.resize(std::size_t(d.Level));
    QWidget* parent = d.Level == 0 ? static_cast<QWidget*>(bar) : stack.back();
    const QString name = QLatin1String(d.Name), caption = QString::fromUtf8(d.Caption);
    QAction* action = nullptr;
    if (d.Cmd == TMenuCmd::Submenu) {
      auto* menu = new QMenu(caption, parent);
      menu->setObjectName(name + QStringLiteral("Menu"));
      action = menu->menuAction();
      parent->addAction(action);
      stack.push_back(menu);
    } else if (d.Cmd == TMenuCmd::Separator) {
      action = new QAction(parent);
      action->setSeparator(true);
      parent->addAction(action);
    } else {
      action = new QAction(caption, parent);
      if (*d.ShortCut) action->setShortcut(QKeySequence(QString::fromLatin1(d.ShortCut)));
      parent->addAction(action);
      // With the bar as context, the connection ends when the bar is destroyed.
      if (onTrigger) QObject::connect(action, &QAction::triggered, bar, [action, onTrigger] { onTrigger(action); });
    }
    action->setObjectName(name);
    // captionOf prefers this property to the action's text, so a later change of the text does not
    // alter the caption used for the rights list.
    action->setProperty("Caption", caption);
    qv::widgets::SetTag(action, d.Tag);
  }
}

QList<QAction*> MenuActions(const QWidget* menu) {
  QList<QAction*> out;
  collect(topActions(menu), out);
  return out;
}

QAction* FindMenuAction(const QWidget* menu, const QString& name) {
  for (QAction* a : MenuActions(menu))
    if (a->objectName().compare(name, Qt::CaseInsensitive) == 0) return a;
  return nullptr;
}

void ApplyMenuRules(QMenuBar* bar, const TMenuRightsInput& input) {
  if (!bar) return;
  applyLevel(bar->actions(), input);
}

QList<TFormRights> CollectFormRights(const QWidget* menu) {
  QList<TFormRights> list;
  for (QAction* a : MenuActions(menu)) {
    if (a->menu() || GetTag(a) != 0 || isSeparatorItem(a)) continue;
    QString text = captionOf(a);
    // Drops the mnemonic marks but keeps one of a doubled pair: "Save && &Print..." gives "Save &
    // Print" once the dots are cut. The text used for comparing and sorting loses every ampersand
    // and dot instead.
    QString caption = QString(text).remove(QRegularExpression(QStringLiteral("&(?!&)")));
    if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
    text.remove(u'&');
    text.remove(u'.');
    const bool dup = std::any_of(list.begin(), list.end(), [&](const TFormRights& r) {
      return r.Text.compare(text, Qt::CaseInsensitive) == 0;
    });
    // Of items with the same text, ignoring case, only the first in menu order is listed, under
    // its own name.
    if (!dup) list.append({a->objectName().toUpper(), text, 0, caption.trimmed()});
  }
  std::stable_sort(list.begin(), list.end(), [](const TFormRights& x, const TFormRights& y) {
    return x.Text.compare(y.Text, Qt::CaseInsensitive) < 0;
  });
  return list;
}
