#include "ProgressDlg.h"

#include "FormFuc.h"
#include "LoggedTable.h"
#include "kvBatchDoc.h"
#include "platform/core/Errors.h"
#include "platform/widgets/Tag.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QPointer<TfrmProgress>& currentProgress() {
  static QPointer<TfrmProgress> p;
  return p;
}

qint64 Now() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}
}  // namespace

TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmProgress"));
  setWindowTitle(QStringLiteral("Progress"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setWordWrap(true);
  // The two lines say what the work is doing (file names, table names, counts): data the
  // translator leaves as the caller wrote it.
  qv::widgets::SetTag(Label1, -1);
  qv::widgets::SetTag(Label2, -1);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, 100);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // Enter, pressed to answer a question just before, never stops the work: only a click on
  // Cancel, Escape or closing the window asks for it.
  btnCancel->setAutoDefault(false);
  btnCancel->setDefault(false);
  btnCancel->hide();
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(Label1);
  lay->addWidget(Label2);
  lay->addWidget(ProgressBar);
  lay->addWidget(btnCancel, 0, Qt::AlignRight);
  // Never narrower than it was drawn: a file name or a step's words keep their lines, and the
  // caption stays readable beside the window manager's buttons.
  setMinimumWidth(340);
  resize(340, 90);
  // Placed by TProgressDlg over the main window, not below it as a module window.
  setProperty("Position", int(TPosition::poMainFormCenter));
}

void TfrmProgress::reject() {
  if (btnCancel->isVisible() && btnCancel->isEnabled()) btnCancel->click();
}

void TfrmProgress::closeEvent(QCloseEvent* e) {
  if (e->spontaneous()) {
    e->ignore();
    reject();
    return;
  }
  e->accept();  // closed by the program
}

TProgressDlg::TProgressDlg(QObject* owner) : QObject(owner) {}

TProgressDlg::~TProgressDlg() {
  if (form_) {
    if (currentProgress() == form_) currentProgress() = nullptr;
    delete form_.data();
  }
}

TfrmProgress* TProgressDlg::Current() { return currentProgress(); }

void TProgressDlg::SetCaption(const QString& c) {
  caption_ = c;
  if (form_) form_->setWindowTitle(c);
}

void TProgressDlg::SetLabel1(const QString& text) {
  if (text == label1_) return;
  label1_ = text;
  if (form_) {
    form_->Label1->setText(text);
    growToText();
    form_->Label1->repaint();
    letDraw(true);
  }
}

void TProgressDlg::SetLabel2(const QString& text) {
  if (text == label2_) return;
  label2_ = text;
  if (form_) {
    form_->Label2->setText(text);
    growToText();
    form_->Label2->repaint();
    letDraw(true);
  }
}

// A longer text than the window was sized for makes it taller, never cut off at its top and foot.
void TProgressDlg::growToText() {
  if (!form_ || !form_->layout()) return;
  const int needed = form_->layout()->hasHeightForWidth() ? form_->layout()->totalHeightForWidth(form_->width())
                                                           : form_->sizeHint().height();
  if (needed > form_->height()) form_->resize(form_->width(), needed);
}

void TProgressDlg::Show(bool hideBar) {
  if (!form_) {
    form_ = new TfrmProgress(QApplication::activeWindow());
    form_->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(form_->btnCancel, &QPushButton::clicked, this, [this] {
      cancelled_ = true;
      // Pressed once is heard: the button stays down until the work has stopped.
      if (form_) form_->btnCancel->setEnabled(false);
    });
    // A new window, new work: a Cancel of earlier work (the window closed since) is forgotten.
    cancelled_ = false;
  }
  currentProgress() = form_;
  form_->setWindowTitle(caption_);
  form_->Label1->setText(label1_);
  form_->Label2->setText(label2_);
  form_->ProgressBar->setVisible(!hideBar);
  form_->btnCancel->setVisible(Cancellable);
  form_->btnCancel->setEnabled(!cancelled_);
  if (Cancellable) form_->setWindowModality(Qt::ApplicationModal);
  form_->adjustSize();
  place();
  // Shown through ShowForm, which finds the window just made by its name and brings it up; with
  // too many windows open it stays hidden and the work goes on without visible progress.
  TfrmProgress* made = form_;
  ShowForm(this, [made](QWidget*) -> QWidget* { return made; }, QStringLiteral("frmProgress"));
  if (form_ && live() && form_->isVisible() && form_->windowHandle()) {
    // The work runs on this thread: the window is drawn before the work goes on, once the window
    // system has put it on the screen. One round of events at a time (never a round of a given
    // length: a timer due at once would run again and again for all of it); clicks and keys wait.
    QElapsedTimer waited;
    waited.start();
    while (form_ && form_->windowHandle() && !form_->windowHandle()->isExposed() && waited.elapsed() < 500) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (form_ && form_->windowHandle() && !form_->windowHandle()->isExposed()) QThread::msleep(2);
    }
    // Placed again with the frame the window system gave it.
    if (form_) place();
  }
  repaint();
  letDraw(true);
}

