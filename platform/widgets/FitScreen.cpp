#include "FitScreen.h"
#include "FrameMove.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QWidget>
#include <QWindow>
#include <QtMath>
#include <algorithm>

namespace {

// Whether a control is a button, or a panel that holds buttons (and perhaps labels) only.
int buttonsIn(QWidget* w) {
  if (qobject_cast<QAbstractButton*>(w)) return 1;
  if (qobject_cast<QLabel*>(w)) return 0;
  if (qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
      qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTabWidget*>(w) || qobject_cast<QGroupBox*>(w))
    return -1;
  int n = 0;
  for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (c->isHidden() || c->isWindow()) continue;
    const int k = buttonsIn(c);
    if (k < 0) return -1;
    n += k;
  }
  return n;
}
int buttonsIn(QLayoutItem* item) {
  if (QWidget* w = item->widget()) return w->isHidden() ? 0 : buttonsIn(w);
  int n = 0;
  if (QLayout* l = item->layout())
    for (int i = 0; i < l->count(); ++i) {
      const int k = buttonsIn(l->itemAt(i));
      if (k < 0) return -1;
      n += k;
    }
  return n;
}

// The window's controls go into a scrolled box of the window's size; a row of buttons above or
// below them (the navigator, Save and Close) stays outside, always in sight.
void scrollContent(QWidget* window, QSize room) {
  QLayout* controls = window->layout();
  const QSize own = window->minimumSize(), asked = controls->totalMinimumSize();
  QLayoutItem* topBar = nullptr;
  QLayoutItem* bottomBar = nullptr;
  if (auto* box = qobject_cast<QBoxLayout*>(controls); box && box->direction() == QBoxLayout::TopToBottom) {
    const auto bar = [&](int i) {
      QLayoutItem* item = box->itemAt(i);
      return item && !item->spacerItem() && buttonsIn(item) > 0 && item->minimumSize().width() <= room.width() &&
             item->sizeHint().height() <= room.height() / 4;
    };
    int first = 0, last = box->count() - 1;
    while (first <= last && box->itemAt(first)->spacerItem()) ++first;
    while (last >= first && box->itemAt(last)->spacerItem()) --last;
    if (first < last) {
      if (bar(last)) bottomBar = box->takeAt(last);
      if (bar(first)) topBar = box->takeAt(first);
    }
  }
  const QMargins margins = controls->contentsMargins();
  const int spacing = controls->spacing();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("ScrolledControls"));
  // A minimum the window set itself (more than its controls ask for) is the controls' now.
  content->setMinimumSize(own.width() > asked.width() ? own.width() - margins.left() - margins.right() : 0,
                          own.height() > asked.height() ? own.height() - margins.top() - margins.bottom() : 0);
  window->setMinimumSize(0, 0);
  content->setLayout(controls);  // takes the layout, and the controls it places, from the window
  controls->setContentsMargins(0, topBar ? 0 : margins.top(), 0, bottomBar ? 0 : margins.bottom());
  auto* area = new QScrollArea;
  area->setObjectName(QStringLiteral("ScrollBox"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setWidget(content);
  auto* lay = new QVBoxLayout(window);
  lay->setContentsMargins(margins.left(), topBar ? margins.top() : 0, margins.right(), bottomBar ? margins.bottom() : 0);
  lay->setSpacing(spacing);
  const auto add = [lay](QLayoutItem* item) {
    if (!item) return;
    if (QLayout* l = item->layout()) {
      lay->addLayout(l);
    } else {
      lay->addWidget(item->widget());
      delete item;
    }
  };
  add(topBar);
  lay->addWidget(area, 1);
  add(bottomBar);
  lay->activate();
}

// The largest frame a window of the program was given so far (the main window is framed before
// any other opens).
QMargins& knownFrame() {
  static QMargins m;
  return m;
}

bool hasNoFrame(const QWidget* w) {
  return w->windowFlags().testFlag(Qt::FramelessWindowHint) || w->windowFlags().testFlag(Qt::BypassWindowManagerHint) ||
         w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip || w->windowType() == Qt::SplashScreen;
}

QSize frameSize(const QWidget* w) {
  const QMargins m = WindowFrame(w);
  return {m.left() + m.right(), m.top() + m.bottom()};
}

}  // namespace

QMargins WindowFrame(const QWidget* window) {
  const QRect outer = window->frameGeometry(), inner = window->geometry();
  QMargins told(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom());
  // The widget learns its frame only when the window manager moves it: the window system is asked.
  if (told.isNull() && window->testAttribute(Qt::WA_WState_Created) && window->windowHandle())
    told = window->windowHandle()->frameMargins();
  // (A frame of more than 100 pixels a side, or less than none, is one told in the middle of a
  // move: not remembered.)
  const bool plausible = told.left() >= 0 && told.top() >= 0 && told.right() >= 0 && told.bottom() >= 0 &&
                         told.left() < 100 && told.top() < 100 && told.right() < 100 && told.bottom() < 100;
  if (!told.isNull() || hasNoFrame(window)) {
    if (!told.isNull() && plausible) {
      QMargins& k = knownFrame();
      k = QMargins(std::max(k.left(), told.left()), std::max(k.top(), told.top()), std::max(k.right(), told.right()),
                   std::max(k.bottom(), told.bottom()));
    }
    return told;
  }
  // Where no window manager can frame windows (the offscreen display), nothing is counted before
  // the show.
  if (QGuiApplication::platformName() != QLatin1String("xcb") && QGuiApplication::platformName() != QLatin1String("wayland"))
    return {};
  if (!knownFrame().isNull()) return knownFrame();
  // Nothing framed yet: a desktop's title bar and borders (in the screen's own pixels, which a
  // scaled program counts fewer of).
  const qreal ratio = std::max<qreal>(1.0, window->devicePixelRatioF());
  const int border = qCeil(4 / ratio), title = qCeil(30 / ratio);
  return {border, title, border, border};
}

