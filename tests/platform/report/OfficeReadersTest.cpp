// Every file output of the engine read back as the receiving office reads it, compared with the
// engine's own PDF: the same pages, each page's rows of text in the same order, numbers kept as
// numbers and codes as the same text. The RTF and the workbook go through LibreOffice in headless
// mode (Writer and Calc print to PDF, Calc saves CSV); HTML, text, CSV and page images are read
// here.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <memory>

#include "ReportFixtures.h"
#include "platform/report/ReportOutputs.h"
#include "platform/report/ReportRenderer.h"
#include "tests/support/TestRegistry.h"

using namespace qv::report;
using namespace rptest;

namespace {

const QString kMalay = QStringLiteral("Senarai Murid Mengikut Kelas Tahun Semasa");
const QString kChinese = QStringLiteral("学生名单：一年级甲班，王小明，李美玲");

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program to its end; the output, or an empty array with the reason in *error.
QByteArray Run(const QString& program, const QStringList& args, int timeoutMs = 60000, QString* error = nullptr) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    const QString why = QStringLiteral("%1 failed: %2 %3").arg(program, p.errorString(),
                                                               QString::fromLocal8Bit(p.readAllStandardError()));
    if (error) *error = why;
    qWarning("%s", qPrintable(why));
    p.kill();
    p.waitForFinished(5000);
    return {};
  }
  return p.readAllStandardOutput();
}

QString Squeezed(QString s) {
  s.remove(QRegularExpression(QStringLiteral("\\s")));
  return s;
}

// A row of a page as a reader sees it: its texts left to right with every space taken out (word
// processors and PDF readers split and join words differently; the characters and their order
// are what must agree).
using PageRows = QStringList;

// The rows of every page of a PDF, from the words pdftotext places on it: words whose vertical
// middles lie within 4 points make one row.
QVector<PageRows> PdfRows(const QString& pdf) {
  const QString xhtml = QString::fromUtf8(Run(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"}));
  static const QRegularExpression wordRx(
      QStringLiteral("<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"[-\\d.]+\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
  QVector<PageRows> pages;
  const QStringList pageParts = xhtml.split(QStringLiteral("<page "));
  for (int i = 1; i < pageParts.size(); ++i) {
    struct Word {
      double x, y;
      QString text;
    };
    QVector<Word> words;
    for (auto it = wordRx.globalMatch(pageParts[i]); it.hasNext();) {
      const auto m = it.next();
      QString t = m.captured(4);
      t.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'").replace("&amp;", "&");
      words.append({m.captured(1).toDouble(), (m.captured(2).toDouble() + m.captured(3).toDouble()) / 2, t});
    }
    std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.y < b.y; });
    QVector<QVector<Word>> rows;
    for (const auto& w : words) {
      if (rows.isEmpty() || w.y - rows.last().first().y > 4.0) rows.append(std::remove_reference_t<decltype(rows.last())>());
      rows.last().append(w);
    }
    PageRows page;
    for (auto& r : rows) {
      std::stable_sort(r.begin(), r.end(), [](const Word& a, const Word& b) { return a.x < b.x; });
      QString line;
      for (const auto& w : r) line += w.text;
      page << Squeezed(line);
    }
    pages << page;
  }
  return pages;
}

QStringList AllRows(const QVector<PageRows>& pages) {
  QStringList l;
  for (const auto& p : pages) l << p;
  return l;
}

// One CSV field, and whether it was quoted.
struct CsvField {
  QString text;
  bool quoted = false;
};
QVector<QVector<CsvField>> ParseCsv(const QString& csv, QChar separator) {
  QVector<QVector<CsvField>> rows;
  QVector<CsvField> row;
  CsvField field;
  bool inQuotes = false, any = false;
  for (qsizetype i = 0; i < csv.size(); ++i) {
    const QChar c = csv[i];
    if (inQuotes) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        field.text += '"';
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        field.text += c;
      }
    } else if (c == '"') {
      inQuotes = field.quoted = any = true;
    } else if (c == separator) {
      row.append(field);
      field = {};
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') ++i;
      row.append(field);
      rows.append(row);
      row.clear();
      field = {};
      any = false;
    } else {
      field.text += c;
      any = true;
    }
  }
  if (any || !row.isEmpty()) {
    row.append(field);
    rows.append(row);
  }
  return rows;
}

