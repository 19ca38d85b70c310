#pragma once
// The message boxes the widget layer shows itself (the navigator's "Delete Record ?", a field's
// refused value). The framework routes them through its own message boxes (framework/Dialogs.h),
// so one hook answers every box of the program in tests; without it a plain box is shown.
#include <QMessageBox>
#include <QString>
#include <functional>

namespace qv::widgets {

enum class MsgKind { Error, Warning, Information, Confirmation };

using MessagePresenter = std::function<QMessageBox::StandardButton(
    MsgKind, const QString&, QMessageBox::StandardButtons, QMessageBox::StandardButton)>;
// Installs the presenter (empty: the plain box again); answers the previous one.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

// The details part of the next box (for example the statement of a database error); empty for
// none. A presenter reads it with MessageDetails while it shows the box.
void SetMessageDetails(const QString& details);
QString MessageDetails();

QMessageBox::StandardButton Message(MsgKind kind, const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

}  // namespace qv::widgets

// The same boxes in the older form: a kind, buttons combined with |, the modal result back.
// They go through the presenter above (so through the framework's hook).
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64 };
inline constexpr int mbYesNo = mbYes | mbNo;
inline constexpr int mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr int mbOKCancel = mbOK | mbCancel;
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };
int MessageDlg(const QString& msg, TMsgDlgType type, int buttons, int defaultButton = 0);
void ShowMessage(const QString& msg);
