#include "ProgressDlg.h"

#include "FormFuc.h"
#include "LoggedTable.h"
#include "kvBatchDoc.h"
#include "platform/widgets/Tag.h"

#include <QApplication>
#include <QCloseEvent>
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
  resize(340, 90);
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

TProgressDlg::TProgressDlg(QObject* owner) : QObject(owner) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect geo = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  TopPos = geo.height() - 130;
  LeftPos = (geo.width() - 348) / 2;
  Center = false;
}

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
    form_->Label1->repaint();
  }
}

void TProgressDlg::SetLabel2(const QString& text) {
  if (text == label2_) return;
  label2_ = text;
  if (form_) {
    form_->Label2->setText(text);
    form_->Label2->repaint();
  }
}

void TProgressDlg::Show(bool hideBar) {
  if (!form_) {
    form_ = new TfrmProgress(QApplication::activeWindow());
    form_->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(form_->btnCancel, &QPushButton::clicked, this, [this] {
      cancelled_ = true;
      if (form_) form_->btnCancel->setEnabled(false);
    });
  }
  currentProgress() = form_;
  form_->setWindowTitle(caption_);
  form_->Label1->setText(label1_);
  form_->Label2->setText(label2_);
  form_->ProgressBar->setVisible(!hideBar);
  cancelled_ = false;
  form_->btnCancel->setVisible(Cancellable);
  form_->btnCancel->setEnabled(true);
  if (Cancellable) form_->setWindowModality(Qt::ApplicationModal);
  form_->adjustSize();
  if (Center) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) form_->move(screen->geometry().center() - form_->rect().center());
  } else {
    form_->move(LeftPos, TopPos);
  }
  // Shown through ShowForm, which finds the window just made by its name and brings it up; with
  // too many windows open it stays hidden and the work goes on without visible progress.
  TfrmProgress* made = form_;
  ShowForm(this, [made](QWidget*) -> QWidget* { return made; }, QStringLiteral("frmProgress"));
  repaint();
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
}

void TProgressDlg::SetStatus(const QString& text, int percent) {
  if (!form_) Show(false);
  label2_ = text;
  form_->Label2->setText(text);
  form_->Label2->repaint();
  form_->ProgressBar->setValue(percent);
  form_->ProgressBar->repaint();
}

bool TProgressDlg::CancelRequested() {
  if (!form_) return cancelled_;
  QCoreApplication::processEvents();
  return cancelled_;
}

int TProgressDlg::Position() const { return form_ ? form_->ProgressBar->value() : 0; }

void TProgressDlg::repaint() {
  if (form_) form_->repaint();
}

TShowProgress::TShowProgress(Callback& slot, const QString& caption) : slot_(slot) {
  dlg_.SetCaption(caption);
  slot_ = [this](int percent, const QString& text) { dlg_.SetStatus(text, percent); };
}

std::function<bool()> TShowProgress::CancelCheck() {
  dlg_.Cancellable = true;
  return [this] { return dlg_.CancelRequested(); };
}

TShowProgress::~TShowProgress() {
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
