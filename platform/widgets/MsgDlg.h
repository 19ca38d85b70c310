#pragma once
// The message boxes of the program: fixed English texts, modal, with the program's title. Every
// box goes through MessageDlg, the widget layer's own ("Delete Record ?", a refused value) as
// well as the framework's and the modules', so one hook answers them all: tests (and scripted
// runs) install one that answers instead of a person.
#include <QMessageBox>
#include <QString>
#include <functional>

enum class TMsgKind { Error, Warning, Information, Confirmation };

// Answers a message: given its kind, text and buttons, returns the button pressed.
using TMessageHook = std::function<QMessageBox::StandardButton(TMsgKind, const QString&, QMessageBox::StandardButtons)>;
void SetMessageHook(TMessageHook hook);  // empty: show real message boxes again
// The title of the boxes (the framework gives the program's title; by default the
// application's display name).
void SetMessageTitle(std::function<QString()> title);
// The details part of the next box (for example the database's own text and the statement of a
// database error); empty for none. A hook reads it with MessageDetails while it answers.
void SetMessageDetails(const QString& details);
QString MessageDetails();

QMessageBox::StandardButton MessageDlg(TMsgKind kind, const QString& text,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// The least width of a box whose title is this, so that the title bar shows it whole.
int MessageBoxMinimumWidth(const QString& title);

inline void ShowError(const QString& text) { MessageDlg(TMsgKind::Error, text); }
inline void ShowWarning(const QString& text) { MessageDlg(TMsgKind::Warning, text); }
inline void ShowInfo(const QString& text) { MessageDlg(TMsgKind::Information, text); }
// Yes/No question; true for Yes. No is the default button (Enter answers it) unless told.
inline bool AskYesNo(const QString& text, QMessageBox::StandardButton defaultButton = QMessageBox::No) {
  return MessageDlg(TMsgKind::Confirmation, text, QMessageBox::Yes | QMessageBox::No, defaultButton) == QMessageBox::Yes;
}
