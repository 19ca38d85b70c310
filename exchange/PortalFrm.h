#pragma once
// The controls the exchange windows share: the upper-case class boxes on the class table, a row
// of controls, a control enabled or disabled together with its label, the "Set Path" folder
// picker and the portal send run behind the wait window.
#include <QString>
#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QWidget;
class TLookupCombo;
class TdmMain;

namespace portalfrm {

// A class box (at most 2 characters, upper case as typed) on the class table; a code the table
// lacks gives "Code <text> Not Found !" when the box is left.
TLookupCombo* ClassCombo(TdmMain& main, const QString& name, QWidget* parent);
// The controls side by side, the first ones stretching.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets);
// Enables the control and the label whose buddy it is.
void EnableWithLabel(QWidget* control, bool on);
// The "Set Path" dialog from the start folder; the chosen folder, or "" when cancelled.
QString PickFolder(const QString& start, QWidget* parent);
// Runs `run` behind the wait window and the wait cursor; a failure names the record kind.
void RunWaiting(QWidget* parent, const QString& kind, const std::function<void()>& run);

}  // namespace portalfrm
