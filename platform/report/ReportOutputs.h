#pragma once
// File and printer outputs of a rendered report. Each reads only the RenderedReport.
//
// Devices by the names report windows use: "PDFFile", "HTMLFile" (one file per page, text rows
// in a table), "HTMLLayerFile" (one file per page, every primitive placed absolutely), "RTFFile",
// "ExcelFile" (an .xlsx workbook), "ReportTextFile" (fixed-length text, or comma-separated when
// the file ends in .csv), "GraphicFile" (one JPEG or PNG per page). The devices the old platform
// had for Lotus and its report archive do not exist here.
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QVector>

#include <memory>

#include "platform/report/RenderedReport.h"
#include "platform/report/ReportRenderer.h"

class QPrinter;

namespace qv::report {

enum class TextFileType { FixedLength, CommaSeparated };

// "report.htm" and page 1 give "report0001.htm": the name of one page's file.
QString PageFileName(const QString& file, int page);

// One row of text primitives of a page (tops within a millimetre and a half), left to right.
struct TextRow {
  int top = 0;
  QVector<const Primitive*> cells;
};
QVector<TextRow> TextRows(const RenderedPage& page);

bool ExportPdf(const RenderedReport& doc, const QString& file, QString* error = nullptr);
// Returns the files written through *files when given.
bool ExportHtml(const RenderedReport& doc, const QString& file, bool layers, QString* error = nullptr,
                QStringList* files = nullptr);
bool ExportRtf(const RenderedReport& doc, const QString& file, QString* error = nullptr);
// Text files are UTF-8 unless another encoding is asked for (a printer or system that reads Latin-1);
// a comma-separated file in UTF-8 starts with the byte-order mark, for the spreadsheet that opens
// it reads Chinese script right only with it.
bool ExportText(const RenderedReport& doc, const QString& file, TextFileType type, QString* error = nullptr,
                QStringConverter::Encoding encoding = QStringConverter::Utf8);
// Fixed-length text of the whole report (pages separated by form feeds), for raw printing.
QString ReportAsText(const RenderedReport& doc);
bool ExportXlsx(const RenderedReport& doc, const QString& file, QString* error = nullptr);
// format "JPG" or "PNG"; dpi of the images.
bool ExportImages(const RenderedReport& doc, const QString& file, const char* format, int dpi = 150,
                  QString* error = nullptr, QStringList* files = nullptr);

// Writes through the named device ("PDFFile", "RTFFile" ...). An unknown or unavailable device
// ("LotusFile", "ArchiveFile") fails with a message.
bool ExportToDevice(const RenderedReport& doc, const QString& device, const QString& file, QString* error = nullptr);
// The device for a file extension as the report windows map them (txt, csv, xls, xlsx, jpg, png,
// htm, html, pdf, rtf); empty when none.
QString DeviceForExtension(const QString& extension);

// Printing: pages from..to (1-based, 0 for all). The printer's page size and orientation are set
// from the report unless keepPrinterPage. False, with *error when given, when nothing was
// printed: a print system queue that refused the job says so in its own words.
bool PrintReport(const RenderedReport& doc, QPrinter& printer, int fromPage = 0, int toPage = 0,
                 bool keepPrinterPage = false, QString* error = nullptr);
// Gives the printer the report's paper size and orientation.
void ApplyPageSetup(const RenderedReport& doc, QPrinter& printer);

// A PDF file written a page at a time, as the renderer hands its pages out (ReportRenderer::
// setPageSink), so the report is never held whole. It can start over (the renderer's last pass
// moved the page count). No page, no file, unless finish() is reached: then a blank page, as
// ExportPdf writes for an empty report.
// Fixes the memory allocator's thresholds so that the buffers a PDF file's pages are written
// through are kept from page to page and from document to document (ReportOutputs.cpp tells why).
// Called at the program's start, and by every PDF and print before its first page.
void KeepPageBuffers();
// Gives the free memory the allocator keeps (up to the threshold above) back to the system: when
// a large document the clerk looked at is let go, as its window closes.
void GiveBackMemory();

class PdfPageStream : public PageSink {
 public:
  explicit PdfPageStream(QString file);
  ~PdfPageStream() override;
  bool page(const RenderedReport& doc, const RenderedPage& page) override;
  bool canRestart() const override { return true; }
  bool restart() override;
  QString error() const override { return error_; }
  // Ends the file; false with error() when it could not be written.
  bool finish(const RenderedReport& doc);
  // Gives the file up (the report failed): what was written of it is removed.
  void discard();
  int pageCount() const { return pages_; }

 private:
  bool open(const RenderedReport& doc);
  struct Writer;
  QString file_, error_;
  std::unique_ptr<Writer> w_;
  int pages_ = 0;
};

// Pages printed one at a time as they come; the printer is set up from the report unless
// keepPrinterPage. It cannot take back a page. A print system queue that takes no jobs is asked
// before the first page (nothing is made for it then), and its answer to the job is read when the
// job ends: a job it refused fails with its words in error().
class PrinterPageStream : public PageSink {
 public:
  explicit PrinterPageStream(QPrinter& printer, bool keepPrinterPage = false);
  ~PrinterPageStream() override;
  bool page(const RenderedReport& doc, const RenderedPage& page) override;
  QString error() const override { return error_; }
  // Ends the print job; false with error() when nothing was printed or the job failed.
  bool finish();

 private:
  struct Painter;
  QPrinter& printer_;
  bool keepPrinterPage_;
  QString error_;
  std::unique_ptr<Painter> p_;
  int pages_ = 0;
};

}  // namespace qv::report
