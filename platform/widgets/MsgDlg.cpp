#include "MsgDlg.h"

#include <QApplication>

namespace {
TMessageHook& hook() {
  static TMessageHook h;
  return h;
}
std::function<QString()>& title() {
  static std::function<QString()> t;
  return t;
}
QString& details() {
  static QString d;
  return d;
}
}  // namespace

void SetMessageHook(TMessageHook h) { hook() = std::move(h); }
void SetMessageTitle(std::function<QString()> t) { title() = std::move(t); }
void SetMessageDetails(const QString& text) { details() = text; }
QString MessageDetails() { return details(); }

QMessageBox::StandardButton MessageDlg(TMsgKind kind, const QString& text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton) {
  if (hook()) return hook()(kind, text, buttons);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    qWarning("%s", qPrintable(text));
    return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
  }
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (kind) {
    case TMsgKind::Error: icon = QMessageBox::Critical; break;
    case TMsgKind::Warning: icon = QMessageBox::Warning; break;
    case TMsgKind::Information: icon = QMessageBox::Information; break;
    case TMsgKind::Confirmation: icon = QMessageBox::Question; break;
  }
  const QString caption = title() ? title()() : QApplication::applicationDisplayName();
  QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  if (!details().isEmpty()) box.setDetailedText(details());
  return QMessageBox::StandardButton(box.exec());
}