void TProgressDlg::place() {
  if (!form_) return;
  const QSize size = form_->frameGeometry().size().expandedTo(form_->size());
  const QScreen* screen = QGuiApplication::primaryScreen();
  QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QPoint topLeft;
  if (TopPos >= 0 && LeftPos >= 0 && !Center) {
    topLeft = QPoint(LeftPos, TopPos);
  } else {
    // Over the middle of the program's main window while it is up, else of the screen.
    const QWidget* main = MainForm();
    const bool overMain = !Center && main && main->isVisible() && !main->isMinimized();
    if (overMain && main->screen()) area = main->screen()->availableGeometry();
    const QPoint centre = overMain ? main->frameGeometry().center() : area.center();
    topLeft = centre - QPoint(size.width() / 2, size.height() / 2);
  }
  // Wholly on the screen.
  topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
  topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
  form_->move(topLeft);
}

void TProgressDlg::letDraw(bool force) {
  if (!form_ || !live() || !form_->isVisible()) return;
  const qint64 now = Now();
  if (!force && lastDraw_ >= 0 && now - lastDraw_ < 100) return;
  lastDraw_ = now;
  // Clicks and keys reach only the window itself while it holds the program's input (modal).
  QCoreApplication::processEvents(form_->isModal() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void TProgressDlg::Close() {
  if (!form_) return;
  form_->hide();
  if (currentProgress() == form_) currentProgress() = nullptr;
  delete form_.data();
}

void TProgressDlg::SetProgress(int percent) {
  if (!form_) Show(false);
  form_->ProgressBar->setValue(percent);
  form_->ProgressBar->repaint();
  letDraw(true);
}

void TProgressDlg::SetStatus(const QString& text, int percent) {
  if (!form_) Show(false);
  label2_ = text;
  form_->Label2->setText(text);
  form_->Label2->repaint();
  form_->ProgressBar->setValue(percent);
  form_->ProgressBar->repaint();
  letDraw(true);
}

bool TProgressDlg::CancelRequested() {
  if (!form_) return cancelled_;
  QCoreApplication::processEvents();
  return cancelled_;
}

void TProgressDlg::Pulse(bool force) {
  if (!cancelled_) letDraw(force);
  if (cancelled_) Abort();
}

int TProgressDlg::Position() const { return form_ ? form_->ProgressBar->value() : 0; }

void TProgressDlg::repaint() {
  if (form_) form_->repaint();
}

TShowProgress::TShowProgress(Callback& slot, const QString& caption) : slot_(slot) {
  dlg_.SetCaption(caption);
  slot_ = [this](int percent, const QString& text) { dlg_.SetStatus(text, percent); };
}

void TShowProgress::DrawWhileWorking() {
  dlg_.Live = true;
  pulse_.reset();  // (a pulse stands in for the one made before it: that one goes first)
  pulse_ = std::make_unique<StatementPulse>([this] { dlg_.Pulse(); });
}

std::function<bool()> TShowProgress::CancelCheck() {
  dlg_.Cancellable = true;
  return [this] { return dlg_.CancelRequested(); };
}

void TShowProgress::StopOnCancel() {
  dlg_.Cancellable = true;
  slot_ = [this](int percent, const QString& text) {
    dlg_.SetStatus(text, percent);
    dlg_.Pulse();
  };
  pulse_.reset();
  pulse_ = std::make_unique<StatementPulse>([this] { dlg_.Pulse(); }, [this] { dlg_.Pulse(true); });
}

TShowProgress::~TShowProgress() {
  pulse_.reset();
  slot_ = nullptr;
  dlg_.Close();
}

void ShowProgressOnDelete(TLoggedTable& table, TShowProgress::Callback& slot, const QString& caption) {
  table.BeforeWriteDelete = [&slot, caption, scan = table.BeforeWriteDelete](const Dataset::Record& row) {
    TShowProgress shown(slot, caption);
    if (scan) scan(row);
  };
}

void ShowBatchProgress(TProgressDlg& dlg, const TBatchProgress& p) {
  if (p.Finished) {
    dlg.Close();
    return;
  }
  if (!dlg.IsShowing()) {
    dlg.SetCaption(p.Caption);
    dlg.SetLabel1(p.Line);
    dlg.Show();
  }
  if (!p.Status.isEmpty()) dlg.SetStatus(p.Status, p.Percent);
}
