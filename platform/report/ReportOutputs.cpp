#include "platform/report/ReportOutputs.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <memory>
#include <mutex>

#include "platform/core/SpreadsheetText.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PrintQueue.h"
#include "platform/xlsx/XlsxWriter.h"

namespace qv::report {

namespace {

bool setError(QString* error, const QString& m) {
  if (error) *error = m;
  return false;
}

QPageSize pageSizeOf(const RenderedReport& doc) {
  // The portrait size; the orientation is given separately.
  const int w = doc.orientation == Orientation::Portrait ? doc.pageWidth : doc.pageHeight;
  const int h = doc.orientation == Orientation::Portrait ? doc.pageHeight : doc.pageWidth;
  return QPageSize(QSizeF(w / 10.0, h / 10.0), QPageSize::Millimeter, doc.paper, QPageSize::FuzzyMatch);
}

QPageLayout pageLayoutOf(const RenderedReport& doc) {
  return QPageLayout(pageSizeOf(doc),
                     doc.orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QString htmlEscape(const QString& s) { return s.toHtmlEscaped(); }

QString cssFont(const FontSpec& f) {
  return QStringLiteral("font-family:'%1';font-size:%2pt;%3%4%5")
      .arg(f.family)
      .arg(f.size)
      .arg(f.bold ? "font-weight:bold;" : "")
      .arg(f.italic ? "font-style:italic;" : "")
      .arg(f.underline ? "text-decoration:underline;" : "");
}

QString mm(int tenths) { return QString::number(tenths / 10.0, 'f', 1) + "mm"; }

QString imageDataUri(const QImage& img) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.convertToFormat(QImage::Format_RGB888).save(&buf, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

bool writeFile(const QString& path, const QByteArray& data, QString* error) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return setError(error, QStringLiteral("%1: %2").arg(path, f.errorString()));
  if (f.write(data) != data.size() || !f.commit())
    return setError(error, QStringLiteral("%1: %2").arg(path, f.errorString()));
  return true;
}


QString rtfText(const QString& s) {
  QString out;
  for (QChar c : s) {
    const ushort u = c.unicode();
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += c;
    } else if (u < 0x80) {
      out += c;
    } else {
      out += QStringLiteral("\\u%1?").arg(short(u));
    }
  }
  return out;
}

}  // namespace

QString PageFileName(const QString& file, int page) {
  const QFileInfo fi(file);
  const QString suffix = fi.suffix();
  QString base = file;
  if (!suffix.isEmpty()) base.chop(suffix.size() + 1);
  return base + QStringLiteral("%1").arg(page, 4, 10, QChar('0')) + (suffix.isEmpty() ? QString() : "." + suffix);
}

void RenderedReport::keepFirstPages(int count) {
  if (count >= pageCount()) return;
  pages.resize(std::max(0, count));
  pages.squeeze();
  QVector<bool> shown(images.size(), false);
  for (const RenderedPage& page : std::as_const(pages))
    for (const Primitive& p : page.items)
      if (p.kind == Primitive::Image && p.image >= 0 && p.image < images.size()) shown[p.image] = true;
  for (qsizetype i = 0; i < images.size(); ++i)
    if (!shown[i]) images[i] = QImage();
}

QStringList RenderedReport::pageLines(int page) const {
  QStringList l;
  if (page < 0 || page >= pages.size()) return l;
  for (const auto& row : TextRows(pages[page])) {
    QStringList cells;
    for (const auto* p : row.cells) cells << p->text;
    l << cells.join(' ');
  }
  return l;
}

QVector<TextRow> TextRows(const RenderedPage& page) {
  QVector<const Primitive*> texts;
  for (const auto& p : page.items)
    if (p.kind == Primitive::Text && !p.text.isEmpty()) texts.append(&p);
  std::stable_sort(texts.begin(), texts.end(), [](const Primitive* a, const Primitive* b) {
    return a->rect.top() != b->rect.top() ? a->rect.top() < b->rect.top() : a->rect.left() < b->rect.left();
  });
  QVector<TextRow> rows;
  for (const auto* p : texts) {
    if (rows.isEmpty() || p->rect.top() - rows.last().top > 15) rows.append(TextRow{p->rect.top(), {}});
    rows.last().cells.append(p);
  }
  for (auto& r : rows)
    std::stable_sort(r.cells.begin(), r.cells.end(),
                     [](const Primitive* a, const Primitive* b) { return a->rect.left() < b->rect.left(); });
  return rows;
}

bool ExportPdf(const RenderedReport& doc, const QString& file, QString* error) {
  PdfPageStream pdf(file);
  bool ok = true;
  for (int i = 0; ok && i < doc.pageCount(); ++i) ok = pdf.page(doc, doc.pages[i]);
  if (ok) ok = pdf.finish(doc);
  return ok || setError(error, pdf.error());
}

bool ExportHtml(const RenderedReport& doc, const QString& file, bool layers, QString* error, QStringList* files) {
  for (int i = 0; i < doc.pageCount(); ++i) {
    const QString name = PageFileName(file, i + 1);
    QString h;
    QTextStream s(&h);
    s << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << htmlEscape(doc.title)
      << QStringLiteral(" - page %1 of %2").arg(i + 1).arg(doc.pageCount()) << "</title></head>\n";
    if (layers) {
      s << "<body style=\"margin:0\"><div style=\"position:relative;width:" << mm(doc.pageWidth)
        << ";height:" << mm(doc.pageHeight) << ";background:#fff\">\n";
      for (const auto& p : doc.pages[i].items) {
        const QString pos = QStringLiteral("position:absolute;left:%1;top:%2;").arg(mm(p.rect.left()), mm(p.rect.top()));
        switch (p.kind) {
          case Primitive::Text: {
            const char* align = p.align == HAlign::Left ? "left" : p.align == HAlign::Right ? "right" : "center";
            s << "<div style=\"" << pos << "width:" << mm(p.rect.width()) << ";white-space:pre;text-align:" << align
              << ";color:" << p.color.name() << ";" << cssFont(doc.fonts.value(p.font)) << "\">" << htmlEscape(p.text)
              << "</div>\n";
            break;
          }
          case Primitive::Line: {
            const bool vertical = p.rect.width() == 0;
            s << "<div style=\"" << pos << "width:" << mm(vertical ? p.penWidth : p.rect.width())
              << ";height:" << mm(vertical ? p.rect.height() : p.penWidth) << ";background:" << p.color.name()
              << "\"></div>\n";
            break;
          }
          case Primitive::Rect:
            s << "<div style=\"" << pos << "box-sizing:border-box;width:" << mm(p.rect.width())
              << ";height:" << mm(p.rect.height()) << ";";
            if (p.penWidth > 0) s << "border:" << mm(p.penWidth) << " solid " << p.color.name() << ";";
            if (p.fill.isValid()) s << "background:" << p.fill.name() << ";";
            s << "\"></div>\n";
            break;
          case Primitive::Image:
            s << "<img style=\"" << pos << "width:" << mm(p.rect.width()) << ";height:" << mm(p.rect.height())
              << "\" src=\"" << imageDataUri(doc.images.value(p.image)) << "\">\n";
            break;
        }
      }
      s << "</div></body></html>\n";
    } else {
      s << "<body><table style=\"border-collapse:collapse\">\n";
      for (const auto& row : TextRows(doc.pages[i])) {
        s << "<tr>";
        for (const auto* c : row.cells) {
          const char* align = c->align == HAlign::Left ? "left" : c->align == HAlign::Right ? "right" : "center";
          s << "<td style=\"padding:0 6px;text-align:" << align << ";" << cssFont(doc.fonts.value(c->font)) << "\">"
            << htmlEscape(c->text) << "</td>";
        }
        s << "</tr>\n";
      }
      s << "</table></body></html>\n";
    }
    s.flush();
    if (!writeFile(name, h.toUtf8(), error)) return false;
    if (files) files->append(name);
  }
  return true;
}

bool ExportRtf(const RenderedReport& doc, const QString& file, QString* error) {
  // A word processor lays the file out page by page: every page of the report is a section of
  // its own that starts a new page and holds one tiny empty paragraph. That paragraph anchors
  // the page's content to the page: its texts as transparent text boxes and its lines and boxes
  // as drawings behind them, all positioned from the page's corner, and its pictures as frames.
  // A text box is at least as wide as its text in the word processor's font, so that no text
  // wraps onto a second line.
  auto tw = [](double tenths) { return qRound(tenths * 5.6692913); };  // twips per tenth of a millimetre
  auto emu = [](int tenths) { return qlonglong(tenths) * 3600; };      // English metric units
  auto rgb = [](const QColor& c) { return c.red() + c.green() * 256 + c.blue() * 65536; };
  QString s;
  s += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
  for (int i = 0; i < doc.fonts.size(); ++i)
    s += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(rtfText(doc.fonts[i].family));
  if (doc.fonts.isEmpty()) s += "{\\f0\\fnil DejaVu Sans;}";
  s += "}\n{\\colortbl;";
  QVector<QColor> colors;
  auto colorIndex = [&](const QColor& c) {
    int i = int(colors.indexOf(c));
    if (i < 0) {
      colors.append(c);
      i = int(colors.size()) - 1;
    }
    return i + 1;
  };
  // Text widths and heights at 254 dots per inch are in tenths of a millimetre.
  QImage measure(1, 1, QImage::Format_RGB32);
  measure.setDotsPerMeterX(10000);
  measure.setDotsPerMeterY(10000);
  QVector<std::shared_ptr<QFontMetricsF>> metrics(doc.fonts.size());
  auto metricsOf = [&](int font) -> const QFontMetricsF* {
    if (font >= metrics.size()) return nullptr;
    auto& m = metrics[font];
    if (!m) m = std::make_shared<QFontMetricsF>(PagePainter::deviceFont(doc.fonts[font], 1.0, 254), &measure);
    return m.get();
  };
  const bool landscape = doc.orientation == Orientation::Landscape;
  const QString section = QStringLiteral("\\sectd\\sbkpage\\pgwsxn%1\\pghsxn%2\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0%3\n")
                              .arg(tw(doc.pageWidth)).arg(tw(doc.pageHeight)).arg(landscape ? "\\lndscpsxn" : "");
  QString body;
  int z = 0;
  for (int pg = 0; pg < std::max(1, doc.pageCount()); ++pg) {
    if (pg > 0) body += "\\sect";
    body += section;
    QString shapes;
    // A shape placed on the page by its corners; behind the text or in front of it.
    auto shape = [&](int x1, int y1, int x2, int y2, bool behind) {
      shapes += QStringLiteral("{\\shp{\\*\\shpinst\\shpleft%1\\shptop%2\\shpright%3\\shpbottom%4"
                               "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0"
                               "\\shpfblwtxt%5\\shpz%6")
                    .arg(tw(x1)).arg(tw(y1)).arg(tw(x2)).arg(tw(y2)).arg(behind ? 1 : 0).arg(z++);
    };
    auto prop = [&](const char* name, qlonglong value) {
      shapes += QStringLiteral("{\\sp{\\sn %1}{\\sv %2}}").arg(QLatin1String(name)).arg(value);
    };
    const auto items = pg < doc.pageCount() ? doc.pages[pg].items : QVector<Primitive>();
    for (const auto& p : items) {
      switch (p.kind) {
        case Primitive::Text: {
          const FontSpec f = doc.fonts.value(p.font);
          const QFontMetricsF* m = metricsOf(p.font);
          const char* q = p.align == HAlign::Left ? "\\ql" : p.align == HAlign::Right ? "\\qr" : "\\qc";
          // Another program's metrics (or a substituted font) run wider than ours: a margin keeps
          // the text on one line. The box grows away from the side the text is aligned to.
          int left = p.rect.left(), width = std::max(10, p.rect.width());
          const int needed = m ? int(std::ceil(m->horizontalAdvance(p.text) * 1.2)) + 20 : width;
          if (needed > width) {
            if (p.align == HAlign::Right) left -= needed - width;
            else if (p.align == HAlign::Center) left -= (needed - width) / 2;
            width = needed;
            left = std::max(0, left);
          }
          const int height = std::max(p.rect.height(), m ? int(std::ceil(m->height() * 1.3)) : 0);
          shape(left, p.rect.top(), left + width, p.rect.top() + height, false);
          prop("shapeType", 202);
          prop("fFilled", 0);
          prop("fLine", 0);
          prop("dxTextLeft", 0);
          prop("dyTextTop", 0);
          prop("dxTextRight", 0);
          prop("dyTextBottom", 0);
          shapes += QStringLiteral("{\\shptxt\\pard\\plain%1\\f%2\\fs%3\\cf%4%5%6%7 %8\\par}}}\n")
                        .arg(q).arg(p.font).arg(qRound(f.size * 2)).arg(colorIndex(p.color))
                        .arg(f.bold ? "\\b" : "").arg(f.italic ? "\\i" : "").arg(f.underline ? "\\ul" : "")
                        .arg(rtfText(p.text));
          break;
        }
        case Primitive::Line:
        case Primitive::Rect: {
          const bool line = p.kind == Primitive::Line;
          // A line runs from the rectangle's top-left corner by its width and height, either of
          // which may be negative: the shape is the bounding box, its line running from the top
          // left to the bottom right unless flipped (one rising to the right is flipped upside
          // down; one running up to the left is the same line as its reverse).
          const int x1 = p.rect.left(), y1 = p.rect.top();
          const int x2 = x1 + p.rect.width(), y2 = y1 + p.rect.height();
          shape(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), true);
          prop("shapeType", line ? 20 : 1);
          if (line && (x2 < x1) != (y2 < y1)) prop("fFlipV", 1);
          prop("fFilled", !line && p.fill.isValid() ? 1 : 0);
          if (!line && p.fill.isValid()) prop("fillColor", rgb(p.fill));
          const bool outline = line || p.penWidth > 0;
          prop("fLine", outline ? 1 : 0);
          if (outline) {
            prop("lineColor", rgb(p.color));
            prop("lineWidth", emu(std::max(1, p.penWidth)));
          }
          shapes += "}}\n";
          break;
        }
        case Primitive::Image: {
          QByteArray bytes;
          QBuffer buf(&bytes);
          buf.open(QIODevice::WriteOnly);
          doc.images.value(p.image).convertToFormat(QImage::Format_RGB888).save(&buf, "PNG");
          const QImage& img = doc.images.value(p.image);
          body += QStringLiteral("\\pard\\plain\\pvpg\\phpg\\posx%1\\posy%2\\absw%3{\\pict\\pngblip\\picw%4\\pich%5\\picwgoal%6\\pichgoal%7\n")
                      .arg(tw(p.rect.left())).arg(tw(p.rect.top())).arg(tw(p.rect.width()))
                      .arg(img.width()).arg(img.height()).arg(tw(p.rect.width())).arg(tw(p.rect.height()));
          body += QString::fromLatin1(bytes.toHex());
          body += "}\\par\n";
          break;
        }
      }
    }
    // The anchor: one point high, at the page's top-left corner.
    body += "\\pard\\plain\\sl-20\\slmult0\\f0\\fs2 " + shapes + "\\par\n";
  }
  for (const auto& c : colors) s += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
  s += "}\n";
  s += QStringLiteral("\\paperw%1\\paperh%2\\margl0\\margr0\\margt0\\margb0%3\n")
           .arg(tw(doc.pageWidth)).arg(tw(doc.pageHeight)).arg(landscape ? "\\landscape" : "");
  s += body;
  s += "}\n";
  return writeFile(file, s.toLatin1(), error);
}

QString ReportAsText(const RenderedReport& doc) {
  // Ten characters to the inch and six lines to the inch, as a line printer prints; columns set
  // closer than their texts need are spread wider (the whole report alike, so that its columns
  // stay under their headings), and every row of the page gets a line of its own.
  constexpr double kLineHeight = 42.333;
  double charWidth = 25.4;
  for (const auto& page : doc.pages)
    for (const auto& row : TextRows(page))
      for (qsizetype i = 0; i + 1 < row.cells.size(); ++i) {
        const int gap = row.cells[i + 1]->rect.left() - row.cells[i]->rect.left();
        if (gap >= 20) charWidth = std::min(charWidth, std::max(10.0, gap / double(row.cells[i]->text.size() + 1)));
      }
  QString out;
  for (int pg = 0; pg < doc.pageCount(); ++pg) {
    QVector<QString> lines;
    int last = -1;
    for (const auto& row : TextRows(doc.pages[pg])) {
      const int ln = std::max(last + 1, int(std::lround(row.top / kLineHeight)));
      last = ln;
      if (lines.size() <= ln) lines.resize(ln + 1);
      QString& line = lines[ln];
      for (const auto* c : row.cells) {
        int col = int(std::lround(c->rect.left() / charWidth));
        const int width = int(std::lround(c->rect.width() / charWidth));
        if (c->align == HAlign::Right) col = std::max(col, col + width - int(c->text.size()));
        else if (c->align == HAlign::Center) col = std::max(col, col + (width - int(c->text.size())) / 2);
        // Never overwrite text already placed on the line.
        if (!line.isEmpty() && col <= line.size()) col = int(line.size()) + 1;
        if (line.size() < col) line += QString(col - line.size(), ' ');
        line += c->text;
      }
    }
    int first = 0;
    while (first < lines.size() && lines[first].isEmpty()) ++first;
    for (int i = first; i < lines.size(); ++i) out += lines[i] + "\r\n";
    if (pg + 1 < doc.pageCount()) out += '\f';
  }
  return out;
}

bool ExportText(const RenderedReport& doc, const QString& file, TextFileType type, QString* error,
                QStringConverter::Encoding encoding) {
  QString out;
  if (type == TextFileType::FixedLength) {
    out = ReportAsText(doc);
  } else {
    for (const auto& page : doc.pages)
      for (const auto& row : TextRows(page)) {
        QStringList cells;
        for (const auto* c : row.cells) cells << qv::spreadsheet::SeparatedValue(c->text, u',');
        out += cells.join(',') + "\r\n";
      }
  }
  const bool mark = type == TextFileType::CommaSeparated && encoding == QStringConverter::Utf8;
  QStringEncoder enc(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
  const QByteArray bytes = enc.encode(out);
  return writeFile(file, bytes, error);
}

namespace {

// The page with each text of several lines (wrapped in its place) as one text where its first
// line is, its lines joined as the text stood (a line wrapped at a blank by that blank, the text's
// own line breaks kept): one cell of a workbook.
// widest: of each text of the page returned, the characters of its longest printed line when it
// was printed on several lines, else 0.
RenderedPage JoinedLines(const RenderedPage& page, QVector<int>& widest) {
  RenderedPage out;
  out.items.reserve(page.items.size());
  widest.clear();
  QVector<int> lastBottom;  // of each text of out: the bottom of its last line
  for (const Primitive& p : page.items) {
    if (p.kind == Primitive::Text && p.continued) {
      // (Empty lines of the text lie between the two.)
      const int lines = std::max<int>(1, int(p.joint.count(u'\n')));
      qsizetype head = -1;
      for (qsizetype i = out.items.size() - 1; i >= 0 && head < 0; --i) {
        const Primitive& h = out.items[i];
        if (h.kind == Primitive::Text && h.rect.left() == p.rect.left() && h.rect.width() == p.rect.width() &&
            lastBottom[i] <= p.rect.top() && p.rect.top() - lastBottom[i] <= lines * p.rect.height())
          head = i;
      }
      if (head >= 0) {
        Primitive& h = out.items[head];
        if (widest[head] == 0) widest[head] = int(h.text.size());  // its first line
        widest[head] = std::max(widest[head], int(p.text.size()));
        h.text += p.joint + p.text;
        h.numeric = false;
        lastBottom[head] = p.rect.bottom() + 1;
        continue;
      }
    }
    out.items.append(p);
    lastBottom.append(p.rect.bottom() + 1);
    widest.append(0);
  }
  return out;
}

}  // namespace

bool ExportXlsx(const RenderedReport& doc, const QString& file, QString* error) {
  QVector<RenderedPage> pages;
  QVector<QVector<int>> widest;  // by page and text (JoinedLines)
  pages.reserve(doc.pages.size());
  widest.resize(doc.pages.size());
  for (qsizetype i = 0; i < doc.pages.size(); ++i) pages.append(JoinedLines(doc.pages[i], widest[i]));
  // Columns are the distinct left edges of text across the report (within 2 mm).
  QVector<int> lefts;
  for (const auto& page : pages)
    for (const auto& p : page.items)
      if (p.kind == Primitive::Text) lefts.append(p.rect.left());
  std::sort(lefts.begin(), lefts.end());
  QVector<int> columns;
  for (int x : lefts)
    if (columns.isEmpty() || x - columns.last() > 20) columns.append(x);
  auto columnOf = [&](int x) {
    auto it = std::upper_bound(columns.begin(), columns.end(), x);
    return std::max(0, int(it - columns.begin()) - 1);
  };
  XlsxWriter book;
  try {
    book.Open(file, QStringLiteral("Report"));
  } catch (const std::exception&) {
    return setError(error, QStringLiteral("cannot create %1").arg(file));
  }
  int r = 0;
  QVector<int> widths(columns.size(), 4);
  QVector<int> pageStarts;
  int tallestPage = 1;
  for (qsizetype pg = 0; pg < pages.size(); ++pg) {
    const RenderedPage& page = pages[pg];
    pageStarts.append(r);
    const auto rows = TextRows(page);
    // A page without text keeps its place as one empty row, so the printed pages still match.
    if (rows.isEmpty()) ++r;
    tallestPage = std::max(tallestPage, int(rows.size()));
    for (const auto& row : rows) {
      for (const auto* c : row.cells) {
        const int col = columnOf(c->rect.left());
        const QString& t = c->text;
        // A text the page printed on several lines wraps in its cell, as wide as its longest
        // printed line.
        const int printed = widest[pg].value(c - page.items.constData());
        // Only text printed from a numeric value becomes a number ("1,2", "2E3", "Nan" or a long
        // code in a text field stay as printed). The number keeps the look it had on the page:
        // its decimals, thousands separators and percent sign.
        if (c->numeric && std::isfinite(c->number)) {
          const bool percent = t.endsWith('%');
          const int dot = int(t.indexOf('.'));
          int decimals = 0;
          if (dot >= 0)
            while (dot + 1 + decimals < t.size() && t[dot + 1 + decimals].isDigit()) ++decimals;
          QString fmt = t.contains(',') ? QStringLiteral("#,##0") : QStringLiteral("0");
          if (decimals > 0) fmt += '.' + QString(decimals, '0');
          if (percent) fmt += '%';
          book.WriteNumber(r, col, c->number, fmt == "0" ? QString() : fmt);
        } else {
          book.WriteString(r, col, t, printed > 0);
        }
        if (printed > 0) widths[col] = std::max(widths[col], printed + 1);
        else
          for (const QString& line : t.split(u'\n')) widths[col] = std::max(widths[col], int(line.size()) + 1);
      }
      ++r;
    }
  }
  for (int c = 0; c < widths.size(); ++c) book.SetColumnWidth(c, std::min(60, widths[c]));
  // The workbook prints as the report does: on the report's paper and orientation, a page of the
  // report on each printed page, scaled down when its rows or columns would not fit. A row is 15
  // points and a column of w characters 7w + 5 pixels in the workbook's font (Calibri 11, or a
  // font of its metrics); the margins are 10 mm.
  constexpr double kMarginInches = 0.4;
  double sheetWidth = 0;
  for (int w : widths) sheetWidth += (7 * std::min(60, w) + 5) * 0.75;
  const double printableWidth = doc.pageWidth / 254.0 * 72 - 2 * kMarginInches * 72;
  const double printableHeight = doc.pageHeight / 254.0 * 72 - 2 * kMarginInches * 72;
  const double fit = std::min({1.0, printableWidth / std::max(1.0, sheetWidth), printableHeight / (tallestPage * 15.0)});
  int paper = 0;
  switch (pageSizeOf(doc).id()) {
    case QPageSize::A4: paper = 9; break;
    case QPageSize::A3: paper = 8; break;
    case QPageSize::A5: paper = 11; break;
    case QPageSize::Letter: paper = 1; break;
    case QPageSize::Legal: paper = 5; break;
    default: break;
  }
  book.SetPrintLayout(paper, doc.orientation == Orientation::Landscape, int(std::floor(fit * 97)), kMarginInches);
  book.SetPageBreaks(pageStarts);
  try {
    book.Close();
  } catch (const std::exception&) {
    return setError(error, QStringLiteral("cannot write %1").arg(file));
  }
  return true;
}

bool ExportImages(const RenderedReport& doc, const QString& file, const char* format, int dpi, QString* error,
                  QStringList* files) {
  const double scale = dpi / 254.0;
  PagePainter pp(doc);
  for (int i = 0; i < doc.pageCount(); ++i) {
    QImage img(int(std::ceil(doc.pageWidth * scale)), int(std::ceil(doc.pageHeight * scale)), QImage::Format_RGB888);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    pp.paint(p, i, scale);
    p.end();
    const QString name = PageFileName(file, i + 1);
    // JPEG at quality 90; PNG at the writer's default compression (a quality would turn it off).
    const bool png = qstricmp(format, "PNG") == 0;
    if (!img.save(name, format, png ? -1 : 90)) return setError(error, QStringLiteral("cannot write %1").arg(name));
    if (files) files->append(name);
  }
  return true;
}

QString DeviceForExtension(const QString& extension) {
  const QString e = extension.toLower();
  if (e == "txt" || e == "csv" || e == "rep") return QStringLiteral("ReportTextFile");
  if (e == "xls" || e == "xlsx") return QStringLiteral("ExcelFile");
  if (e == "jpg" || e == "jpeg" || e == "png") return QStringLiteral("GraphicFile");
  if (e == "htm") return QStringLiteral("HTMLFile");
  if (e == "html") return QStringLiteral("HTMLLayerFile");
  if (e == "pdf") return QStringLiteral("PDFFile");
  if (e == "rtf") return QStringLiteral("RTFFile");
  return {};
}

bool ExportToDevice(const RenderedReport& doc, const QString& device, const QString& file, QString* error) {
  const QString ext = QFileInfo(file).suffix().toLower();
  if (device == "PDFFile") return ExportPdf(doc, file, error);
  if (device == "HTMLFile") return ExportHtml(doc, file, false, error);
  if (device == "HTMLLayerFile") return ExportHtml(doc, file, true, error);
  if (device == "RTFFile") return ExportRtf(doc, file, error);
  if (device == "ExcelFile") return ExportXlsx(doc, file, error);
  if (device == "ReportTextFile")
    return ExportText(doc, file, ext == "csv" ? TextFileType::CommaSeparated : TextFileType::FixedLength, error);
  if (device == "GraphicFile") return ExportImages(doc, file, ext == "png" ? "PNG" : "JPG", 150, error);
  return setError(error, QStringLiteral("The output \"%1\" is not available").arg(device));
}

void ApplyPageSetup(const RenderedReport& doc, QPrinter& printer) {
  printer.setFullPage(true);
  printer.setPageLayout(pageLayoutOf(doc));
}

bool PrintReport(const RenderedReport& doc, QPrinter& printer, int fromPage, int toPage, bool keepPrinterPage, QString* error) {
  const int first = std::max(1, fromPage > 0 ? fromPage : 1);
  const int last = std::min(doc.pageCount(), toPage > 0 ? toPage : doc.pageCount());
  if (first > last) return setError(error, QStringLiteral("The report has no page %1 to print.").arg(first));
  PrinterPageStream out(printer, keepPrinterPage);
  for (int i = first; i <= last; ++i)
    if (!out.page(doc, doc.pages[i - 1])) return setError(error, out.error());
  return out.finish() || setError(error, out.error());
}

// ---- Page streams

// Qt's PDF writer compresses each page through buffers of about ten megabytes, taken and let go
// page by page. By default the C library's allocator sets its thresholds from the blocks let go:
// one such buffer let go makes it keep the next ones on its heap and give the heap's free top back
// to the system once it exceeds twice a buffer, which the buffers of a page do. Every page then
// takes its buffers from the system anew and has them cleared again, the more so the more the heap
// held before (a large document made and let go earlier in the session). With fixed thresholds
// blocks under 32 MB are kept on the heap and its free top is given back only beyond 256 MB: the
// buffers of one page serve the next, and a document made after another reuses its memory.
void KeepPageBuffers() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
  });
}