QVector<CsvField> NonEmpty(const QVector<CsvField>& row) {
  QVector<CsvField> l;
  for (const auto& f : row)
    if (!f.text.isEmpty()) l << f;
  return l;
}

// A grouped listing over several pages in the school's languages: codes that look like numbers
// ("007", "2E3", "1,2", an 18-digit number kept as text), whole marks and fees with two decimals
// and thousands separators, totals per class, a line under the page header and a shaded box
// behind the class heading.
RenderedReport Listing() {
  ReportLayout l;
  l.name = "Listing";
  l.pipeline = "plMaster";
  ReportItem pageNo = Text({}, 1400, 10, 500);
  pageNo.kind = ItemKind::PageNumber;
  pageNo.align = HAlign::Right;
  ReportItem rule;
  rule.kind = ItemKind::Line;
  rule.width = 1900;
  rule.y = 140;
  rule.height = 0;
  rule.penWidth = 3;
  l.bands << MakeBand(BandKind::PageHeader, 160, {Text(kMalay, 0, 0, 1300), Text(kChinese, 0, 60, 1300), rule})
          << MakeBand(BandKind::PageFooter, 60, {pageNo});
  l.groups << GroupDef{"Class", "CLASS", false, false, false};
  ReportItem shade;
  shade.kind = ItemKind::Box;
  shade.x = 0, shade.y = 0, shade.width = 1900, shade.height = 60;
  shade.fillColor = QColor(220, 220, 220);
  shade.penWidth = 0;
  auto right = [](ReportItem it, const QString& format = {}) {
    it.align = HAlign::Right;
    it.format = format;
    return it;
  };
  l.bands << MakeBand(BandKind::GroupHeader, 70, {shade, Text("Kelas {CLASS}", 20, 5, 800)}, "Class")
          << MakeBand(BandKind::Detail, 50,
                      {Field("CODE", 0, 0, 400), Field("NAME", 420, 0, 800), right(Field("MARK", 1250, 0, 200)),
                       right(Field("FEE", 1500, 0, 400), "#,##0.00")})
          << MakeBand(BandKind::GroupFooter, 60,
                      {Text("Jumlah {CLASS}", 0, 0, 800), right(Field("Sum(MARK)", 1250, 0, 200)),
                       right(Field("Sum(FEE)", 1500, 0, 400), "#,##0.00")},
                      "Class");
  auto data = std::make_unique<MemoryPipeline>("plMaster", QStringList{"CLASS", "CODE", "NAME", "MARK", "FEE"});
  const QStringList oddCodes = {"007", "2E3", "1,2", "123456789012345678", "00-12"};
  const QStringList names = {QStringLiteral("Nur Aisyah binti Ahmad"), QStringLiteral("王小明"),
                             QStringLiteral("Muhammad Haziq bin Razak"), QStringLiteral("李美玲"),
                             QStringLiteral("Siti Nurhaliza")};
  int n = 0;
  for (const auto& [cls, count] : QVector<QPair<QString, int>>{{"1A", 48}, {"1B", 45}, {"2A", 30}}) {
    for (int i = 0; i < count; ++i, ++n) {
      const QString code = n < oddCodes.size() ? oddCodes[n] : QStringLiteral("S%1").arg(n, 4, 10, QChar('0'));
      data->appendRow({cls, code, names[n % names.size()] + QStringLiteral(" %1").arg(n), (n * 7) % 100,
                       1000 + n * 12.25});
    }
  }
  ReportRenderer r(l);
  r.addPipeline(data.get());
  r.setTitle("Listing");
  RenderedReport doc;
  if (!r.render(doc)) qWarning("%s", qPrintable(r.error()));
  return doc;
}

