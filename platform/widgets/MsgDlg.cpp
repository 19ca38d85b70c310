#include "MsgDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
MessageHook& hook() {
  static MessageHook h;
  return h;
}

struct BtnMap {
  int btn;
  QMessageBox::StandardButton std;
  int result;
};
constexpr BtnMap kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
};
}  // namespace

MessageHook SetMessageHook(MessageHook h) {
  MessageHook old = std::move(hook());
  hook() = std::move(h);
  return old;
}

int MessageDlg(const QString& msg, TMsgDlgType type, int buttons, int defaultButton) {
  if (hook()) return hook()(msg, type, buttons);
  QMessageBox box(QApplication::activeWindow());
  switch (type) {
    case TMsgDlgType::mtWarning:
      box.setIcon(QMessageBox::Warning);
      box.setWindowTitle(QStringLiteral("Warning"));
      break;
    case TMsgDlgType::mtError:
      box.setIcon(QMessageBox::Critical);
      box.setWindowTitle(QStringLiteral("Error"));
      break;
    case TMsgDlgType::mtInformation:
      box.setIcon(QMessageBox::Information);
      box.setWindowTitle(QStringLiteral("Information"));
      break;
    case TMsgDlgType::mtConfirmation:
      box.setIcon(QMessageBox::Question);
      box.setWindowTitle(QStringLiteral("Confirm"));
      break;
    case TMsgDlgType::mtCustom:
      box.setWindowTitle(QApplication::applicationDisplayName());
      break;
  }
  box.setText(msg);
  QMessageBox::StandardButtons std;
  for (const auto& b : kButtons)
    if (buttons & b.btn) std |= b.std;
  if (!std) std = QMessageBox::Ok;
  box.setStandardButtons(std);
  if (defaultButton == 0) defaultButton = (buttons & mbYes) ? mbYes : mbOK;
  for (const auto& b : kButtons)
    if (b.btn == defaultButton && (std & b.std)) box.setDefaultButton(b.std);
  const int pressed = box.exec();
  for (const auto& b : kButtons)
    if (pressed == b.std) return b.result;
  return (buttons & mbCancel) ? mrCancel : ((buttons & mbNo) ? mrNo : mrCancel);
}

void ShowMessage(const QString& msg) { MessageDlg(msg, TMsgDlgType::mtInformation, mbOK); }