void GiveBackMemory() { malloc_trim(0); }

struct PdfPageStream::Writer {
  explicit Writer(const QString& file) : writer(file) {}
  QPdfWriter writer;
  QPainter painter;
  std::unique_ptr<PagePainter> pages;
  const RenderedReport* doc = nullptr;
};

PdfPageStream::PdfPageStream(QString file) : file_(std::move(file)) {}

PdfPageStream::~PdfPageStream() {
  if (w_ && w_->painter.isActive()) w_->painter.end();
}

bool PdfPageStream::open(const RenderedReport& doc) {
  if (w_) return true;
  KeepPageBuffers();
  w_ = std::make_unique<Writer>(file_);
  w_->writer.setTitle(doc.title);
  w_->writer.setCreator(QStringLiteral("Quorvel"));
  w_->writer.setResolution(600);
  w_->writer.setPageLayout(pageLayoutOf(doc));
  if (!w_->painter.begin(&w_->writer)) {
    w_.reset();
    return setError(&error_, QStringLiteral("cannot write %1").arg(file_));
  }
  return true;
}

bool PdfPageStream::page(const RenderedReport& doc, const RenderedPage& page) {
  if (!open(doc)) return false;
  if (w_->doc != &doc) {
    // The painter keeps the document's fonts by index: one per document.
    w_->pages = std::make_unique<PagePainter>(doc);
    w_->doc = &doc;
  }
  if (pages_ > 0) w_->writer.newPage();
  w_->pages->paint(w_->painter, page, w_->writer.resolution() / 254.0);
  ++pages_;
  return true;
}

