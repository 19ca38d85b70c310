#pragma once
// Draws rendered pages onto any QPainter (PDF writer, printer, preview, image).
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QVector>
#include <memory>

#include "platform/report/RenderedReport.h"

namespace qv::report {

class PagePainter {
 public:
  explicit PagePainter(const RenderedReport& doc) : doc_(doc) {}

  // Paints one page (0-based). scale is device pixels per tenth of a millimetre; origin is where
  // the page's top-left corner falls on the device.
  void paint(QPainter& painter, int page, double scale, QPointF origin = {});
  // The same for a page that is not (or no longer) among the document's pages: a page handed out
  // as the report is made, drawn with the document's fonts and pictures.
  void paint(QPainter& painter, const RenderedPage& page, double scale, QPointF origin = {});

  // A QFont for one of the document's fonts on a device of the given resolution and scale.
  static QFont deviceFont(const FontSpec& spec, double scale, int deviceDpiY);

 private:
  // Fonts are drawn at a whole number of pixels: a 9-point font at 100 dots per inch (12.5
  // pixels) would print at 13, its text 4% wider than on paper. Such a font is made `magnify`
  // times as large and drawn under a painter scaled down as much, which leaves the size off by
  // an eighth of a pixel at most. From 600 dots per inch (the PDF files) a pixel is too small
  // to matter and the fonts are drawn as they are.
  struct DeviceFont {
    QFont font;
    std::shared_ptr<QFontMetricsF> metrics;  // of font, in its own (magnified) pixels
    double magnify = 1;
    double ascent = 0;  // of metrics
    // What is known of a text drawn in this font, found with one look-up per text drawn: its
    // width (in its own magnified pixels), measured when first needed, and its glyphs placed
    // once: a text met the second time (the labels of a form, the figures and grades) is shaped
    // into its glyph runs and kept, so that every page after draws the glyphs without shaping
    // them again. Emptied when it holds 20,000 texts.
    struct Known {
      double width = -1;  // < 0: not measured
      bool met = false;   // drawn before
      bool shaped = false;
      QList<QGlyphRun> runs;
      double runsAscent = 0;  // the runs' baseline below their top
    };
    QHash<QString, Known> known;
    Known& of(const QString& text);
    double width(Known& k, const QString& text);
    // The glyph runs of a text drawn before, shaped once; null for a text met the first time and
    // for one with a control character or a line break (left to the painter).
    const Known* shape(Known& k, const QString& text, QPaintDevice* device);
  };
  DeviceFont& font(int index, QPaintDevice* device, double scale);

  const RenderedReport& doc_;
  QVector<DeviceFont> fonts_;
  QPaintDevice* device_ = nullptr;
  double scale_ = 0;
  int dpi_ = 0;
};

}  // namespace qv::report