namespace {
// A window made (its native window exists) but not framed yet: a move places its inside, the
// frame the window manager adds goes around it.
QPoint insideOffset(const QWidget* w) {
  if (!w->testAttribute(Qt::WA_WState_Created) || hasNoFrame(w)) return {};
  const QMargins m = WindowFrame(w);
  return {m.left(), m.top()};
}
}  // namespace

void MoveFrameTo(QWidget* window, QPoint topLeft) {
  // A window not made yet is moved by its frame. A made one is moved by its inside, which goes the
  // frame's width and title bar below the frame's corner: a framed window moved by its frame
  // (QWidget::move) goes to the window system as the inside's place where the window manager
  // keeps the window's own place (static gravity, as openbox does), which leaves the title bar
  // above the screen.
  if (!window->testAttribute(Qt::WA_WState_Created) || hasNoFrame(window)) {
    if (window->pos() != topLeft) window->move(topLeft);
    return;
  }
  const QPoint inside = topLeft + insideOffset(window);
  if (window->geometry().topLeft() != inside) window->setGeometry(QRect(inside, window->size()));
}

QPoint FramePosition(const QWidget* window) {
  if (!window->testAttribute(Qt::WA_WState_Created) || hasNoFrame(window)) return window->pos();
  return window->geometry().topLeft() - insideOffset(window);
}

void RefitWhenFramed(QWidget* window) {
  const QPointer<QWidget> w(window);
  const auto check = [w] {
    if (!w || !w->isVisible() || w->isMaximized() || w->isFullScreen()) return;
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    const QRect outer = w->geometry().marginsAdded(WindowFrame(w));
    if (avail.contains(outer)) return;
    const QSize frame = frameSize(w);
    // A frame told in the middle of a move (its corner not yet where the window went) is no
    // frame to shrink the window by.
    if (frame.width() > avail.width() / 4 || frame.height() > avail.height() / 4) return;
    const QSize room = (avail.size() - frame).expandedTo(w->minimumSize()).expandedTo(QSize(1, 1));
    if (w->width() > room.width() || w->height() > room.height()) w->resize(w->size().boundedTo(room));
    KeepWindowInside(w, FramePosition(w), avail);
  };
  // The frame comes from the window manager a moment after the window is mapped.
  for (int ms : {50, 250, 1000}) QTimer::singleShot(ms, window, check);
}

QRect FitWindowToScreen(QWidget* window) {
  // The layouts keep the sizes the controls had before they were styled and filled (fonts, items,
  // texts set after the layout first measured them): measured anew now, so the window opens at
  // its real size and does not grow past the screen's bottom once shown.
  window->ensurePolished();
  const QList<QWidget*> children = window->findChildren<QWidget*>();
  for (QWidget* w : children) w->ensurePolished();
  for (QWidget* w : children) w->updateGeometry();
  for (QLayout* l : window->findChildren<QLayout*>()) l->invalidate();
  if (window->layout()) window->layout()->activate();
  const QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!s) return {};
  const QRect avail = s->availableGeometry();
  // A size a descendant set itself is kept unless its controls need more; otherwise the one they
  // ask for. Never taller or wider than the free part of the screen.
  const QSize hint = window->sizeHint().isValid() ? window->sizeHint() : window->size();
  QSize wanted = window->testAttribute(Qt::WA_Resized) ? window->size().expandedTo(window->minimumSizeHint()) : hint;
  // The window's frame (title bar, borders) counts too: as the window system tells it, or as the
  // program's windows were framed so far before it is shown.
  const QSize frame = frameSize(window);
  const QSize room = (avail.size() - frame).expandedTo(QSize(1, 1));
  // Controls that cannot shrink into the room scroll inside the window, which then fits.
  const QSize least = window->minimumSize().expandedTo(window->layout() ? window->layout()->totalMinimumSize() : QSize());
  if (window->layout() && !qobject_cast<QMainWindow*>(window) &&
      (least.width() > room.width() || least.height() > room.height())) {
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    wanted = wanted.expandedTo(least) + QSize(least.height() > room.height() ? bar : 0, least.width() > room.width() ? bar : 0);
    scrollContent(window, room);
  }
  const QSize fitted = wanted.expandedTo(window->minimumSize()).boundedTo(window->maximumSize()).boundedTo(room);
  if (fitted != window->size()) window->resize(fitted);
  return avail;
}

void KeepWindowInside(QWidget* window, QPoint topLeft, const QRect& avail) {
  const QSize frame = frameSize(window);
  const int w = window->width() + frame.width(), h = window->height() + frame.height();
  topLeft.setX(qBound(avail.left(), topLeft.x(), qMax(avail.left(), avail.right() - w + 1)));
  topLeft.setY(qBound(avail.top(), topLeft.y(), qMax(avail.top(), avail.bottom() - h + 1)));
  MoveFrameTo(window, topLeft);
}

void FitDialogToScreen(QWidget* window) {
  if (window->property("qvFitted").toBool()) return;
  window->setProperty("qvFitted", true);
  const QRect avail = FitWindowToScreen(window);
  // A dialog not placed by hand is centred over its owner when it shows (inside the screen).
  if (avail.isValid() && window->testAttribute(Qt::WA_Moved)) KeepWindowInside(window, FramePosition(window), avail);
  RefitWhenFramed(window);
}

