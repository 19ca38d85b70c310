#pragma once
// The controls the exchange windows share: the read-only file box with its folder button, the
// upper-case class boxes on the class table, a row of controls, a control enabled or disabled
// together with its label, and the "Set Path" folder picker.
#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QWidget;
class TLookupCombo;
class TdmMain;

namespace portalfrm {

// Names the file box "edtDataBase" (read-only) and its button "btnDataBase" ("...").
void FileRow(QLineEdit* edit, QToolButton* button);
// A class box (at most 2 characters, upper case as typed) on the class table; a code the table
// lacks gives "Code <text> Not Found !" when the box is left.
TLookupCombo* ClassCombo(TdmMain& main, const QString& name, QWidget* parent);
// The controls side by side, the first ones stretching.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets);
// Enables the control and the label whose buddy it is.
void EnableWithLabel(QWidget* control, bool on);
// The "Set Path" dialog from the start folder; the chosen folder, or "" when cancelled.
QString PickFolder(const QString& start, QWidget* parent);

}  // namespace portalfrm
