/*
 * Asks or tells the user something through a message box, or gets the answer without one.
 * MessageDlg tries the installed hook first, then the log when no QApplication is running, and
 * builds a real box last.
 */
#include "Dialogs.h"

#include <QApplication>

#include "General.h"
#include "platform/widgets/MsgDlg.h"

namespace {
TMessageHook& hook() {
  static TMessageHook h;
  return h;
}
}  // namespace

void SetMessageHook(TMessageHook h) { hook() = std::move(h); }

QMessageBox::StandardButton MessageDlg(TMsgKind kind, const QString& text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton) {
  // The hook's answer is returned as it is; defaultButton is not passed to it.
  if (hook()) return hook()(kind, text, buttons);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    qWarning("%s", qPrintable(text));
    // Widgets need a QApplication, so here the default button, or Ok when none is named, counts as
    // the answer.
    return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
  }
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (kind) {
    case TMsgKind::Error: icon = QMessageBox::Critical; break;
    case TMsgKind::Warning: icon = QMessageBox::Warning; break;
    case TMsgKind::Information: icon = QMessageBox::Information; break;
    case TMsgKind::Confirmation: icon = QMessageBox::Question; break;
  }
  QMessageBox box(icon, AppTitleWithoutVersion(), text, buttons, QApplication::activeWindow());
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  if (const QString details = qv::widgets::MessageDetails(); !details.isEmpty()) box.setDetailedText(details);
  return QMessageBox::StandardButton(box.exec());
}
