#include "WaitDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/core/Errors.h"
#include "platform/widgets/MsgDlg.h"
#include "Translat.h"

namespace {
constexpr int kFrames = 30;

// The program's windows (not menus, tool tips or popups).
QList<QWidget*> programWindows() {
  QList<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMenu*>(w)) continue;
    switch (w->windowType()) {
      case Qt::Window: case Qt::Dialog: case Qt::Tool: case Qt::Sheet: case Qt::Drawer: out << w; break;
      default: break;
    }
  }
  return out;
}
}  // namespace

TfrmWaitDlg::TfrmWaitDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmWaitDlg"));
  setWindowTitle(QStringLiteral("Please Wait..."));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setResult(0);  // modal result none
  imgAnimate = new QLabel(this);
  imgAnimate->setObjectName(QStringLiteral("imgAnimate"));
  imgAnimate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblWhat = new QLabel(this);
  lblWhat->setObjectName(QStringLiteral("lblWhat"));
  lblWhat->setAlignment(Qt::AlignCenter);
  lblWhat->setWordWrap(true);
  lblWhat->hide();
  Animate1 = new QLabel(this);
  Animate1->setObjectName(QStringLiteral("Animate1"));
  Animate1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Animate1->setMinimumWidth(Animate1->fontMetrics().horizontalAdvance(QStringLiteral("....")));
  Animate1->setProperty("NoTranslate", true);
  paBtns = new QFrame(this);
  paBtns->setObjectName(QStringLiteral("paBtns"));
  paBtns->hide();
  btnCancel = new QPushButton(QStringLiteral("Cancel"), paBtns);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->hide();
  connect(btnCancel, &QPushButton::clicked, this, &TfrmWaitDlg::btnCancelClick);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(4, 4, 4, 4);
  lay->addWidget(lblWhat);
  auto* picture = new QHBoxLayout;
  picture->addStretch();
  picture->addWidget(imgAnimate);
  picture->addWidget(Animate1);
  picture->addStretch();
  lay->addLayout(picture, 1);
  lay->addWidget(paBtns);
  setFixedSize(150, 80);
  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->geometry().center() - QPoint(75, 40));
  timer_ = new QTimer(this);
  timer_->setInterval(60);
  connect(timer_, &QTimer::timeout, this, &TfrmWaitDlg::tick);

  // Every other window of the program is disabled while this one is up.
  previousActive_ = QApplication::activeWindow();
  for (QWidget* w : programWindows()) {
    if (w == this || !w->isEnabled()) continue;
    w->setEnabled(false);
    disabled_.append(w);
  }
}

TfrmWaitDlg::~TfrmWaitDlg() { enableOthers(); }

void TfrmWaitDlg::SelectAnimation(Animation a) {
  animation_ = a;
  frame_ = 0;
  tick();
}

void TfrmWaitDlg::tick() {
  static const QStyle::StandardPixmap icons[] = {QStyle::SP_DirOpenIcon, QStyle::SP_FileIcon,
                                                 QStyle::SP_ComputerIcon, QStyle::SP_DirIcon,
                                                 QStyle::SP_FileIcon, QStyle::SP_TrashIcon};
  if (frame_ == 0 || imgAnimate->pixmap().isNull())
    imgAnimate->setPixmap(style()->standardIcon(icons[int(animation_)], nullptr, this).pixmap(32, 32));
  Animate1->setText(QString(frame_ % 4, u'.'));
  frame_ = (frame_ + 1) % kFrames;
}

void TfrmWaitDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Sized again once the window's texts are in the user's language.
  if (!lblWhat->isHidden()) QTimer::singleShot(0, this, &TfrmWaitDlg::fitSize);
  tick();
  timer_->start();
}

void TfrmWaitDlg::hideEvent(QHideEvent* e) {
  timer_->stop();
  enableOthers();
  QDialog::hideEvent(e);
}

void TfrmWaitDlg::closeEvent(QCloseEvent* e) {
  // Its creator frees it when the work is done; closing only hides it (a window that freed itself
  // here would be freed twice).
  QDialog::closeEvent(e);
}

void TfrmWaitDlg::enableOthers() {
  for (const auto& w : disabled_)
    if (w) w->setEnabled(true);
  disabled_.clear();
  if (previousActive_ && previousActive_->isVisible()) previousActive_->activateWindow();
}

void TfrmWaitDlg::btnCancelClick() {
  cancelled_ = true;
  setResult(QDialog::Rejected);
  // Pressed once is heard: the button stays down until the work has stopped.
  btnCancel->setEnabled(false);
}

void TfrmWaitDlg::reject() {
  if (btnCancel->isVisible()) cancelled_ = true;
  QDialog::reject();
}

void TfrmWaitDlg::SetWaitText(const QString& text) {
  lblWhat->setText(text);
  lblWhat->setVisible(!text.isEmpty());
  fitSize();
}

void TfrmWaitDlg::fitSize() {
  const int width = !lblWhat->isHidden() ? std::max(150, std::min(360, lblWhat->fontMetrics().horizontalAdvance(lblWhat->text()) + 24)) : 150;
  int height = 80;
  if (!lblWhat->isHidden()) height += lblWhat->heightForWidth(width - 8) + 4;
  if (!btnCancel->isHidden()) height += btnCancel->sizeHint().height() + 4;
  setFixedSize(width, height);
  if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - QPoint(width / 2, height / 2));
}

void TfrmWaitDlg::Pulse(bool force) {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  const qint64 now = clock.elapsed();
  if (cancelled_) Abort();
  if (force || lastPulse_ < 0 || now - lastPulse_ >= 100) {
    lastPulse_ = now;
    if (!isVisible()) show();
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
  }
  if (cancelled_) Abort();
}

void TfrmWaitDlg::ShowCancel() {
  if (!paBtns->layout()) {
    auto* row = new QHBoxLayout(paBtns);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(btnCancel);
    row->addStretch();
  }
  btnCancel->show();
  paBtns->show();
  fitSize();
}
