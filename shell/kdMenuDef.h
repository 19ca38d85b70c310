#pragma once
// The main menu as data: every item of the main window's menu in tree order, with its name,
// caption, Tag (the rights class) and short cut, and what choosing it does. The main window
// builds its menu bar from this table; the rights rule and the users dialog walk the built menu.
//
// Tag: 0 needs a rights row, 8 supervisor and service user only, 9 service user only, other
// positive values always shown (1 .. 3 also name the language of the language items).
#include <QString>
#include <span>

enum class TMenuCmd {
  Submenu,    // has items of its own
  Separator,  // a line
  Form,       // opens the window of the item's name non-modally (ShowForm)
  Modal,      // opens it modally (ShowFormModal)
  Command,    // a command of the main window or one a module registered for the item's name
};

struct TMenuDef {
  int Level;            // 0 = menu bar
  const char* Name;     // frmStu, mniNew, mnuFile, N4 ...
  const char* Caption;  // "&Student Maintenance"; "-" for a separator
  int Tag;
  TMenuCmd Cmd;
  const char* ShortCut = "";  // key sequence text, "" for none
  // Windows that need every other window closed first (without asking).
  bool CloseAllFirst = false;
};

// The whole tree, in menu order (269 items).
std::span<const TMenuDef> MainMenuDefs();
const TMenuDef* FindMenuDef(const QString& name);

// The name of the window an item opens: the item's name, except for the few items whose window
// bears another name ("repTPSubj" opens "repTPSubject"; "frmAbsent" opens the quick attendance
// window "frmAbsentQ" when the program was started with "-A").
QString MenuFormName(const QString& itemName, bool quickAttendance);

// The tool bar: button name, caption, hint, and the menu item whose command it runs (or the
// window it opens).
struct TToolDef {
  const char* Name;
  const char* Caption;
  const char* Hint;
  const char* Item;  // the menu item it follows, or the window name for tBtnHonor
};
std::span<const TToolDef> ToolButtonDefs();
