#include "RbReport.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTimer>

#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/WaitDlg.h"

#include "platform/report/ReportOutputs.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/widgets/MsgDlg.h"

using namespace qv::report;

namespace {
QString& lastReportSaveFolder() {
  static QString folder;
  return folder;
}
}  // namespace

QString ReportSaveFolder() {
  if (!lastReportSaveFolder().isEmpty()) return lastReportSaveFolder();
  if (SysMem && !SysMem->DataPath.isEmpty()) return SysMem->DataPath;
  return QDir::homePath();
}

void RememberReportSaveFolder(const QString& file) {
  lastReportSaveFolder() = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

QString SafeFileName(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (const QChar c : caption) {
    if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
        c == u'|' || c.unicode() < 32 || c.unicode() == 127)
      out += u'-';
    else
      out += c;
  }
  qsizetype i = 0;
  while (i < out.size() && (out[i] == u'.' || out[i].isSpace())) ++i;
  out = out.mid(i).trimmed();
  return out.isEmpty() ? QStringLiteral("report") : out;
}

namespace {
const QDate kDayZero(1899, 12, 30);

// The wait window of a print: up once the report has taken a moment to make, with "Cancel",
// which ends the print at the renderer's next look (a few hundredths of a second later).
class PrintWait {
 public:
  PrintWait() { clock_.start(); }
  bool keepGoing() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    const qint64 now = clock_.elapsed();
    if (now - lastLook_ < 40) return !cancelled();
    lastLook_ = now;
    if (!wait_ && now >= 300) {
      // A window of its own: as a child of the report's window it would be disabled with it,
      // Cancel too, when it disables the program's other windows.
      wait_ = std::make_unique<TfrmWaitDlg>(nullptr);
      wait_->SelectAnimation(TfrmWaitDlg::Animation::FindFile);
      wait_->SetWaitText(QStringLiteral("Preparing the report's pages"));
      wait_->ShowCancel();
      wait_->show();
    }
    QCoreApplication::processEvents();
    return !cancelled();
  }

 private:
  bool cancelled() const { return wait_ && wait_->Cancelled(); }
  QElapsedTimer clock_;
  qint64 lastLook_ = 0;
  std::unique_ptr<TfrmWaitDlg> wait_;
};
}

double DateTimeToDayNumber(const QDateTime& when) {
  if (!when.isValid()) return 0;
  const double days = double(kDayZero.daysTo(when.date()));
  const double frac = when.time().msecsSinceStartOfDay() / 86400000.0;
  return days + frac;
}

QDateTime DayNumberToDateTime(double days) {
  if (days == 0) return {};
  const qint64 whole = qint64(std::floor(days));
  const double frac = days - double(whole);
  return QDateTime(kDayZero.addDays(whole), QTime(0, 0).addMSecs(int(std::llround(frac * 86400000.0)) % 86400000));
}

void TRbReport::AddPipeline(ReportPipeline* pipeline) {
  if (pipeline && !pipelines_.contains(pipeline)) pipelines_.append(pipeline);
}

void TRbReport::RemovePipeline(ReportPipeline* pipeline) { pipelines_.removeAll(pipeline); }

bool TRbReport::LoadTemplate(const QByteArray& json, const QString& name, QString* error) {
  auto layout = ReportLayout::fromJsonBytes(json, error);
  if (!layout) return false;
  Template = std::move(*layout);
  TemplateName = name;
  Loaded = true;
  ShowPrintDialog = Template.printDialog;
  return true;
}

bool TRbReport::Render(RenderedReport& out, QString* error) const { return render(out, nullptr, 0, error); }

bool TRbReport::Render(RenderedReport& out, PageSink& sink, int keepPages, QString* error) const {
  return render(out, &sink, keepPages, error);
}

bool TRbReport::render(RenderedReport& out, PageSink* sink, int keepPages, QString* error) const {
  if (!Loaded) {
    if (error) *error = QStringLiteral("No report format loaded !");
    return false;
  }
  ReportRenderer r(Template);
  if (sink) r.setPageSink(sink, keepPages);
  for (auto* p : pipelines_) r.addPipeline(p);
  for (auto it = parameters_.cbegin(); it != parameters_.cend(); ++it) r.setParameter(it.key(), it.value());
  r.setTitle(DocumentName);
  if (PrintDate.isValid()) r.setPrintDate(QDateTime(PrintDate, QTime::currentTime()));
  if (!pictureFolder_.isEmpty()) r.setPictureFolder(pictureFolder_);
  if (progress_) r.setProgress(progress_);
  if (!r.render(out)) {
    cancelled_ = r.cancelled();
    if (error) *error = r.error();
    return false;
  }
  return true;
}

QString NoPrinterMessage() {
  return QStringLiteral("No printer is set up on this computer, so the report cannot be printed.\n\n"
                        "To keep it, tick \"Print to file\" and press Print: the file type \"Portable Document "
                        "Format (*.pdf)\" writes a PDF, which any computer with a printer can print.");
}

bool TRbReport::setUpPrinter(QPrinter& printer, QString* error) const {
  if (!PrinterName.isEmpty()) printer.setPrinterName(PrinterName);
  printer.setDocName(DocumentName);
  if (PrinterHook) PrinterHook(printer);
  // No printer and no file to print to (without a print system the printer is a PDF writer
  // without a file); the print dialog offers a file itself.
  if (!ShowPrintDialog && printer.outputFileName().isEmpty() && QPrinterInfo::availablePrinterNames().isEmpty()) {
    if (error) *error = NoPrinterMessage();
    return false;
  }
  if (printer.isValid()) return true;
  if (error) *error = QStringLiteral("Printer %1 is not available !").arg(PrinterName);
  return false;
}

