/*
 * Draws a page's items in their stored order, turning tenths of a millimetre into device pixels by
 * scale and origin. Text goes through a cache of fonts made for one device and scale, and each
 * font keeps the widths and shaped glyphs of texts it has drawn. These caches outlive a call, so
 * they pay off when one object paints page after page at the same device and scale.
 */
#include "platform/report/PagePainter.h"

#include <QPaintDevice>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace qv::report {

QFont PagePainter::deviceFont(const FontSpec& s, double scale, int dpi) {
  QFont f(s.family);
  // scale * 254 device pixels make an inch; a point is 1/72 inch.
  f.setPointSizeF(std::max(0.5, s.size * scale * 254.0 / std::max(1, dpi)));
  f.setBold(s.bold);
  f.setItalic(s.italic);
  f.setUnderline(s.underline);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

PagePainter::DeviceFont& PagePainter::font(int index, QPaintDevice* device, double scale) {
  // Metrics, widths and glyph runs all depend on the device and the scale, so a change of either
  // drops every cached font together with the texts it knows.
  if (device != device_ || scale != scale_) {
    fonts_.clear();
    device_ = device;
    scale_ = scale;
    dpi_ = device ? device->logicalDpiY() : 96;
  }
  if (fonts_.size() < doc_.fonts.size()) fonts_.resize(doc_.fonts.size());
  DeviceFont& df = fonts_[index];
  if (!df.metrics) {
    const FontSpec& spec = doc_.fonts.value(index);
    const double pixels = deviceFont(spec, scale, dpi_).pointSizeF() * dpi_ / 72.0;
    // A 10-point font at 96 dots per inch and natural size needs 13.33 pixels, so it is made 8
    // times as large, 106.67 pixels; a 12-point one needs exactly 16 and stays at 1.
    df.magnify = dpi_ < 600 && std::abs(pixels - std::round(pixels)) > 0.01 ? 8 : 1;
    df.font = deviceFont(spec, scale * df.magnify, dpi_);
    df.metrics = std::make_shared<QFontMetricsF>(df.font, device);
    df.ascent = df.metrics->ascent();
  }
  return df;
}

PagePainter::DeviceFont::Known& PagePainter::DeviceFont::of(const QString& text) {
  constexpr qsizetype kMost = 20000;
  if (const auto it = known.find(text); it != known.end()) return *it;
  // Clearing or inserting invalidates references handed out earlier, so a caller must finish with
  // one text's entry before asking for the next.
  if (known.size() >= kMost) known.clear();
  return known[text];
}

double PagePainter::DeviceFont::width(Known& k, const QString& text) {
  if (k.width < 0) k.width = metrics->horizontalAdvance(text);
  return k.width;
}

const PagePainter::DeviceFont::Known* PagePainter::DeviceFont::shape(Known& k, const QString& text, QPaintDevice* device) {
  if (k.shaped) return &k;
  if (!k.met) {
    k.met = true;
    return nullptr;
  }
  // Texts of one line only: a control character or a line break is left to the painter.
  if (std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
      }))
    return nullptr;
  QTextLayout layout(text, font, device);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e7);
  layout.endLayout();
  k.runs = layout.glyphRuns();
  k.runsAscent = line.ascent();
  k.shaped = true;
  return &k;
}

void PagePainter::paint(QPainter& p, int page, double scale, QPointF origin) {
  if (page < 0 || page >= doc_.pages.size()) return;
  paint(p, doc_.pages[page], scale, origin);
}

void PagePainter::paint(QPainter& p, const RenderedPage& pg, double scale, QPointF origin) {
  auto map = [&](double x, double y) { return QPointF(origin.x() + x * scale, origin.y() + y * scale); };
  int currentFont = -1;
  QColor currentColor;
  p.setBrush(Qt::NoBrush);
  const QTransform base = p.transform();
  // Text of a magnified font is drawn under a transform that scales it back; the texts that
  // follow in a magnified font share it (each placed in the magnified coordinates), so the
  // transform changes only where the run of such texts ends.
  double magnified = 1;
  auto scaleBy = [&](double m) {
    if (m == magnified) return;
    // The shrinking applies first and the caller's own transform after it, so a painter that
    // arrives already moved or scaled keeps its setting.
    p.setTransform(m == 1 ? base : QTransform::fromScale(1.0 / m, 1.0 / m) * base);
    magnified = m;
  };
  for (const Primitive& it : pg.items) {
    // Lines, boxes and images are mapped in plain device pixels, so the shrinking left by a
    // preceding text must be undone first.
    if (it.kind != Primitive::Text) scaleBy(1);
    switch (it.kind) {
      case Primitive::Text: {
        DeviceFont& df = font(it.font, p.device(), scale);
        if (currentFont != it.font) {
          p.setFont(df.font);
          currentFont = it.font;
        }
        if (currentColor != it.color) {
          p.setPen(it.color);
          currentColor = it.color;
        }
        DeviceFont::Known& known = df.of(it.text);
        const QPointF tl = map(it.rect.left(), it.rect.top());
        double x = tl.x();
        if (it.align != HAlign::Left) {
          const double w = df.width(known, it.text) / df.magnify;
          const double boxW = it.rect.width() * scale;
          // With a box 120 pixels wide and a text measuring 400 at magnify 8, w is 50: right
          // alignment moves x by 70, centring by 35.
          x += it.align == HAlign::Right ? boxW - w : (boxW - w) / 2;
        }
        const QPointF baseline(x, tl.y() + df.ascent / df.magnify);
        scaleBy(df.magnify);
        if (const DeviceFont::Known* glyphs = df.shape(known, it.text, p.device())) {
          // Glyph runs are placed by their top, drawText by the baseline; subtracting the runs'
          // own ascent puts both on the same baseline.
          const QPointF top = baseline * df.magnify - QPointF(0, glyphs->runsAscent);
          for (const QGlyphRun& run : glyphs->runs) p.drawGlyphRun(top, run);
        } else {
          p.drawText(baseline * df.magnify, it.text);
        }
        break;
      }
      case Primitive::Line: {
        QPen pen(it.color, std::max(0.5, it.penWidth * scale));
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        // The pen now belongs to the line, so the remembered text colour is forgotten and the next
        // text sets its pen again, even in the same colour.
        currentColor = QColor();
        p.drawLine(map(it.rect.left(), it.rect.top()),
                   map(it.rect.left() + it.rect.width(), it.rect.top() + it.rect.height()));
        break;
      }
      case Primitive::Rect: {
        const QRectF r(map(it.rect.left(), it.rect.top()), QSizeF(it.rect.width() * scale, it.rect.height() * scale));
        // The fill goes first so that the frame stays visible on top; a pen width of 0 leaves the
        // fill alone.
        if (it.fill.isValid()) p.fillRect(r, it.fill);
        if (it.penWidth > 0) {
          QPen pen(it.color, std::max(0.5, it.penWidth * scale));
          pen.setJoinStyle(Qt::MiterJoin);
          p.setPen(pen);
          currentColor = QColor();
          p.drawRect(r);
        }
        break;
      }
      case Primitive::Image: {
        if (it.image < 0 || it.image >= doc_.images.size()) break;
        const QRectF r(map(it.rect.left(), it.rect.top()), QSizeF(it.rect.width() * scale, it.rect.height() * scale));
        p.drawImage(r, doc_.images[it.image]);
        break;
      }
    }
  }
  // A page may end with magnified text, so the caller's transform is put back here.
  scaleBy(1);
}

}  // namespace qv::report
