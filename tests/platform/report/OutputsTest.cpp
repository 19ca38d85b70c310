// The outputs read back by outside readers: PDF through pdftotext and pdfinfo, XLSX through
// unzip, and the HTML, RTF, text, CSV and image files; printing through a PDF printer.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <malloc.h>

#include "ReportFixtures.h"
#include "TestPrintQueue.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportOutputs.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

using namespace qv::report;
using namespace rptest;

namespace {

// Runs a reader; the test fails on a missing tool, a time-out or a failed exit.
QByteArray RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return {};
  }
  return p.readAllStandardOutput();
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A grouped listing of 120 rows over three pages with a line and a box on every page.
RenderedReport OutputsListing() {
  ReportLayout l = BaseLayout();
  l.groups << GroupDef{"Class", "CLASS", false, false, false};
  ReportItem line;
  line.kind = ItemKind::Line;
  line.width = 1900;
  line.y = 90;
  line.height = 0;
  l.bands[0].items << line;
  l.bands << MakeBand(BandKind::GroupHeader, 50, {Text("Class {CLASS}")}, "Class")
          << MakeBand(BandKind::Detail, 50, {Field("CODE", 0, 0, 300), Field("NAME", 300, 0), Field("MARK", 1000, 0, 200)})
          << MakeBand(BandKind::GroupFooter, 50, {Text("Total, {CLASS}", 0, 0), Text("{Sum(MARK)}", 1000, 0, 200)}, "Class");
  auto data = Students({{"1A", 60}, {"1B", 55}});
  ReportRenderer r(l);
  r.addPipeline(data.get());
  r.setTitle("Class Listing");
  RenderedReport doc;
  if (!r.render(doc)) qWarning("%s", qPrintable(r.error()));
  return doc;
}

}  // namespace

class OutputsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void pageFileNames_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("expected");
    QTest::newRow("htm") << "/tmp/report.htm" << 1 << "/tmp/report0001.htm";
    QTest::newRow("jpg page 12") << "out.jpg" << 12 << "out0012.jpg";
    QTest::newRow("dotted folder, no extension") << "/a.b/report" << 3 << "/a.b/report0003";
  }
  void pageFileNames() {
    QFETCH(QString, file);
    QFETCH(int, page);
    QFETCH(QString, expected);
    QCOMPARE(PageFileName(file, page), expected);
  }

  void pdfReadsBack() {
    const RenderedReport doc = OutputsListing();
    QCOMPARE(doc.pageCount(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath("listing.pdf");
    QString err;
    QVERIFY2(ExportPdf(doc, file, &err), qPrintable(err));
    const QString info = QString::fromUtf8(RunTool("pdfinfo", {file}));
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+3\\n")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Title:\\s+Class Listing\\n")), qPrintable(info));
    QVERIFY(info.contains("595 x 842 pts (A4)"));
    const QString page2 = QString::fromUtf8(RunTool("pdftotext", {"-layout", "-f", "2", "-l", "2", file, "-"}));
    QVERIFY2(page2.contains("Page 2 of 3"), qPrintable(page2));
    QVERIFY(page2.contains("Student 52"));
    QVERIFY(!page2.contains("Student 1 "));
    const QString all = QString::fromUtf8(RunTool("pdftotext", {"-layout", file, "-"}));
    QVERIFY(all.contains(QRegularExpression("Total, 1A\\s+1830")));  // 1 + ... + 60
    QVERIFY(all.contains(QRegularExpression("S0115\\s+Student 115\\s+115")));
  }

  // The writer's page buffers are kept for the next page and the next document, not given back to
  // the system and taken again page by page: a block as large as a page's buffers, taken after a
  // PDF file was written, comes from what the heap kept.
  void pdfPageBuffersKept() {
    QTemporaryDir dir;
    QString err;
    QVERIFY2(ExportPdf(OutputsListing(), dir.filePath("listing.pdf"), &err), qPrintable(err));
    const struct mallinfo2 before = mallinfo2();
    constexpr size_t kBlock = size_t(12) << 20;
    auto* block = static_cast<volatile char*>(std::malloc(kBlock));
    QVERIFY(block);
    block[0] = 1;
    block[kBlock - 1] = 1;
    const struct mallinfo2 taken = mallinfo2();
    std::free(const_cast<char*>(block));
    QCOMPARE(taken.hblks, before.hblks);  // not a mapping of its own
    QCOMPARE(taken.arena, before.arena);  // the heap did not grow for it
  }

  // A page drawn again draws its texts from the glyphs kept the first time: the same pixels, on a
  // screen (fonts magnified under a scaled painter) and at 600 dots per inch (fonts as they are).
  void pageDrawnAgainIsTheSame_data() {
    QTest::addColumn<int>("dpi");
    QTest::newRow("screen") << 96;
    QTest::newRow("600 dpi") << 600;
  }
  void pageDrawnAgainIsTheSame() {
    QFETCH(int, dpi);
    const RenderedReport doc = OutputsListing();
    PagePainter painter(doc);
    // One device, as a printer's or a PDF writer's pages share theirs.
    QImage image(1400, 1000, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    auto draw = [&] {
      image.fill(Qt::white);
      QPainter p(&image);
      painter.paint(p, 1, dpi / 254.0);
      p.end();
      return image.copy();
    };
    const QImage first = draw();
    QCOMPARE(draw(), first);
    // Texts were drawn at all.
    QVERIFY(first != [&] {
      QImage blank(first.size(), first.format());
      blank.fill(Qt::white);
      return blank;
    }());
  }

  // Printing without a dialog through a printer that writes PDF.
  void printerWritesPages() {
    const RenderedReport doc = OutputsListing();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    QVERIFY(PrintReport(doc, printer, 2, 3));
    const QString info = QString::fromUtf8(RunTool("pdfinfo", {dir.filePath("printed.pdf")}));
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+2\\n")), qPrintable(info));
    const QString text = QString::fromUtf8(RunTool("pdftotext", {dir.filePath("printed.pdf"), "-"}));
    QVERIFY(text.contains("Page 3 of 3"));
    QVERIFY(!text.contains("Page 1 of 3"));
  }

  // A print to a CUPS queue that refuses jobs (cupsreject) is not printed and says so in the
  // queue's words, naming it; a queue that takes jobs gets the job. Also a queue that stops taking
  // jobs, or goes, while the pages are made: the print system's answer to the job tells.
  void printToAQueue_data() {
    // 0 takes jobs, 1 refuses them before, 2 refuses them once the pages are made, 3 is removed
    // then, 4 is stopped (it takes jobs, which wait until it prints again)
    QTest::addColumn<int>("when");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("said");  // in the message, besides the queue's name
    QTest::newRow("taking jobs") << 0 << QString() << QStringList{};
    QTest::newRow("stopped") << 4 << QString() << QStringList{};
    QTest::newRow("refusing, with a reason") << 1 << "Paper jam in tray 2" << QStringList{"not accepting jobs", "Paper jam in tray 2"};
    QTest::newRow("refusing") << 1 << QString() << QStringList{"not accepting jobs"};
    QTest::newRow("refusing once the pages are made") << 2 << "Toner empty" << QStringList{"not accepting jobs", "Toner empty"};
    // (Whatever the print system says of a queue that is not there.)
    QTest::newRow("removed once the pages are made") << 3 << QString() << QStringList{};
  }
  void printToAQueue() {
    QFETCH(int, when);
    QFETCH(QString, reason);
    QFETCH(QStringList, said);
    TestPrintQueue queue;
    if (!queue.skipReason().isEmpty()) QSKIP(qPrintable(queue.skipReason()));
    if (when == 1) QVERIFY(queue.reject(reason));
    if (when == 4) QVERIFY(queue.stop());
    const RenderedReport doc = OutputsListing();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue.name());
    QCOMPARE(printer.printerName(), queue.name());
    PrinterPageStream out(printer);
    bool ok = true;
    for (const RenderedPage& page : doc.pages) ok = ok && out.page(doc, page);
    if (when == 2) QVERIFY(queue.reject(reason));
    if (when == 3) QVERIFY(QProcess::execute("lpadmin", {"-x", queue.name()}) == 0);
    ok = ok && out.finish();
    const bool taken = when == 0 || when == 4;
    QCOMPARE(ok, taken);
    QVERIFY2(out.error().isEmpty() == taken, qPrintable(out.error()));
    QCOMPARE(queue.jobs(), taken ? 1 : 0);
    if (taken) return;
    QVERIFY2(out.error().contains(QString("\"%1\"").arg(queue.name())), qPrintable(out.error()));
    QVERIFY2(!out.error().section("The printer says:", 1).trimmed().isEmpty(), qPrintable(out.error()));
    for (const QString& words : said) QVERIFY2(out.error().contains(words), qPrintable(out.error()));
    // The same through the one call that prints a report.
    if (when == 1) {
      QString error;
      QVERIFY(!PrintReport(doc, printer, 0, 0, false, &error));
      QCOMPARE(error, out.error());
      QCOMPARE(queue.jobs(), 0);
    }
  }

  // The preview's Print to a queue that refuses jobs says so in an error box and is no print.
  void previewPrintRefusedByTheQueue() {
    TestPrintQueue queue;
    if (!queue.skipReason().isEmpty()) QSKIP(qPrintable(queue.skipReason()));
    QVERIFY(queue.reject("Paper jam in tray 2"));
    ReportPreviewWidget preview;
    preview.setDocument(OutputsListing());
    preview.printer().setPrinterName(queue.name());
    preview.setPrintDialogEnabled(false);
    QSignalSpy printed(&preview, &ReportPreviewWidget::printed), failed(&preview, &ReportPreviewWidget::printFailed);
    qvtest::MessageRecorder msgs;
    QVERIFY(!preview.print());
    QCOMPARE(printed.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(msgs.errors.size(), 1);
    QVERIFY2(msgs.errors.first().contains(queue.name()) && msgs.errors.first().contains("Paper jam in tray 2"), qPrintable(msgs.errors.first()));
    QCOMPARE(queue.jobs(), 0);
    // Taken again, the queue gets the print and nothing is said.
    QVERIFY(queue.accept());
    QVERIFY(preview.print());
    QCOMPARE(printed.count(), 1);
    QCOMPARE(msgs.Texts.size(), 1);
    QCOMPARE(queue.jobs(), 1);
  }

  // With the print dialog, cancelling it prints nothing.
  void printDialogCancelled() {
    const RenderedReport doc = OutputsListing();
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("never.pdf"));
    bool sawDialog = false;
    QTimer::singleShot(200, [&] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        sawDialog = true;
        w->close();
      }
    });
    QVERIFY(!PrintReportWithDialog(doc, printer, nullptr));
    QVERIFY(sawDialog);
    QVERIFY(!QFile::exists(dir.filePath("never.pdf")));
  }

  void xlsxReadsBack() {
    const RenderedReport doc = OutputsListing();
    QTemporaryDir dir;
    const QString file = dir.filePath("listing.xlsx");
    QString err;
    QVERIFY2(ExportXlsx(doc, file, &err), qPrintable(err));
    const QString strings = QString::fromUtf8(RunTool("unzip", {"-p", file, "xl/sharedStrings.xml"}));
    QVERIFY(strings.contains("<t>Student 115</t>"));
    QVERIFY(strings.contains("<t>Total, 1A</t>"));
    const QString sheet = QString::fromUtf8(RunTool("unzip", {"-p", file, "xl/worksheets/sheet1.xml"}));
    // Marks are numbers in their own column; the codes and names are text.
    QVERIFY2(sheet.contains("<v>1830</v>"), qPrintable(sheet.left(2000)));
    QVERIFY2(sheet.contains(QRegularExpression("<c r=\"C3\"[^>]*><v>1</v></c>")), qPrintable(sheet.left(1500)));
    QVERIFY(sheet.contains(QRegularExpression("<c r=\"A4\" t=\"s\">")));
    // It prints as the report: A4 portrait, a page break before the first row of pages 2 and 3.
    QVERIFY2(sheet.contains(QRegularExpression("<pageSetup paperSize=\"9\" scale=\"\\d+\" orientation=\"portrait\"/>")),
             qPrintable(sheet.right(800)));
    int firstRowOfPage3 = 0;
    for (int p = 0; p < 2; ++p) firstRowOfPage3 += int(TextRows(doc.pages[p]).size());
    const int firstRowOfPage2 = int(TextRows(doc.pages[0]).size());
    QVERIFY2(sheet.contains(QString("<rowBreaks count=\"2\" manualBreakCount=\"2\"><brk id=\"%1\" max=\"16383\" man=\"1\"/>"
                                    "<brk id=\"%2\" max=\"16383\" man=\"1\"/></rowBreaks>")
                                .arg(firstRowOfPage2).arg(firstRowOfPage3)),
             qPrintable(sheet.right(800)));
    // A number printed with decimals keeps them as its cell format.
    RenderedReport money = doc;
    money.pages = {RenderedPage{{money.pages[0].items.last()}}};
    money.pages[0].items[0].kind = Primitive::Text;
    money.pages[0].items[0].text = "1,234.50";
    money.pages[0].items[0].numeric = true;
    money.pages[0].items[0].number = 1234.5;
    QVERIFY(ExportXlsx(money, dir.filePath("money.xlsx"), &err));
    const QString styles = QString::fromUtf8(RunTool("unzip", {"-p", dir.filePath("money.xlsx"), "xl/styles.xml"}));
    QVERIFY2(styles.contains("formatCode=\"#,##0.00\""), qPrintable(styles.left(800)));
    const QString moneySheet = QString::fromUtf8(RunTool("unzip", {"-p", dir.filePath("money.xlsx"), "xl/worksheets/sheet1.xml"}));
    QVERIFY(moneySheet.contains(QRegularExpression("<c r=\"A1\" s=\"1\"><v>1234.5</v></c>")));
  }

  // A cell is a number only when its value was numeric: text that looks like a number in some
  // reading ("Nan", "1,2", "2E3", a long code) stays exactly as printed, and a whole number too
  // long for a double's digits is written as text rather than rounded.
  void xlsxNumbersOnlyFromNumericValues() {
    ReportLayout l;
    l.pipeline = "plMaster";
    l.bands << MakeBand(BandKind::Detail, 50, {Field("V")});
    const QVector<QVariant> values = {QString("Nan"), QString("Inf"), QString("1,2"), QString("3,4,5"), QString("2E3"),
                                      QString("123456789012345678"), QString("007"), QString("-0"), 42, 1234.5,
                                      qlonglong(123456789012345678)};
    MemoryPipeline data("plMaster", {"V"});
    for (const auto& v : values) data.appendRow({v});
    ReportRenderer r(l);
    r.addPipeline(&data);
    RenderedReport doc;
    QVERIFY2(r.render(doc), qPrintable(r.error()));
    QTemporaryDir dir;
    const QString file = dir.filePath("values.xlsx");
    QString err;
    QVERIFY2(ExportXlsx(doc, file, &err), qPrintable(err));
    const QString strings = QString::fromUtf8(RunTool("unzip", {"-p", file, "xl/sharedStrings.xml"}));
    const QString sheet = QString::fromUtf8(RunTool("unzip", {"-p", file, "xl/worksheets/sheet1.xml"}));
    for (int i = 0; i < 8; ++i) {
      const QString text = values[i].toString();
      QVERIFY2(strings.contains("<t>" + text + "</t>"), qPrintable(text));
      QVERIFY2(sheet.contains(QRegularExpression(QString("<c r=\"A%1\" t=\"s\">").arg(i + 1))), qPrintable(text));
    }
    QVERIFY2(sheet.contains(QRegularExpression("<c r=\"A9\"[^>]*><v>42</v></c>")), qPrintable(sheet));
    QVERIFY2(sheet.contains(QRegularExpression("<c r=\"A10\"[^>]*><v>1234.5</v></c>")), qPrintable(sheet));
    QVERIFY(strings.contains("<t>123456789012345678</t>"));
    QVERIFY(sheet.contains(QRegularExpression("<c r=\"A11\" t=\"s\">")));
  }

  // A text the page wrapped is one cell of the workbook, as the text stood: a line wrapped at a
  // blank joined by that blank, a word broken in the middle joined again, the text's own line
  // breaks (and empty lines) kept; the cell wraps in the workbook.
  void xlsxWrappedTextAsItStood_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("wrapped at blanks") << "Pengawas perpustakaan yang rajin dan amanah" << 400;
    QTest::newRow("two blanks where it wrapped") << "Pengawas  perpustakaan  yang  rajin" << 400;
    QTest::newRow("own line breaks") << "Baris satu\nBaris dua" << 1500;
    QTest::newRow("an empty line") << "Satu\n\nTiga yang panjang sekali dan dibalut" << 400;
    QTest::newRow("a word broken inside") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJ" << 300;
  }
  void xlsxWrappedTextAsItStood() {
    QFETCH(QString, text);
    QFETCH(int, width);
    ReportItem memo = Field("NOTE", 0, 0, width, 50);
    memo.kind = ItemKind::Memo;
    memo.stretch = true;
    ReportLayout l;
    l.pipeline = "plMaster";
    l.bands << MakeBand(BandKind::Detail, 60, {Field("CODE", 1000, 0, 300), memo});
    MemoryPipeline data("plMaster", {"CODE", "NOTE"}, {{"S0001", text}, {"S0002", "Pendek"}});
    ReportRenderer r(l);
    r.addPipeline(&data);
    RenderedReport doc;
    QVERIFY2(r.render(doc), qPrintable(r.error()));
    QVERIFY2(doc.pageLines(0).size() > 2, qPrintable(doc.pageLines(0).join(u'|')));  // printed on several lines
    QTemporaryDir dir;
    const QString file = dir.filePath("note.xlsx");
    QString err;
    QVERIFY2(ExportXlsx(doc, file, &err), qPrintable(err));
    QStringList strings;
    static const QRegularExpression t("<t[^>]*>(.*?)</t>", QRegularExpression::DotMatchesEverythingOption);
    for (const auto& m : t.globalMatch(QString::fromUtf8(RunTool("unzip", {"-p", file, "xl/sharedStrings.xml"}))))
      strings << m.captured(1);
    QCOMPARE(strings, (QStringList{text, "S0001", "Pendek", "S0002"}));
    const QString styles = QString::fromUtf8(RunTool("unzip", {"-p", file, "xl/styles.xml"}));
    QVERIFY2(styles.contains("wrapText=\"1\""), qPrintable(styles));
  }

  // A page with no text (a picture or a drawing only) keeps its printed page in the workbook as
  // one empty row, so the pages after it still start where the report's do.
  void xlsxPageWithoutText() {
    RenderedReport doc;
    doc.fonts = {FontSpec{}};
    for (const QString& t : {QString("first"), QString(), QString("third")}) {
      RenderedPage page;
      Primitive p;
      if (t.isEmpty()) {
        p.kind = Primitive::Rect;
        p.penWidth = 3;
      }
      p.text = t;
      p.rect = QRect(100, 100, 500, 50);
      page.items << p;
      doc.pages << page;
    }
    QTemporaryDir dir;
    QString err;
    QVERIFY2(ExportXlsx(doc, dir.filePath("p.xlsx"), &err), qPrintable(err));
    const QString sheet = QString::fromUtf8(RunTool("unzip", {"-p", dir.filePath("p.xlsx"), "xl/worksheets/sheet1.xml"}));
    QVERIFY2(sheet.contains(QRegularExpression("<c r=\"A3\" t=\"s\">")), qPrintable(sheet));
    QVERIFY2(sheet.contains("<brk id=\"1\" max=\"16383\" man=\"1\"/><brk id=\"2\" max=\"16383\" man=\"1\"/>"),
             qPrintable(sheet));
  }

  // PNG pages are compressed: a page of a listing takes a small fraction of its raw pixels
  // (1240 x 1754 at 150 dots per inch, 6.5 MB raw).
  void pngPagesCompressed() {
    const RenderedReport doc = OutputsListing();
    QTemporaryDir dir;
    QString err;
    QVERIFY2(ExportToDevice(doc, "GraphicFile", dir.filePath("page.png"), &err), qPrintable(err));
    const QFileInfo page(dir.filePath("page0001.png"));
    QVERIFY(page.exists());
    QVERIFY2(page.size() < 400 * 1024, qPrintable(QString::number(page.size())));
    QCOMPARE(QImage(page.filePath()).size(), QSize(1241, 1754));
  }

  void htmlOneFilePerPage() {
    const RenderedReport doc = OutputsListing();
    QTemporaryDir dir;
    QStringList files;
    QString err;
    QVERIFY2(ExportHtml(doc, dir.filePath("report.htm"), false, &err, &files), qPrintable(err));
    QCOMPARE(files, (QStringList{dir.filePath("report0001.htm"), dir.filePath("report0002.htm"),
                                 dir.filePath("report0003.htm")}));
    const QString p1 = QString::fromUtf8(ReadFile(files[0]));
    QVERIFY(p1.contains("<td style=\"padding:0 6px;text-align:left;"));
    QVERIFY(p1.contains(">Student 1</td>"));
    files.clear();
    QVERIFY(ExportHtml(doc, dir.filePath("layer.html"), true, &err, &files));
    QCOMPARE(files.size(), 3);
    const QString l3 = QString::fromUtf8(ReadFile(dir.filePath("layer0003.html")));
    QVERIFY(l3.contains("position:absolute;left:110.0mm;top:277.0mm;"));  // the page footer
    QVERIFY(l3.contains(">Page 3 of 3</div>"));
  }

  void textAndCsv() {
    RenderedReport doc = OutputsListing();
    QTemporaryDir dir;
    QVERIFY(ExportText(doc, dir.filePath("r.txt"), TextFileType::FixedLength));
    const QString text = QString::fromUtf8(ReadFile(dir.filePath("r.txt")));
    QCOMPARE(text.count('\f'), 2);
    const QStringList lines = text.split("\r\n");
    // Left margin 10 mm = 4 characters; the name column starts 30 mm later (12 characters).
    QVERIFY2(lines.contains("    S0001       Student 1                  1"), qPrintable(lines.mid(0, 6).join("|\n")));
    // A text with a comma and a quote is quoted in CSV.
    doc.pages[0].items[0].text = "He said \"hi\", then";
    QVERIFY(ExportText(doc, dir.filePath("r.csv"), TextFileType::CommaSeparated));
    // UTF-8 with its mark, which a spreadsheet needs to read Chinese script right.
    const QByteArray bytes = ReadFile(dir.filePath("r.csv"));
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"), bytes.left(8).toHex().constData());
    const QStringList csv = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    QCOMPARE(csv[0], QString("\"He said \"\"hi\"\", then\""));
    QVERIFY(csv.contains("S0002,Student 2,2"));
    QVERIFY(csv.contains("\"Total, 1A\",1830"));
    // A text a spreadsheet would run as a formula is written inert; a negative figure stays a figure.
    doc.pages[0].items[0].text = "=HYPERLINK(\"http://x\",\"y\")";
    QVERIFY(ExportText(doc, dir.filePath("f.csv"), TextFileType::CommaSeparated));
    QCOMPARE(QString::fromUtf8(ReadFile(dir.filePath("f.csv")).mid(3)).split("\r\n")[0],
             QString("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""));
    doc.pages[0].items[0].text = "-12.50";
    QVERIFY(ExportText(doc, dir.filePath("n.csv"), TextFileType::CommaSeparated));
    QCOMPARE(QString::fromUtf8(ReadFile(dir.filePath("n.csv")).mid(3)).split("\r\n")[0], QString("-12.50"));
    // Latin-1 on request, for readers that want it.
    doc.pages[0].items[0].text = QString::fromUtf8("Caf\xc3\xa9");
    QVERIFY(ExportText(doc, dir.filePath("l1.csv"), TextFileType::CommaSeparated, nullptr, QStringConverter::Latin1));
    QVERIFY(ReadFile(dir.filePath("l1.csv")).startsWith("Caf\xe9\r\n"));
  }

  // Rows set closer than a line printer's lines each get a line of their own, and columns set
  // closer than their texts are spread so that no two run together and each stays in its column.
  void textRowsOwnLinesAligned() {
    RenderedReport doc;
    doc.pages.resize(1);
    const auto add = [&doc](const QString& text, int x, int y, int width, HAlign align) {
      Primitive p;
      p.kind = Primitive::Text;
      p.rect = QRect(x, y, width, 28);
      p.text = text;
      p.align = align;
      doc.pages[0].items.append(p);
    };
    for (int r = 0; r < 5; ++r) {  // an attendance sheet: number, name, a letter per day
      const int y = 100 + 28 * r;
      add(QString::number(r + 8), 0, y, 30, HAlign::Right);
      add(QStringLiteral("Murid %1").arg(r + 1), 30, y, 100, HAlign::Left);
      for (int d = 0; d < 3; ++d) add(d == r % 3 ? QStringLiteral("S") : QStringLiteral("H"), 130 + 25 * d, y, 25, HAlign::Center);
    }
    const QStringList lines = ReportAsText(doc).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    for (int r = 0; r < 5; ++r) {
      QVERIFY2(lines[r].contains(QStringLiteral("Murid %1").arg(r + 1)), qPrintable(lines.join(u'\n')));
      QCOMPARE(lines[r].simplified(), QStringLiteral("%1 Murid %2 %3 %4 %5")
                                          .arg(r + 8)
                                          .arg(r + 1)
                                          .arg(r % 3 == 0 ? "S" : "H", r % 3 == 1 ? "S" : "H", r % 3 == 2 ? "S" : "H"));
      QCOMPARE(lines[r].indexOf(QStringLiteral("Murid")), lines[0].indexOf(QStringLiteral("Murid")));
      QCOMPARE(lines[r].size(), lines[0].size());
    }
  }

  void rtfAndImages() {
    const RenderedReport doc = OutputsListing();
    QTemporaryDir dir;
    QString err;
    QVERIFY2(ExportToDevice(doc, "RTFFile", dir.filePath("r.rtf"), &err), qPrintable(err));
    const QByteArray rtf = ReadFile(dir.filePath("r.rtf"));
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(rtf.endsWith("}\n"));
    // One section, starting a new page, for each page of the report.
    QCOMPARE(rtf.count("\\sect\\sectd\\sbkpage"), 2);
    QCOMPARE(rtf.count("\\sectd"), 3);
    QVERIFY(rtf.contains(" Student 115\\par"));
    QCOMPARE(rtf.count('{'), rtf.count('}'));
    QStringList files;
    QVERIFY(ExportImages(doc, dir.filePath("page.jpg"), "JPG", 100, &err, &files));
    QCOMPARE(files.size(), 3);
    QImage img(dir.filePath("page0002.jpg"));
    QCOMPARE(img.size(), QSize(827, 1170));  // A4 at 100 dots per inch
    QCOMPARE(img.pixelColor(5, 5), QColor(Qt::white));
    QVERIFY(img.format() != QImage::Format_Indexed8);
  }

  void devices_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("device");
    QTest::newRow("txt") << "txt" << "ReportTextFile";
    QTest::newRow("xls") << "XLS" << "ExcelFile";
    QTest::newRow("jpg") << "jpg" << "GraphicFile";
    QTest::newRow("htm") << "htm" << "HTMLFile";
    QTest::newRow("html") << "html" << "HTMLLayerFile";
    QTest::newRow("pdf") << "pdf" << "PDFFile";
    QTest::newRow("rtf") << "rtf" << "RTFFile";
    QTest::newRow("wk1 is not available") << "wk1" << "";
    QTest::newRow("raf is not available") << "raf" << "";
  }
  void devices() {
    QFETCH(QString, extension);
    QFETCH(QString, device);
    QCOMPARE(DeviceForExtension(extension), device);
  }

  void unavailableDeviceFails() {
    QTemporaryDir dir;
    QString err;
    QVERIFY(!ExportToDevice(OutputsListing(), "LotusFile", dir.filePath("r.wk1"), &err));
    QCOMPARE(err, QString("The output \"LotusFile\" is not available"));
    QVERIFY(!QFile::exists(dir.filePath("r.wk1")));
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!ExportPdf(OutputsListing(), "/nonexistent-folder/x.pdf", &err));
  }
};

QV_REGISTER_TEST(OutputsTest)
#include "OutputsTest.moc"