// Two landscape pages put together by hand: a heading, a right-aligned number, a picture, a
// framed box with a text in it and a line drawn from its lower right end up to the left.
RenderedReport LandscapeSheet() {
  RenderedReport doc;
  doc.title = "Sheet";
  doc.orientation = Orientation::Landscape;
  doc.pageWidth = 2970;
  doc.pageHeight = 2100;
  doc.fonts = {FontSpec{}};
  for (const QColor c : {QColor(Qt::red), QColor(Qt::blue)}) {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(c);
    doc.images << img;
  }
  for (int i = 0; i < 2; ++i) {
    RenderedPage page;
    auto text = [&](const QString& t, QRect r, HAlign align = HAlign::Left) {
      Primitive p;
      p.text = t;
      p.rect = r;
      p.align = align;
      page.items << p;
    };
    text(QStringLiteral("Laporan Kehadiran Bulanan, halaman %1").arg(i + 1), QRect(100, 100, 1500, 50));
    text(QStringLiteral("%1").arg(1234 + i), QRect(2400, 100, 400, 50), HAlign::Right);
    Primitive picture;
    picture.kind = Primitive::Image;
    picture.image = i;
    picture.rect = QRect(2000 + i * 100, 300, 400, 200);
    Primitive box;
    box.kind = Primitive::Rect;
    box.rect = QRect(100, 1000, 2000, 500);
    box.penWidth = 10;
    Primitive line;
    line.kind = Primitive::Line;
    line.rect = QRect(2800, 1900, -600, -300);
    line.penWidth = 5;
    Primitive rising = line;
    rising.rect = QRect(2300, 2000, 600, -300);
    page.items << picture << box << line << rising;
    text(QStringLiteral("Kotak %1").arg(i + 1), QRect(200, 1100, 600, 50));
    doc.pages << page;
  }
  return doc;
}

// The darkest grey within a millimetre of a point (tenths of a millimetre) of a page image
// rasterised at 50 dots per inch.
int Darkest(const QImage& img, int x, int y) {
  int g = 255;
  const int cx = qRound(x * 50 / 254.0), cy = qRound(y * 50 / 254.0);
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (img.valid(cx + dx, cy + dy)) g = std::min(g, qGray(img.pixel(cx + dx, cy + dy)));
  return g;
}

// Cuts each rendered page into rows the way the engine's file outputs do.
QVector<PageRows> EngineRows(const RenderedReport& doc) {
  QVector<PageRows> pages;
  for (const auto& page : doc.pages) {
    PageRows rows;
    for (const auto& row : TextRows(page)) {
      QString line;
      for (const auto* c : row.cells) line += c->text;
      rows << Squeezed(line);
    }
    pages << rows;
  }
  return pages;
}

// Compares page by page and names the first difference.
QString FirstDifference(const QVector<PageRows>& expected, const QVector<PageRows>& actual) {
  if (expected.size() != actual.size())
    return QStringLiteral("%1 pages instead of %2").arg(actual.size()).arg(expected.size());
  for (int p = 0; p < expected.size(); ++p) {
    for (int r = 0; r < std::max(expected[p].size(), actual[p].size()); ++r) {
      const QString e = expected[p].value(r), a = actual[p].value(r);
      if (e != a) return QStringLiteral("page %1 row %2: \"%3\" instead of \"%4\"").arg(p + 1).arg(r + 1).arg(a, e);
    }
  }
  return {};
}

// How alike two page images are: the correlation of their darkness, pixel by pixel, after both
// are brought to one size and softened (1 for the same picture, near 0 for unrelated ones).
double Likeness(const QImage& a, const QImage& b, QSize size) {
  auto soft = [&](const QImage& img) {
    return img.convertToFormat(QImage::Format_Grayscale8)
        .scaled(size / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  };
  const QImage x = soft(a), y = soft(b);
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  const double n = double(x.width()) * x.height();
  for (int r = 0; r < x.height(); ++r) {
    const uchar* lx = x.constScanLine(r);
    const uchar* ly = y.constScanLine(r);
    for (int c = 0; c < x.width(); ++c) {
      const double u = 255 - lx[c], v = 255 - ly[c];
      sx += u, sy += v, sxx += u * u, syy += v * v, sxy += u * v;
    }
  }
  const double cov = sxy - sx * sy / n, vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
  return vx > 0 && vy > 0 ? cov / std::sqrt(vx * vy) : 0;
}

}  // namespace

