#pragma once
// The message boxes of the program: fixed English texts in modal boxes of four kinds, with the
// buttons the caller names; the answer is the modal result of the button pressed.
//
// A hook replaces the box where no screen may be shown (tests): it receives the text, the kind
// and the buttons, and answers as the user would have.
#include <QString>
#include <functional>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons, combined with |.
enum TMsgDlgBtn : int {
  mbYes = 1,
  mbNo = 2,
  mbOK = 4,
  mbCancel = 8,
  mbAbort = 16,
  mbRetry = 32,
  mbIgnore = 64,
};
inline constexpr int mbYesNo = mbYes | mbNo;
inline constexpr int mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr int mbOKCancel = mbOK | mbCancel;

// Modal results.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

// Shows the box and answers the modal result of the button pressed (mrCancel, or mrNo when
// there is no Cancel, when the box is closed by its title bar). defaultButton is one TMsgDlgBtn
// (0: the first of Yes, OK).
int MessageDlg(const QString& msg, TMsgDlgType type, int buttons, int defaultButton = 0);
// An information box with OK.
void ShowMessage(const QString& msg);

using MessageHook = std::function<int(const QString& msg, TMsgDlgType type, int buttons)>;
// Installs a hook (empty: the real box again); answers the previous one.
MessageHook SetMessageHook(MessageHook hook);

// Installs a hook for the life of the guard and restores the previous one after.
class MessageHookGuard {
 public:
  explicit MessageHookGuard(MessageHook hook) : previous_(SetMessageHook(std::move(hook))) {}
  ~MessageHookGuard() { SetMessageHook(std::move(previous_)); }
  MessageHookGuard(const MessageHookGuard&) = delete;
  MessageHookGuard& operator=(const MessageHookGuard&) = delete;

 private:
  MessageHook previous_;
};
