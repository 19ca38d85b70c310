#pragma once
// Helpers of the report windows: the report component a report window prints through
// (TRbReport: the loaded layout, its pipelines and variables, the output device and printer),
// names made safe for files, and the day numbers the layout store keeps its dates in.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

#include "platform/report/Pipeline.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportLayout.h"

class QPrinter;
namespace qv::report {
class PageSink;
}
class QWidget;

// A caption made fit to be part of a file name: every "/", "\" and character a file system or
// shell treats specially (: * ? " < > | and control characters) becomes "-"; leading dots and
// blanks are dropped. An empty result gives "report".
QString SafeFileName(const QString& caption);

// The folder a Save As of a report file (a report printed to a file, exported report formats)
// proposes: where the last such file went this session, else the school's data folder, else the
// user's home folder; never the folder the program was started from.
QString ReportSaveFolder();
// Notes the folder of a file just chosen in such a Save As; an empty name forgets it.
void RememberReportSaveFolder(const QString& file);

// The day number of a date-time as the layout store keeps MODIFIED (days since 30/12/1899, the
// time of day as the fraction), and back.
double DateTimeToDayNumber(const QDateTime& when);
QDateTime DayNumberToDateTime(double days);

// What a print says when the computer has no printer set up: that there is none, and that
// "Print to file" writes the report to a file, a PDF among them.
QString NoPrinterMessage();

// The report engine component of a report window: the layout loaded from the store, the
// pipelines the layout reads (not owned; the window owns its queries and work tables), named
// parameters, and where the output goes.
class TRbReport {
 public:
  // Said when Cancel of a wait window stopped a report (its data gathered or its pages made).
  static inline const QString StoppedMessage = QStringLiteral("The report was stopped: nothing was printed.");
  // The loaded layout and the name it was loaded under (the store's NAME).
  qv::report::ReportLayout Template;
  QString TemplateName;
  bool Loaded = false;

  // The output device by name: "Screen", "Printer", "PDFFile", "HTMLFile", "HTMLLayerFile",
  // "RTFFile", "ExcelFile", "ReportTextFile", "GraphicFile".
  QString DeviceType = QStringLiteral("Screen");
  QString TextFileName;  // the file of a file device
  QString PrinterName;   // "" = the default printer
  QString DocumentName;  // the print job's title
  // Whether printing asks with the print dialog first: printing to the printer, and the
  // preview's print button. Loading a layout takes the layout's own choice; a report window that
  // prints to the printer and paper chosen on it switches it off (TrepRbRep::SetPrintDialog).
  bool ShowPrintDialog = false;
  // Stands in for the print dialog (tests, scripted runs): answers whether to print, and may
  // change the printer as the dialog would.
  std::function<bool(QPrinter&)> PrintDialogHook;
  // Sets up the printer of a print to the printer before anything is asked or printed (tests send
  // the job to a PDF file).
  std::function<void(QPrinter&)> PrinterHook;

  void AddPipeline(qv::report::ReportPipeline* pipeline);
  void RemovePipeline(qv::report::ReportPipeline* pipeline);
  const QVector<qv::report::ReportPipeline*>& Pipelines() const { return pipelines_; }
  void SetParameter(const QString& name, const QVariant& value) { parameters_.insert(name, value); }
  void SetPictureFolder(const QString& folder) { pictureFolder_ = folder; }
  // The date the report prints as its date of printing (the layouts' print-date items and
  // PrintDate): the report's print date, which the report window sets before it prints; without
  // one the computer's date. The time of printing stays the computer's clock.
  QDate PrintDate;

  // Loads a layout (as the store holds it, the engine's JSON); false when it does not parse.
  bool LoadTemplate(const QByteArray& json, const QString& name, QString* error = nullptr);

  // Renders the loaded layout against the pipelines. False with a message when no layout is
  // loaded or it does not fit the data.
  bool Render(qv::report::RenderedReport& out, QString* error = nullptr) const;
  // The same handing each page of the last pass to `sink` as it is made; out keeps only the
  // first keepPages pages.
  bool Render(qv::report::RenderedReport& out, qv::report::PageSink& sink, int keepPages, QString* error = nullptr) const;

  // Renders and sends the pages to DeviceType: the preview window (modal), the printer named by
  // PrinterName (through the print dialog only with ShowPrintDialog), or the file TextFileName.
  // False with *error on failure; a preview closed, a print dialog cancelled or an empty report
  // is no failure. The preview hook replaces the preview window
  // (tests, scripted runs). While the report is made a wait window offers Cancel: a print
  // cancelled there ends at once, prints nothing and is no failure (Cancelled() says so).
  bool Cancelled() const { return cancelled_; }
  bool Print(QWidget* parent, QString* error = nullptr);
  // Whether the user may print this report (the print right of its window); none: he may. A
  // report he may not print is neither shown nor printed nor written to a file: Print answers
  // false with *error the refusal, and the designer's preview offers no printing.
  std::function<bool()> PrintRight;
  bool MayPrint() const { return !PrintRight || PrintRight(); }
  std::function<void(const qv::report::RenderedReport&)> PreviewHook;
  // The pages of the last Print (for tests and for the caller's checks). A report that went
  // straight to a PDF file or the printer (no print dialog) keeps its first kKeptPages only: its
  // pages were written as they were made. So does a report whose preview window was closed: its
  // pages went with the window.
  static constexpr int kKeptPages = 32;
  const qv::report::RenderedReport& LastOutput() const { return last_; }

 private:
  QVector<qv::report::ReportPipeline*> pipelines_;
  QHash<QString, QVariant> parameters_;
  bool render(qv::report::RenderedReport& out, qv::report::PageSink* sink, int keepPages, QString* error) const;
  // Print's work; made() is called once the pages are made, before any window shows them.
  bool print(QWidget* parent, QString* error, const std::function<void()>& made);
  // A warning naming what of the layout cannot fit its page, when something cannot.
  void WarnOfLayoutFit() const;
  std::function<bool()> progress_;  // the wait window's Cancel while Print makes the report
  mutable bool cancelled_ = false;
  bool setUpPrinter(QPrinter& printer, QString* error) const;
  QString pictureFolder_;
  qv::report::RenderedReport last_;
};
