#pragma once
// How the module libraries plug their windows into the main window.
//
// The main window's menu (kdMenuDef) names every window of the system, but the shell knows none
// of their classes: a module registers, at start-up, a factory per window under the window's own
// name (which is also its menu item's name and the form name of its rights rows), and a command
// for an item that does more than open a window. A menu item whose window or command nobody has
// registered stays in the menu, disabled.
//
//   // records/RegisterForms.cpp
//   void RegisterRecordsForms() {
//     RegisterFormClass<TfrmStu>(QStringLiteral("frmStu"));   // new TfrmStu(main, owner)
//   }
//   // app/main.cpp, before the main window is created:
//   RegisterShellForms();
//   RegisterRecordsForms();
//
// Registration goes through a function the program's main() calls (not a static object in the
// module), so the linker keeps every registered window.
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/FormFuc.h"

class TdmMain;

// Makes the window of a form name on the main data module of the open school, under the owner.
using TFormMaker = std::function<QWidget*(TdmMain& main, QWidget* owner)>;

// The window of this name is created by the maker (the main window passes its main data module;
// ShowForm / ShowFormModal pass the owner). A later registration under the same name replaces
// the earlier one.
void RegisterFormClass(const QString& formName, TFormMaker maker);
// The usual maker: `new T(main, owner)`.
template <class T>
void RegisterFormClass(const QString& formName) {
  RegisterFormClass(formName, [](TdmMain& main, QWidget* owner) -> QWidget* { return new T(main, owner); });
}
void UnregisterFormClass(const QString& formName);
// The maker registered under the name (any case), or an empty one.
TFormMaker FindFormClass(const QString& formName);
// The registered window of the name bound to the main data module, for ShowForm / ShowFormModal;
// an empty factory when none is registered.
FormFactory FindFormClass(const QString& formName, TdmMain& main);
bool FormClassRegistered(const QString& formName);
QStringList RegisteredFormClasses();

// Whether the user of the session may open the window of this name as the main menu lets him:
// a window its menu item shows only to granted users (Tag 0) needs the user's rights row for it,
// one for supervisors (Tag 8) or the service user (Tag 9) needs that; a window the menu shows to
// everyone, or does not list, needs nothing more. A supervisor and the service user may open all.
bool MayOpenWindow(TdmMain& main, const QString& formName);
// MayOpenWindow for a report a record window prints: a refusal says "You have no rights to print
// record !".
bool CheckReportRight(TdmMain& main, const QString& formName);
// A report window opened from a record window's print button: opened (or brought to the front)
// only when CheckReportRight allows it, else none. With
// no factory given, the registered window of the name; none when nobody registered it.
QWidget* ShowReportWindow(QWidget* owner, TdmMain& main, const QString& formName, FormFactory make = {});

// A command for a menu item (by the item's name): runs instead of opening a window, e.g. the
// audit log or the report-format import and export. The main window's own commands need none.
using MenuCommand = std::function<void(TdmMain& main)>;
void RegisterMenuCommand(const QString& itemName, MenuCommand command);
MenuCommand FindMenuCommand(const QString& itemName);

// The shell's own windows (System Configuration, the about box); main() calls it first.
void RegisterShellForms();
