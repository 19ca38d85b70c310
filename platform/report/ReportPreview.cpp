/*
 * Shows a rendered report on screen a page at a time, zooms it, and prints it with or without a
 * dialog. The dialog window wraps the preview widget, which owns the report and the printer; the
 * page view inside its scroll area holds only a pointer to that report. Every change of page goes
 * through setCurrentPage and every zoom through updateScale, which hands the page view its new
 * scale. Page numbers are 0-based inside and 1-based in the page box and for the printer. The
 * printing functions at the end work without the widget: prepare the printer, ask, then print the
 * chosen range.
 */
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/report/PagePainter.h"
#include "platform/report/ReportOutputs.h"
#include "platform/widgets/MsgDlg.h"

namespace qv::report {

namespace {
constexpr int kGap = 12;  // grey border around the page, in pixels
}

// Qt does not erase an opaque widget before painting, so paintEvent must fill the whole rectangle
// itself, also when there is no document.
PreviewPage::PreviewPage(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
PreviewPage::~PreviewPage() = default;

// Keeps the pointer, not a copy: the document must stay alive and in place until another one, or
// null, is set.
void PreviewPage::setDocument(const RenderedReport* doc) {
  doc_ = doc;
  painter_ = doc ? std::make_unique<PagePainter>(*doc) : nullptr;
  updateGeometry();
  update();
}

void PreviewPage::setPage(int page) {
  page_ = page;
  update();
}

void PreviewPage::setScale(double s) {
  scale_ = s;
  // The scroll area does not resize its widget, so the page takes its new size itself; the scroll
  // bars follow from that.
  resize(sizeHint());
  updateGeometry();
  update();
}

// The paper at the current scale plus the border on both sides: 2100 by 2970 tenths of a
// millimetre at 0.5 gives 1074 by 1509 pixels.
QSize PreviewPage::sizeHint() const {
  if (!doc_) return {200, 200};
  return {int(doc_->pageWidth * scale_) + 2 * kGap, int(doc_->pageHeight * scale_) + 2 * kGap};
}

void PreviewPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Dark));
  if (!doc_ || !painter_) return;
  const QRectF paper(kGap, kGap, doc_->pageWidth * scale_, doc_->pageHeight * scale_);
  // The shadow goes down first; the white paper then covers all but three pixels of it at the
  // right and bottom.
  p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
  p.fillRect(paper, Qt::white);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setClipRect(paper);
  painter_->paint(p, page_, scale_, paper.topLeft());
}

ReportPreviewWidget::ReportPreviewWidget(QWidget* parent) : QWidget(parent), printer_(QPrinter::HighResolution) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  toolBar_ = new QToolBar(this);
  lay->addWidget(toolBar_);
  first_ = toolBar_->addAction(tr("First"), this, &ReportPreviewWidget::firstPage);
  prev_ = toolBar_->addAction(tr("Prior"), this, &ReportPreviewWidget::previousPage);
  pageBox_ = new QSpinBox(this);
  pageBox_->setObjectName("pageBox");
  pageBox_->setMinimum(1);
  toolBar_->addWidget(pageBox_);
  pageOf_ = new QLabel(this);
  pageOf_->setObjectName("pageOf");
  toolBar_->addWidget(pageOf_);
  next_ = toolBar_->addAction(tr("Next"), this, &ReportPreviewWidget::nextPage);
  last_ = toolBar_->addAction(tr("Last"), this, &ReportPreviewWidget::lastPage);
  toolBar_->addSeparator();
  zoomBox_ = new QComboBox(this);
  zoomBox_->setObjectName("zoomBox");
  // The fitted zooms carry negative data, so they cannot be mistaken for a percentage, which is 10
  // or more.
  zoomBox_->addItem(tr("Whole Page"), -1);
  zoomBox_->addItem(tr("Page Width"), -2);
  for (int z : {50, 75, 100, 150, 200}) zoomBox_->addItem(QStringLiteral("%1%").arg(z), z);
  // Matches the initial value of mode_; the two must change together.
  zoomBox_->setCurrentIndex(1);
  toolBar_->addWidget(zoomBox_);
  toolBar_->addSeparator();
  QAction* printAct = toolBar_->addAction(tr("Print"), this, [this] { print(); });
  printAct->setObjectName("printAction");

  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignHCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  view_ = new PreviewPage;
  scroll_->setWidget(view_);
  // The viewport changes size on its own when a scroll bar comes or goes, which this widget's
  // resizeEvent does not see.
  scroll_->viewport()->installEventFilter(this);
  lay->addWidget(scroll_, 1);

  connect(pageBox_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { setCurrentPage(v - 1); });
  // Only a choice by the user emits activated, so setZoomMode and setZoomPercent can set the box
  // without coming back here.
  connect(zoomBox_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    const int z = zoomBox_->itemData(i).toInt();
    if (z == -1) setZoomMode(ZoomMode::WholePage);
    else if (z == -2) setZoomMode(ZoomMode::PageWidth);
    else setZoomPercent(z);
  });
  setFocusPolicy(Qt::StrongFocus);
  updateControls();
}