void TRbReport::WarnOfLayoutFit() const {
  // A stored layout the designer would not save (imported, or from an older program) still
  // prints, but never silently wrong.
  if (!Loaded) return;
  const QStringList problems = Template.fitProblems();
  if (problems.isEmpty()) return;
  ShowWarning(QStringLiteral("The report format \"%1\" cannot print as designed, so the print will be wrong:\n\n%2\n\n"
                             "Correct it in the report designer.")
                  .arg(TemplateName.isEmpty() ? Template.name : TemplateName, problems.join(u'\n')));
}

bool TRbReport::Print(QWidget* parent, QString* error) {
  if (!MayPrint()) {
    last_ = RenderedReport();
    if (error) *error = NoPrintRightMessage();
    return false;
  }
  // While the report is made, the wait window offers Cancel; a print cancelled is no failure.
  auto wait = std::make_shared<PrintWait>();
  progress_ = [wait] { return wait->keepGoing(); };
  cancelled_ = false;
  const bool ok = print(parent, error, [&] { wait.reset(); progress_ = nullptr; });
  progress_ = nullptr;
  if (!ok && cancelled_) {
    if (error) error->clear();
    last_ = RenderedReport();
    ShowInfo(StoppedMessage);
    return true;
  }
  return ok;
}

bool TRbReport::print(QWidget* parent, QString* error, const std::function<void()>& made) {
  last_ = RenderedReport();
  WarnOfLayoutFit();
  // A PDF file and a printer without the print dialog take the pages as they are made.
  if (DeviceType.compare(QLatin1String("PDFFile"), Qt::CaseInsensitive) == 0 && !TextFileName.isEmpty()) {
    PdfPageStream pdf(TextFileName);
    if (!Render(last_, pdf, kKeptPages, error)) {
      pdf.discard();
      return false;
    }
    made();
    if (pdf.pageCount() == 0) return true;
    if (!pdf.finish(last_)) {
      if (error) *error = pdf.error();
      return false;
    }
    return true;
  }
  const bool toPrinter = DeviceType.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0;
  if (toPrinter && !ShowPrintDialog) {
    QPrinter printer(QPrinter::HighResolution);
    if (!setUpPrinter(printer, error)) return false;
    PrinterPageStream out(printer);
    if (!Render(last_, out, kKeptPages, error)) {
      // Stopped or cancelled: the pages sent so far are taken back from the printer.
      printer.abort();
      return false;
    }
    made();
    if (last_.pageCount() == 0) return true;
    if (!out.finish()) {
      if (error) *error = out.error().isEmpty() ? QStringLiteral("Printing to %1 failed !").arg(printer.printerName()) : out.error();
      return false;
    }
    return true;
  }
  if (!Render(last_, error)) return false;
  made();
  if (DeviceType.compare(QLatin1String("Screen"), Qt::CaseInsensitive) == 0) {
    if (PreviewHook) {
      PreviewHook(last_);
      return true;
    }
    {
      ReportPreview dlg(last_, parent);
      dlg.setObjectName(QStringLiteral("frmPreview"));
      dlg.setWindowTitle(DocumentName.isEmpty() ? last_.title : DocumentName);
      if (!PrinterName.isEmpty()) dlg.preview()->printer().setPrinterName(PrinterName);
      dlg.preview()->printer().setDocName(DocumentName);
      dlg.preview()->setPrintDialogEnabled(ShowPrintDialog);
      dlg.preview()->setZoomMode(ReportPreviewWidget::ZoomMode::PageWidth);
      // As wide as the screen and below the main window's menu and tool bars, as every window
      // opens, so the menu stays in sight while the preview is open.
      dlg.setWindowState(dlg.windowState() & ~Qt::WindowMaximized);
      if (const QScreen* s = dlg.screen() ? dlg.screen() : QGuiApplication::primaryScreen()) dlg.resize(s->availableGeometry().size());
      PlaceInMainWorkArea(&dlg);
      QTimer::singleShot(0, &dlg, [&dlg] { PlaceInMainWorkArea(&dlg); });  // again with its frame known
      dlg.exec();
    }
    // The pages go with the window: the document is kept as a print to a file keeps it (its
    // first pages), and the memory the rest took is given back to the system.
    last_.keepFirstPages(kKeptPages);
    GiveBackMemory();
    return true;
  }
  if (last_.pageCount() == 0) return true;
  if (toPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    if (!setUpPrinter(printer, error)) return false;
    bool printed;
    QString why;
    if (ShowPrintDialog) {
      if (!AskPrintDialog(last_, printer, parent, PrintDialogHook)) return true;
      printed = PrintChosenPages(last_, printer, &why);
    } else {
      printed = PrintReport(last_, printer, 0, 0, false, &why);
    }
    if (!printed) {
      if (error) *error = why.isEmpty() ? QStringLiteral("Printing to %1 failed !").arg(printer.printerName()) : why;
      return false;
    }
    return true;
  }
  if (TextFileName.isEmpty()) {
    if (error) *error = QStringLiteral("No output file given !");
    return false;
  }
  return ExportToDevice(last_, DeviceType, TextFileName, error);
}
