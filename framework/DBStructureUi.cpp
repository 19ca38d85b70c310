// The questions and messages of the structure engine and of the open routine: callbacks the
// caller supplies. The engine itself shows nothing; its defaults answer No and write to the log
// until the program installs its own (kvOpenDb does, with message boxes).
#include "DBStructureUi.h"

#include <QDebug>

namespace {

TDbUi LogOnlyUi() {
  TDbUi ui;
  ui.Confirm = [](const QString& caption, const QString& text) {
    qWarning().noquote() << "structure engine asked, answered No:" << caption << text;
    return false;
  };
  ui.Information = [](const QString& text) { qInfo().noquote() << text; };
  ui.Error = [](const QString& text) { qWarning().noquote() << text; };
  ui.ShowProgress = false;
  return ui;
}

std::function<TDbUi()>& DefaultsFactory() {
  static std::function<TDbUi()> factory = LogOnlyUi;
  return factory;
}

}  // namespace

void SetDefaultDbUi(std::function<TDbUi()> factory) {
  DefaultsFactory() = factory ? std::move(factory) : std::function<TDbUi()>(LogOnlyUi);
  ResetDbUi();
}

TDbUi& DbUi() {
  static TDbUi ui = DefaultsFactory()();
  return ui;
}

void ResetDbUi() { DbUi() = DefaultsFactory()(); }

bool DbConfirm(const QString& caption, const QString& text) {
  return DbUi().Confirm ? DbUi().Confirm(caption, text) : false;
}
void DbInformation(const QString& text) {
  if (DbUi().Information) DbUi().Information(text);
}
void DbError(const QString& text) {
  if (DbUi().Error) DbUi().Error(text);
}