// The members are destroyed before the child widgets, so the page view must let go of doc_ while
// it still exists.
ReportPreviewWidget::~ReportPreviewWidget() { view_->setDocument(nullptr); }

// The view is detached before doc_ is overwritten, as its painter was made for the old report. The
// page is clamped to the new report (index 7 of a three-page report becomes 2) without emitting
// pageChanged.
void ReportPreviewWidget::setDocument(RenderedReport doc) {
  view_->setDocument(nullptr);
  doc_ = std::move(doc);
  view_->setDocument(&doc_);
  page_ = std::clamp(page_, 0, std::max(0, doc_.pageCount() - 1));
  view_->setPage(page_);
  updateScale();
  updateControls();
}

// Takes any number: nextPage on the last page, or lastPage of an empty report (-1), is clamped
// here. When the page stays the same the controls are still brought back in step, but nothing is
// emitted or scrolled.
void ReportPreviewWidget::setCurrentPage(int page) {
  page = std::clamp(page, 0, std::max(0, pageCount() - 1));
  if (page == page_) {
    updateControls();
    return;
  }
  page_ = page;
  view_->setPage(page_);
  scroll_->verticalScrollBar()->setValue(0);
  updateControls();
  Q_EMIT pageChanged(page_);
}

void ReportPreviewWidget::setZoomMode(ZoomMode mode) {
  mode_ = mode;
  zoomBox_->setCurrentIndex(mode == ZoomMode::WholePage ? 0 : mode == ZoomMode::PageWidth ? 1 : zoomBox_->currentIndex());
  updateScale();
}

void ReportPreviewWidget::setZoomPercent(int percent) {
  mode_ = ZoomMode::Percent;
  percent_ = std::clamp(percent, 10, 800);
  const int i = zoomBox_->findData(percent_);
  if (i >= 0) zoomBox_->setCurrentIndex(i);
  updateScale();
}

double ReportPreviewWidget::scale() const { return view_->scale(); }

// Works in pixels per tenth of a millimetre: at 96 dpi, 100 % is 96 / 254, about 0.378. A viewport
// 1074 pixels wide fits a page 2100 wide at (1074 - 24) / 2100 = 0.5. A report without a page size
// falls back to the percentage.
void ReportPreviewWidget::updateScale() {
  const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  const double natural = dpi / 254.0;  // 100 %
  double s = natural * percent_ / 100.0;
  const QSize area = scroll_->viewport()->size();
  if (doc_.pageWidth > 0 && doc_.pageHeight > 0) {
    const double byWidth = double(area.width() - 2 * kGap) / doc_.pageWidth;
    const double byHeight = double(area.height() - 2 * kGap) / doc_.pageHeight;
    if (mode_ == ZoomMode::PageWidth) s = byWidth;
    else if (mode_ == ZoomMode::WholePage) s = std::min(byWidth, byHeight);
  }
  // A viewport narrower than the borders gives a negative fit; the lower bound keeps the scale
  // positive.
  view_->setScale(std::max(0.02, s));
}

void ReportPreviewWidget::updateControls() {
  const int n = pageCount();
  // Changing the range can change the value too; unblocked, that would call setCurrentPage and
  // move the page halfway through the update.
  QSignalBlocker b(pageBox_);
  // An empty report shows "0 of 0", never a page it does not have.
  pageBox_->setMinimum(n > 0 ? 1 : 0);
  pageBox_->setMaximum(n);
  pageBox_->setValue(n > 0 ? page_ + 1 : 0);
  pageBox_->setEnabled(n > 1);
  pageOf_->setText(tr(" of %1 ").arg(n));
  first_->setEnabled(page_ > 0);
  prev_->setEnabled(page_ > 0);
  next_->setEnabled(page_ + 1 < n);
  last_->setEnabled(page_ + 1 < n);
}

