#pragma once
// The preview of a rendered report: page navigation, zoom (whole page, page width, percent) and
// printing from the preview, with or without the print dialog.
#include <QDialog>
#include <QPrinter>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/report/RenderedReport.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QAction;

namespace qv::report {

// Shows the print dialog first, then prints through PrintReport; false when it is cancelled (no
// *error) or nothing was printed (*error says why).
bool PrintReportWithDialog(const RenderedReport& doc, QPrinter& printer, QWidget* parent, QString* error = nullptr);
// The two steps of it: the print dialog for the report (the printer set to the report's paper and
// to all its pages first; `dialog`, when given, stands in for the dialog window), true when the
// user chose to print; then the pages chosen in it.
bool AskPrintDialog(const RenderedReport& doc, QPrinter& printer, QWidget* parent,
                    const std::function<bool(QPrinter&)>& dialog = {});
bool PrintChosenPages(const RenderedReport& doc, QPrinter& printer, QString* error = nullptr);

class PagePainter;

// One page drawn at a zoom; the scroll area around it scrolls.
class PreviewPage : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewPage(QWidget* parent = nullptr);
  ~PreviewPage() override;
  void setDocument(const RenderedReport* doc);
  void setPage(int page);
  void setScale(double pixelsPerTenthMm);
  double scale() const { return scale_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const RenderedReport* doc_ = nullptr;
  std::unique_ptr<PagePainter> painter_;
  int page_ = 0;
  double scale_ = 0.3;
};

class ReportPreviewWidget : public QWidget {
  Q_OBJECT
 public:
  enum class ZoomMode { WholePage, PageWidth, Percent };

  explicit ReportPreviewWidget(QWidget* parent = nullptr);
  ~ReportPreviewWidget() override;

  // Shows a report (kept by the widget); the current page stays when it still exists.
  void setDocument(RenderedReport doc);
  const RenderedReport& document() const { return doc_; }

  int pageCount() const { return doc_.pageCount(); }
  int currentPage() const { return page_; }  // 0-based
  void setCurrentPage(int page);
  void firstPage() { setCurrentPage(0); }
  void lastPage() { setCurrentPage(pageCount() - 1); }
  void nextPage() { setCurrentPage(page_ + 1); }
  void previousPage() { setCurrentPage(page_ - 1); }

  void setZoomMode(ZoomMode mode);
  void setZoomPercent(int percent);
  ZoomMode zoomMode() const { return mode_; }
  // Pixels per tenth of a millimetre at the current zoom.
  double scale() const;

  // The printer used by Print; a report window sets its printer name and paper here.
  QPrinter& printer() { return printer_; }
  // With the dialog on (the default) Print asks first; off, it prints straight away.
  void setPrintDialogEnabled(bool on) { printDialog_ = on; }
  bool printDialogEnabled() const { return printDialog_; }
  // Prints the report; false when cancelled or the printer fails. A print that was not printed (a
  // queue that refused it) is said in an error box with the printer's words, and printFailed.
  bool print();
  QString lastPrintError() const { return printError_; }

  QToolBar* toolBar() const { return toolBar_; }

 Q_SIGNALS:
  void pageChanged(int page);
  void printed();
  void printFailed(const QString& why);

 protected:
  void resizeEvent(QResizeEvent*) override;
  // The fitted zooms follow the visible area, which is laid out after this widget's own resize.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void updateScale();
  void updateControls();

  RenderedReport doc_;
  int page_ = 0;
  ZoomMode mode_ = ZoomMode::PageWidth;
  int percent_ = 100;
  bool printDialog_ = true;
  QPrinter printer_;
  QString printError_;
  QToolBar* toolBar_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  PreviewPage* view_ = nullptr;
  QSpinBox* pageBox_ = nullptr;
  QLabel* pageOf_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  QAction *first_ = nullptr, *prev_ = nullptr, *next_ = nullptr, *last_ = nullptr;
};

// The preview window: opens maximised, zoomed to page width.
class ReportPreview : public QDialog {
  Q_OBJECT
 public:
  explicit ReportPreview(RenderedReport doc, QWidget* parent = nullptr);
  ReportPreviewWidget* preview() const { return preview_; }

 private:
  ReportPreviewWidget* preview_;
};

}  // namespace qv::report
