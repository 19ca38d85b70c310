/*
 * Shows a frameless picture centred on the primary screen, a diagonal gradient with the program
 * title and version drawn over it. The first paint queues the window's own close, and that close
 * frees the object, so its creator must not delete it afterwards.
 */
#include "kdSplash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "framework/General.h"

TfrmSplash::TfrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmSplash"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(PictureWidth, PictureHeight);
  // On a 1920 x 1080 screen at the origin this is (959, 539) - (214, 89), so the window goes to
  // (745, 450).
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

void TfrmSplash::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, width(), height());
  g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
  g.setColorAt(1, QColor(0x5b, 0x9b, 0xd5));
  p.fillRect(rect(), g);
  p.setPen(Qt::white);
  QFont f(QStringLiteral("Serif"), 28, QFont::Bold);
  p.setFont(f);
  p.drawText(rect().adjusted(0, 0, 0, -50), Qt::AlignCenter, AppTitleWithoutVersion());
  p.setFont(QFont(QStringLiteral("Sans"), 10));
  p.drawText(rect().adjusted(0, 60, 0, 0), Qt::AlignCenter, AppTitleVersion());
  if (!painted_) {
    painted_ = true;
    // Gone as soon as the start-up next handles its events.
    QTimer::singleShot(0, this, &QWidget::close);
  }
}