bool PdfPageStream::restart() {
  if (w_ && w_->painter.isActive()) w_->painter.end();
  w_.reset();
  pages_ = 0;
  return true;
}

void PdfPageStream::discard() {
  const bool written = w_ != nullptr;
  restart();
  if (written) QFile::remove(file_);
}

bool PdfPageStream::finish(const RenderedReport& doc) {
  if (!open(doc)) return false;
  const bool ended = w_->painter.end();
  w_.reset();
  if (!ended || !QFileInfo::exists(file_)) return setError(&error_, QStringLiteral("cannot write %1").arg(file_));
  return true;
}

struct PrinterPageStream::Painter {
  QPainter painter;
  std::unique_ptr<PagePainter> pages;
  const RenderedReport* doc = nullptr;
};

PrinterPageStream::PrinterPageStream(QPrinter& printer, bool keepPrinterPage)
    : printer_(printer), keepPrinterPage_(keepPrinterPage) {}

PrinterPageStream::~PrinterPageStream() {
  if (p_ && p_->painter.isActive()) p_->painter.end();
}

bool PrinterPageStream::page(const RenderedReport& doc, const RenderedPage& page) {
  if (!p_) {
    if (!keepPrinterPage_) ApplyPageSetup(doc, printer_);
    if (printer_.docName().isEmpty()) printer_.setDocName(doc.title);
    // A queue that takes no jobs is sent nothing.
    if (PrintsToQueue(printer_))
      if (const QString said = QueueRefusal(printer_.printerName()); !said.isEmpty())
        return setError(&error_, RefusedPrintMessage(printer_.printerName(), said));
    KeepPageBuffers();
    p_ = std::make_unique<Painter>();
    if (!p_->painter.begin(&printer_))
      return setError(&error_, QStringLiteral("The printer \"%1\" cannot be printed to.").arg(printer_.printerName()));
  }
  if (p_->doc != &doc) {
    p_->pages = std::make_unique<PagePainter>(doc);
    p_->doc = &doc;
  }
  if (pages_ > 0) printer_.newPage();
  const double scale = printer_.resolution() / 254.0;
  // With full-page printing the origin is the paper's corner.
  const QPointF origin = -printer_.pageLayout().paintRectPixels(printer_.resolution()).topLeft() +
                         printer_.pageLayout().fullRectPixels(printer_.resolution()).topLeft();
  p_->pages->paint(p_->painter, page, scale, printer_.fullPage() ? QPointF() : origin);
  ++pages_;
  return true;
}

bool PrinterPageStream::finish() {
  if (!p_ || !p_->painter.isActive()) {
    if (error_.isEmpty()) error_ = QStringLiteral("Nothing was printed.");
    return false;
  }
  // The job goes to the queue as the painter ends, and whether the queue took it is the answer to
  // the last request of the end (PrintQueue.h): the queue is asked right before, which also tells
  // when it stopped taking jobs while the pages were made.
  const bool queued = PrintsToQueue(printer_);
  const QString name = printer_.printerName();
  const QString before = queued ? QueueRefusal(name) : QString();
  const bool ended = p_->painter.end();
  if (queued) {
    QString said = LastRequestFailure();
    if (!said.isEmpty() || !before.isEmpty()) {
      // The queue's own reason, when it gives one, says more than the job's answer.
      if (const QString why = QueueRefusal(name); !why.isEmpty()) said = why;
      else if (said.isEmpty()) said = before;
      return setError(&error_, RefusedPrintMessage(name, said));
    }
  }
  if (!ended) return setError(&error_, QStringLiteral("Printing to \"%1\" failed.").arg(name));
  return true;
}

}  // namespace qv::report
