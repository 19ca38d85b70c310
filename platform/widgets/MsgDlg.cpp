#include "MsgDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSpacerItem>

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

int MessageBoxMinimumWidth(const QString& title) {
  // The window manager writes the title in its own (often bold, larger) font beside the window's
  // icon and its buttons: room for both, within the screen.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.2);
  else if (font.pixelSize() > 0) font.setPixelSize(font.pixelSize() * 6 / 5);
  const QFontMetrics fm(font);
  int wanted = fm.horizontalAdvance(title) + 8 * fm.height();
  if (const QScreen* s = QGuiApplication::primaryScreen()) wanted = std::min(wanted, s->availableGeometry().width() - 40);
  return wanted;
}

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
  // The window the box was shown over is active again once it is answered. A display without a
  // window manager gives the activation to no window when the box goes: the keys typed next
  // would still reach the window's focused control, but a Tab would move the focus without a
  // control hearing of it (no text checked when left, no grid entered).
  const QPointer<QWidget> owner = QApplication::activeWindow();
  const auto giveBack = qScopeGuard([&owner] {
    if (!owner || !owner->isVisible() || owner->isActiveWindow()) return;
    if (const QWidget* now = QApplication::activeWindow(); now && now->isVisible()) return;
    owner->activateWindow();
  });
  QMessageBox box(icon, caption, text, buttons, owner);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  if (!details().isEmpty()) box.setDetailedText(details());
  // The box sizes itself to its text; a spacer keeps the title whole.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(MessageBoxMinimumWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  return QMessageBox::StandardButton(box.exec());
}