// An empty report and a cancelled dialog both return false with no error text, so neither shows a
// box nor emits printFailed.
bool ReportPreviewWidget::print() {
  printError_.clear();
  if (pageCount() == 0) return false;
  const bool ok = printDialog_ ? PrintReportWithDialog(doc_, printer_, this, &printError_)
                               : PrintReport(doc_, printer_, 0, 0, false, &printError_);
  if (ok) {
    Q_EMIT printed();
  } else if (!printError_.isEmpty()) {
    ShowError(printError_);
    Q_EMIT printFailed(printError_);
  }
  return ok;
}

void ReportPreviewWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (mode_ != ZoomMode::Percent) updateScale();
}

bool ReportPreviewWidget::eventFilter(QObject* watched, QEvent* event) {
  // Only looks on: the event is passed along, so the scroll area still handles its own resize.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && mode_ != ZoomMode::Percent) updateScale();
  return QWidget::eventFilter(watched, event);
}

void ReportPreviewWidget::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_PageDown: nextPage(); break;
    case Qt::Key_PageUp: previousPage(); break;
    // Without Ctrl, Home and End go to the base class, which leaves them unhandled for the parent.
    case Qt::Key_Home: if (e->modifiers() & Qt::ControlModifier) firstPage(); else QWidget::keyPressEvent(e); break;
    case Qt::Key_End: if (e->modifiers() & Qt::ControlModifier) lastPage(); else QWidget::keyPressEvent(e); break;
    default: QWidget::keyPressEvent(e);
  }
}

ReportPreview::ReportPreview(RenderedReport doc, QWidget* parent) : QDialog(parent) {
  // The title is read before the report is moved into the preview below.
  setWindowTitle(doc.title.isEmpty() ? tr("Print Preview") : doc.title);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  preview_ = new ReportPreviewWidget(this);
  preview_->setDocument(std::move(doc));
  preview_->setZoomMode(ReportPreviewWidget::ZoomMode::PageWidth);
  QAction* close = preview_->toolBar()->addAction(tr("Close"), this, &QDialog::accept);
  close->setObjectName("closeAction");
  lay->addWidget(preview_);
  // A page wide and as tall as the screen lets it be, inside the free part of the screen (where
  // no window manager maximises it, it still fits).
  QSize size(900, 1000);
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QRect avail = s->availableGeometry();
    size = size.boundedTo(avail.size());
    // Centred across and at the top: on a free area of 1920 by 1040 the window is 900 by 1000 at x
    // = 510. This is the size it has when not maximised.
    setGeometry(QRect(QPoint(avail.x() + (avail.width() - size.width()) / 2, avail.y()), size));
  } else {
    resize(size);
  }
  setWindowState(windowState() | Qt::WindowMaximized);
}

bool AskPrintDialog(const RenderedReport& doc, QPrinter& printer, QWidget* parent,
                    const std::function<bool(QPrinter&)>& dialog) {
  // The report's paper is set before the dialog opens, so that what the user changes there stands.
  // The range is reset as well, for the printer may still hold the one chosen for an earlier
  // print.
  ApplyPageSetup(doc, printer);
  printer.setPrintRange(QPrinter::AllPages);
  printer.setFromTo(1, std::max(1, doc.pageCount()));
  if (dialog) return dialog(printer);
  QPrintDialog dlg(&printer, parent);
  dlg.setMinMax(1, std::max(1, doc.pageCount()));
  return dlg.exec() == QDialog::Accepted;
}

// Pages 2 to 4 chosen in the dialog are passed on as they are; for any other kind of range 0 and 0
// print the whole report. The printer's page is kept, or the paper chosen in the dialog would be
// replaced by the report's.
bool PrintChosenPages(const RenderedReport& doc, QPrinter& printer, QString* error) {
  int from = 0, to = 0;
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  }
  return PrintReport(doc, printer, from, to, true, error);
}

bool PrintReportWithDialog(const RenderedReport& doc, QPrinter& printer, QWidget* parent, QString* error) {
  return AskPrintDialog(doc, printer, parent) && PrintChosenPages(doc, printer, error);
}

}  // namespace qv::report