// The outputs a user opens without Quorvel and without an office suite: HTML in a browser, text
// and CSV in an editor or a spreadsheet, page images in a viewer.
class DirectReadersTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  RenderedReport doc_;
  QVector<PageRows> pdf_;

 private Q_SLOTS:
  void initTestCase() {
    doc_ = Listing();
    QVERIFY(doc_.pageCount() >= 3);
    QString err;
    QVERIFY2(ExportPdf(doc_, dir_.filePath("engine.pdf"), &err), qPrintable(err));
    pdf_ = PdfRows(dir_.filePath("engine.pdf"));
    // The PDF is the reference: it holds what the engine laid out, in the school's languages.
    QCOMPARE(FirstDifference(EngineRows(doc_), pdf_), QString());
    QVERIFY(pdf_[0].contains(Squeezed(kMalay)));
    QVERIFY(pdf_[0].contains(Squeezed(kChinese)));
  }

  void htmlTablePages() {
    QStringList files;
    QString err;
    QVERIFY2(ExportHtml(doc_, dir_.filePath("r.htm"), false, &err, &files), qPrintable(err));
    QVector<PageRows> pages;
    static const QRegularExpression rowRx(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression cellRx(QStringLiteral("<td[^>]*>(.*?)</td>"));
    for (const QString& f : files) {
      const QString html = QString::fromUtf8(ReadAll(f));
      QVERIFY(html.contains("<meta charset=\"utf-8\">"));
      PageRows rows;
      for (auto r = rowRx.globalMatch(html); r.hasNext();) {
        QString line;
        const QString tr = r.next().captured(1);
        for (auto c = cellRx.globalMatch(tr); c.hasNext();) {
          QString t = c.next().captured(1);
          line += t.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        }
        rows << Squeezed(line);
      }
      pages << rows;
    }
    QCOMPARE(FirstDifference(pdf_, pages), QString());
  }

  // Every primitive placed absolutely: the texts, read by their places, make the PDF's rows.
  void htmlLayerPages() {
    QStringList files;
    QString err;
    QVERIFY2(ExportHtml(doc_, dir_.filePath("r.html"), true, &err, &files), qPrintable(err));
    static const QRegularExpression divRx(
        QStringLiteral("<div style=\"position:absolute;left:([\\d.]+)mm;top:([\\d.]+)mm;[^\"]*white-space:pre[^\"]*\">([^<]*)</div>"));
    QVector<PageRows> pages;
    for (const QString& f : files) {
      struct Cell {
        double left, top;
        QString text;
      };
      QVector<Cell> cells;
      for (auto it = divRx.globalMatch(QString::fromUtf8(ReadAll(f))); it.hasNext();) {
        const auto m = it.next();
        QString t = m.captured(3);
        cells.append({m.captured(1).toDouble(), m.captured(2).toDouble(),
                      t.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&")});
      }
      std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.top < b.top; });
      QVector<QVector<Cell>> rows;
      for (const auto& c : cells) {
        if (rows.isEmpty() || c.top - rows.last().first().top > 1.5) rows.append(std::remove_reference_t<decltype(rows.last())>());
        rows.last().append(c);
      }
      PageRows page;
      for (auto& r : rows) {
        std::stable_sort(r.begin(), r.end(), [](const Cell& a, const Cell& b) { return a.left < b.left; });
        QString line;
        for (const auto& c : r) line += c.text;
        page << Squeezed(line);
      }
      pages << page;
    }
    QCOMPARE(FirstDifference(pdf_, pages), QString());
  }

  // Fixed-length text: one page between form feeds, one row a line. CSV: every row of every page.
  void textAndCsvRows() {
    QVERIFY(ExportText(doc_, dir_.filePath("r.txt"), TextFileType::FixedLength));
    QVector<PageRows> pages;
    for (const QString& page : QString::fromUtf8(ReadAll(dir_.filePath("r.txt"))).split('\f')) {
      PageRows rows;
      for (const QString& line : page.split("\r\n"))
        if (!line.trimmed().isEmpty()) rows << Squeezed(line);
      pages << rows;
    }
    QCOMPARE(FirstDifference(pdf_, pages), QString());

    QVERIFY(ExportText(doc_, dir_.filePath("r.csv"), TextFileType::CommaSeparated));
    const QByteArray bytes = ReadAll(dir_.filePath("r.csv"));
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));  // the UTF-8 mark a spreadsheet reads
    const auto csv = ParseCsv(QString::fromUtf8(bytes.mid(3)), ',');
    QStringList rows;
    for (const auto& row : csv) {
      QString line;
      for (const auto& f : row) line += f.text;
      rows << Squeezed(line);
    }
    QCOMPARE(rows, AllRows(pdf_));
  }

  // Page images show the ink where the PDF shows it: compared, softened, with the PDF rasterised
  // by poppler at the same resolution. At 100 dots per inch the listing's 9-point font is 12.5
  // pixels; drawn at a whole 13 its texts ran 4% wider than printed. Page 1 against page 2 must
  // look far less alike, or the comparison would prove nothing.
  void imagesMatchPdf() {
    QStringList files;
    QString err;
    QVERIFY2(ExportImages(doc_, dir_.filePath("page.png"), "PNG", 100, &err, &files), qPrintable(err));
    QCOMPARE(files.size(), doc_.pageCount());
    Run("pdftoppm", {"-r", "100", "-gray", "-png", dir_.filePath("engine.pdf"), dir_.filePath("ref")});
    const QSize size(qRound(doc_.pageWidth * 100 / 254.0), qRound(doc_.pageHeight * 100 / 254.0));
    const QStringList refs = QDir(dir_.path()).entryList({QStringLiteral("ref-*.png")}, QDir::Files, QDir::Name);
    QCOMPARE(refs.size(), doc_.pageCount());
    for (int i = 0; i < doc_.pageCount(); ++i) {
      const QImage page(files[i]);
      // The page's size at 100 dots per inch, give or take the rounding of a pixel.
      QVERIFY2(std::abs(page.width() - size.width()) <= 1 && std::abs(page.height() - size.height()) <= 1,
               qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
      const double same = Likeness(page, QImage(dir_.filePath(refs[i])), size);
      QVERIFY2(same > 0.85, qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(same)));
    }
    const double other = Likeness(QImage(files[0]), QImage(dir_.filePath(refs[1])), size);
    QVERIFY2(other < 0.7, qPrintable(QStringLiteral("pages 1 and 2 alike: %1").arg(other)));
  }
};

