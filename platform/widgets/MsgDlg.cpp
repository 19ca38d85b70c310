#include "MsgDlg.h"

#include <QApplication>

namespace qv::widgets {
namespace {
MessagePresenter& presenter() {
  static MessagePresenter p;
  return p;
}
QString& details() {
  static QString d;
  return d;
}
}  // namespace

void SetMessageDetails(const QString& text) { details() = text; }
QString MessageDetails() { return details(); }

MessagePresenter SetMessagePresenter(MessagePresenter p) {
  MessagePresenter old = std::move(presenter());
  presenter() = std::move(p);
  return old;
}

QMessageBox::StandardButton Message(MsgKind kind, const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
  if (presenter()) return presenter()(kind, text, buttons, defaultButton);
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (kind) {
    case MsgKind::Error: icon = QMessageBox::Critical; break;
    case MsgKind::Warning: icon = QMessageBox::Warning; break;
    case MsgKind::Information: icon = QMessageBox::Information; break;
    case MsgKind::Confirmation: icon = QMessageBox::Question; break;
  }
  QMessageBox box(icon, QApplication::applicationDisplayName(), text, buttons, QApplication::activeWindow());
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  if (!details().isEmpty()) box.setDetailedText(details());
  return QMessageBox::StandardButton(box.exec());
}

}  // namespace qv::widgets

namespace {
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

int MessageDlg(const QString& msg, TMsgDlgType type, int buttons, int defaultButton) {
  using qv::widgets::MsgKind;
  MsgKind kind = MsgKind::Information;
  switch (type) {
    case TMsgDlgType::mtWarning: kind = MsgKind::Warning; break;
    case TMsgDlgType::mtError: kind = MsgKind::Error; break;
    case TMsgDlgType::mtConfirmation: kind = MsgKind::Confirmation; break;
    default: kind = MsgKind::Information; break;
  }
  QMessageBox::StandardButtons std;
  QMessageBox::StandardButton def = QMessageBox::NoButton;
  for (const auto& b : kButtons) {
    if (buttons & b.btn) std |= b.std;
    if (b.btn == defaultButton) def = b.std;
  }
  if (!std) std = QMessageBox::Ok;
  const QMessageBox::StandardButton pressed = qv::widgets::Message(kind, msg, std, def);
  for (const auto& b : kButtons)
    if (pressed == b.std) return b.result;
  return (buttons & mbCancel) ? mrCancel : ((buttons & mbNo) ? mrNo : mrCancel);
}

void ShowMessage(const QString& msg) { MessageDlg(msg, TMsgDlgType::mtInformation, mbOK); }
