#include "FormRegistry.h"

#include <QHash>

namespace {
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