// The RTF opened in a word processor and the workbook in a spreadsheet: LibreOffice, headless,
// with a user profile of its own so that runs side by side do not share one.
class OfficeReadersTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  RenderedReport doc_;
  RenderedReport sheet_;
  QVector<PageRows> pdf_;
  QString soffice_;
  QString writerError_, calcError_;

  // Converts files in one start of the office program; false with the reason when it fails.
  bool Convert(const QStringList& files, const QString& to, const QString& outDir, QString* error) {
    QStringList args = {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir_.filePath("profile")).toString(),
                        "--headless", "--norestore", "--convert-to", to, "--outdir", outDir};
    args << files;
    error->clear();
    Run(soffice_, args, 300000, error);
    return error->isEmpty();
  }

 private Q_SLOTS:
  void initTestCase() {
    soffice_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice_.isEmpty()) QSKIP("LibreOffice (soffice) is not installed: scripts/setup.sh installs it");
    doc_ = Listing();
    sheet_ = LandscapeSheet();
    QString err;
    QVERIFY2(ExportPdf(doc_, dir_.filePath("engine.pdf"), &err), qPrintable(err));
    pdf_ = PdfRows(dir_.filePath("engine.pdf"));
    QCOMPARE(FirstDifference(EngineRows(doc_), pdf_), QString());
    // One start of the office program per format, every file of the format in it.
    QVERIFY2(ExportRtf(doc_, dir_.filePath("listing.rtf"), &err), qPrintable(err));
    QVERIFY2(ExportRtf(sheet_, dir_.filePath("sheet.rtf"), &err), qPrintable(err));
    QVERIFY2(ExportXlsx(doc_, dir_.filePath("listing.xlsx"), &err), qPrintable(err));
    QVERIFY(QFile::copy(dir_.filePath("listing.xlsx"), dir_.filePath("workbook.xlsx")));
    // The documents print to PDF through Writer and the workbook through Calc, in one start.
    Convert({dir_.filePath("listing.rtf"), dir_.filePath("sheet.rtf"), dir_.filePath("workbook.xlsx")}, "pdf",
            dir_.filePath("writer"), &writerError_);
    // Tab-separated, UTF-8, text cells quoted, cells as shown.
    Convert({dir_.filePath("listing.xlsx")}, "csv:Text - txt - csv (StarCalc):9,34,76,1,,0,true,true,true",
            dir_.filePath("calc"), &calcError_);
  }

  // Writer lays the RTF out on as many pages as the report has, each page holding its own rows
  // in the printed order, the Malay and the Chinese heading included.
  void rtfOpensAsPrinted() {
    QString err;
    QVERIFY2(writerError_.isEmpty(), qPrintable(writerError_));
    const QString pdf = dir_.filePath("writer/listing.pdf");
    QVERIFY2(QFile::exists(pdf), "Writer wrote no PDF");
    const QVector<PageRows> pages = PdfRows(pdf);
    QCOMPARE(pages.size(), doc_.pageCount());
    QCOMPARE(FirstDifference(pdf_, pages), QString());
    for (const auto& page : pages) {
      QCOMPARE(page.value(0), Squeezed(kMalay));
      QCOMPARE(page.value(1), Squeezed(kChinese));
    }
    // The drawings stay on their pages, behind the text: the class heading's shading shows all
    // along its band, inside the heading's text box too, and the rule under the page header is
    // drawn on every page.
    Run("pdftoppm", {"-r", "50", "-gray", "-png", pdf, dir_.filePath("writer/page")}, 60000, &err);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    const QStringList images = QDir(dir_.filePath("writer")).entryList({"page-*.png"}, QDir::Files, QDir::Name);
    QCOMPARE(images.size(), doc_.pageCount());
    auto grey = [&](const QImage& img, int x, int y) { return qGray(img.pixel(qRound(x * 50 / 254.0), qRound(y * 50 / 254.0))); };
    for (int i = 0; i < doc_.pageCount(); ++i) {
      const QImage img(dir_.filePath("writer/" + images[i]));
      QRect band, rule;
      for (const auto& p : doc_.pages[i].items) {
        if (p.kind == Primitive::Rect && p.fill.isValid() && band.isNull()) band = p.rect;
        if (p.kind == Primitive::Line && rule.isNull()) rule = p.rect;
      }
      QVERIFY(!rule.isNull());
      QVERIFY2(grey(img, rule.left() + 500, rule.top()) < 128, qPrintable(images[i]));
      if (band.isNull()) continue;
      for (int x : {band.left() + 10, band.left() + 600, band.left() + 1000, band.right() - 10}) {
        const int g = grey(img, x, band.center().y() + 5);
        QVERIFY2(g > 200 && g < 235, qPrintable(QStringLiteral("%1 at %2: %3").arg(images[i]).arg(x).arg(g)));
      }
    }
    // The page's size and orientation come along.
    const QString info = QString::fromUtf8(Run("pdfinfo", {pdf}));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595[.\\d]* x 84[12][.\\d]* pts"))),
             qPrintable(info));
  }

  // A landscape page keeps its orientation; a picture, a framed box and a line drawn from its
  // lower end up to the left keep their places, each on its own page.
  void rtfLandscapeWithPictures() {
    QVERIFY2(writerError_.isEmpty(), qPrintable(writerError_));
    const QString pdf = dir_.filePath("writer/sheet.pdf");
    QString err;
    const QString info = QString::fromUtf8(Run("pdfinfo", {pdf}, 60000, &err));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info + err));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.\\d]* x 595[.\\d]* pts"))),
             qPrintable(info));
    QCOMPARE(FirstDifference(EngineRows(sheet_), PdfRows(pdf)), QString());
    Run("pdftoppm", {"-r", "50", "-png", pdf, dir_.filePath("writer/sheet")}, 60000, &err);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    for (int i = 0; i < 2; ++i) {
      const QImage img(dir_.filePath(QStringLiteral("writer/sheet-%1.png").arg(i + 1)));
      auto at = [&](int x, int y) { return QColor(img.pixel(qRound(x * 50 / 254.0), qRound(y * 50 / 254.0))); };
      // The picture, red on page 1 and blue on page 2, where the page puts it.
      const QColor picture = at(2200 + i * 100, 400);
      QVERIFY2(i == 0 ? picture.red() > 200 && picture.blue() < 60 : picture.blue() > 200 && picture.red() < 60,
               qPrintable(picture.name()));
      // The box's left and top edges, and not its inside.
      QVERIFY(Darkest(img, 100, 1250) < 128);
      QVERIFY(Darkest(img, 1500, 1000) < 128);
      QVERIFY(Darkest(img, 1500, 1250) > 200);
      // The line from (2800, 1900) up to (2200, 1600) passes (2400, 1700), not (2400, 1800);
      // the line from (2300, 2000) up to (2900, 1700) passes (2500, 1900), not (2500, 1800).
      QVERIFY(Darkest(img, 2400, 1700) < 160);
      QVERIFY(Darkest(img, 2400, 1800) > 200);
      QVERIFY(Darkest(img, 2500, 1900) < 160);
      QVERIFY(Darkest(img, 2700, 1900) > 200);
    }
  }

  // Printed from Calc, the workbook gives the report's pages: the same number, each with its
  // page's rows, numbers shown as printed.
  void xlsxPrintsAsPrinted() {
    QVERIFY2(writerError_.isEmpty(), qPrintable(writerError_));
    const QString pdf = dir_.filePath("writer/workbook.pdf");
    QVERIFY2(QFile::exists(pdf), "Calc wrote no PDF");
    QCOMPARE(FirstDifference(pdf_, PdfRows(pdf)), QString());
    QString err;
    const QString info = QString::fromUtf8(Run("pdfinfo", {pdf}, 60000, &err));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595[.\\d]* x 84[12][.\\d]* pts"))),
             qPrintable(info + err));
  }

  // Calc reads every row of the workbook in order; a cell printed from a number is a number
  // (unquoted in CSV that quotes text cells) and shows as printed, and every code is the same text.
  void xlsxOpensAsPrinted() {
    QVERIFY2(calcError_.isEmpty(), qPrintable(calcError_));
    const QByteArray bytes = ReadAll(dir_.filePath("calc/listing.csv"));
    QVERIFY2(!bytes.isEmpty(), "Calc wrote no CSV");
    const auto csv = ParseCsv(QString::fromUtf8(bytes), '\t');
    QStringList rows;
    for (const auto& row : csv) {
      QString line;
      for (const auto& f : row) line += f.text;
      rows << Squeezed(line);
    }
    QCOMPARE(rows, AllRows(pdf_));
    // Cell by cell against what the engine printed: its rows' cells, left to right.
    int r = 0, numbers = 0, codes = 0;
    for (const auto& page : doc_.pages) {
      for (const auto& row : TextRows(page)) {
        const auto cells = NonEmpty(csv.value(r));
        QCOMPARE(cells.size(), row.cells.size());
        for (int c = 0; c < cells.size(); ++c) {
          const Primitive& p = *row.cells[c];
          const QString where = QStringLiteral("row %1 \"%2\"").arg(r + 1).arg(p.text);
          QVERIFY2(cells[c].quoted != p.numeric, qPrintable(where));
          QVERIFY2(cells[c].text == p.text, qPrintable(where + ": \"" + cells[c].text + "\""));
          if (p.numeric) ++numbers;
          else if (QRegularExpression(QStringLiteral("^S\\d{4}$")).match(p.text).hasMatch()) ++codes;
        }
        ++r;
      }
    }
    QCOMPARE(r, rows.size());
    QVERIFY(numbers > 2 * doc_.pageCount());
    QVERIFY(codes > 100);
    for (const char* code : {"007", "2E3", "1,2", "123456789012345678", "00-12"}) {
      bool found = false;
      for (const auto& row : csv)
        for (const auto& f : row) found = found || (f.quoted && f.text == code);
      QVERIFY2(found, code);
    }
    QVERIFY(rows.contains(Squeezed(kChinese)));
    QVERIFY(rows.contains(Squeezed(kMalay)));
  }
};

QV_REGISTER_TEST(DirectReadersTest)
QV_REGISTER_TEST(OfficeReadersTest)
#include "OfficeReadersTest.moc"
