/*
 * Keeps two process-wide tables, one of window makers and one of menu commands, and decides
 * whether the session's user may open a window. Names are normalized by the same helper when
 * stored and when looked up, so the tables ignore case and outer spaces. ShowReportWindow joins
 * the two halves: the rights check comes first, then the table lookup, then ShowForm.
 */
#include "FormRegistry.h"

#include <QHash>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/kdMenuDef.h"

namespace {
// The table is built on the first call, so it exists however early a module registers.
QHash<QString, TFormMaker>& forms() {
  static QHash<QString, TFormMaker> f;
  return f;
}
QHash<QString, MenuCommand>& commands() {
  static QHash<QString, MenuCommand> c;
  return c;
}
QString key(const QString& name) { return name.trimmed().toUpper(); }
}  // namespace

void RegisterFormClass(const QString& formName, TFormMaker maker) {
  // An empty maker removes the entry, so a name found in the table has a maker that can be called.
  if (maker)
    forms().insert(key(formName), std::move(maker));
  else
    forms().remove(key(formName));
}

void UnregisterFormClass(const QString& formName) { forms().remove(key(formName)); }

TFormMaker FindFormClass(const QString& formName) { return forms().value(key(formName)); }

FormFactory FindFormClass(const QString& formName, TdmMain& main) {
  TFormMaker maker = FindFormClass(formName);
  if (!maker) return {};
  // The factory holds its own copy of the maker and outlives an unregistration, but it keeps main
  // by reference: main must outlive the factory.
  return [maker = std::move(maker), &main](QWidget* owner) { return maker(main, owner); };
}

bool FormClassRegistered(const QString& formName) { return forms().contains(key(formName)); }

QStringList RegisteredFormClasses() {
  QStringList names = forms().keys();
  names.sort();
  return names;
}

void RegisterMenuCommand(const QString& itemName, MenuCommand command) {
  if (command)
    commands().insert(key(itemName), std::move(command));
  else
    commands().remove(key(itemName));
}

MenuCommand FindMenuCommand(const QString& itemName) { return commands().value(key(itemName)); }

bool MayOpenWindow(TdmMain& main, const QString& formName) {
  if (main.Session.Privileged()) return true;
  const TMenuDef* item = FindMenuDef(formName);
  if (!item || item->Cmd == TMenuCmd::Submenu || item->Cmd == TMenuCmd::Separator) return true;
  switch (item->Tag) {
    case 0:
      break;
    case 8:
    case 9:
      return false;  // the privileged ones were let through above
    default:
      // Other positive tags are open to everyone, negative ones to no ordinary user.
      return item->Tag > 0;
  }
  if (!main.db || !main.db->Connected()) return false;
  try {
    return main.db
        ->Scalar(QStringLiteral("SELECT COUNT(*) FROM UserRights WHERE Code = ? AND FormName = ?"),
                 {main.Session.UserCode, formName.trimmed().toUpper()})
        .toInt() > 0;
  } catch (const EQuorvelError&) {
    return false;  // an unreadable rights table grants nothing
  }
}

bool CheckReportRight(TdmMain& main, const QString& formName) {
  if (MayOpenWindow(main, formName)) return true;
  MessageDlg(TMsgKind::Information, QStringLiteral("You have no rights to print record !"));
  return false;
}

QWidget* ShowReportWindow(QWidget* owner, TdmMain& main, const QString& formName, FormFactory make) {
  if (!CheckReportRight(main, formName)) return nullptr;
  if (!make) make = FindFormClass(formName, main);
  return make ? ShowForm(owner, make, formName) : nullptr;
}
