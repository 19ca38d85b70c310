#pragma once
// The comment codes (table COMEN): AddCommentCode lets the comment window add a code on the spot
// through the comment-code window's add-code panel.
#include <QString>

class QWidget;
class TdmMain;

// Shows the add-code panel modally; the code typed when it closed with Save (a new code, or an
// existing one the user typed), or an empty text when it was cancelled.
QString AddCommentCode(TdmMain& main, QWidget* owner = nullptr);
