#include "WaitDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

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
  fitSize();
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
  // Sized again once the window's title and text are in the user's language.
  fitSize();
  QTimer::singleShot(0, this, &TfrmWaitDlg::fitSize);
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

int TfrmWaitDlg::TitleWidth(const QString& title) {
  // The window manager draws the title in a font of its own, most often bold: measured in the
  // larger of the application's font and the title font, bold, with room for the frame's icon and
  // buttons (about a title line's height each, four of them) and its padding.
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  if (QApplication::font().pointSizeF() > font.pointSizeF()) font = QApplication::font();
  font.setBold(true);
  const QFontMetrics fm(font);
  return fm.horizontalAdvance(title) + 4 * (fm.height() + 6) + 16;
}

void TfrmWaitDlg::fitSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // The window manager's frame around it, once it has one.
  const QSize frame = frameGeometry().size() - geometry().size();
  constexpr int kMargins = 8, kPadding = 24, kWrapAt = 360;
  int width = std::max(150, TitleWidth(windowTitle()));
  if (!lblWhat->isHidden()) {
    // The text on one line up to a width, wrapped at its words beyond it; a word is never cut.
    const QFontMetrics fm(lblWhat->font());
    int widestWord = 0;
    for (const QString& word : lblWhat->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
      widestWord = std::max(widestWord, fm.horizontalAdvance(word));
    width = std::max({width, std::min(kWrapAt, fm.horizontalAdvance(lblWhat->text()) + kPadding), widestWord + kPadding});
  }
  width = std::min(width, area.width() - frame.width());
  int height = 80;
  if (!lblWhat->isHidden()) height += lblWhat->heightForWidth(width - kMargins) + 4;
  if (!btnCancel->isHidden()) height += btnCancel->sizeHint().height() + 4;
  height = std::min(height, area.height() - frame.height());
  setFixedSize(width, height);
  // Centred, and wholly on the screen also when as wide or as tall as it.
  const QSize outer = QSize(width, height) + frame;
  move(std::clamp(area.left() + (area.width() - outer.width()) / 2, area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
       std::clamp(area.top() + (area.height() - outer.height()) / 2, area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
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
