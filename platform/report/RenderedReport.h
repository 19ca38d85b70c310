#pragma once
// The renderer's result: pages of positioned primitives, in tenths of a millimetre from the
// page's top-left corner. Every output (preview, printer, PDF, HTML, RTF, XLSX, text, images)
// reads only this.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

#include "platform/report/ReportLayout.h"

namespace qv::report {

struct Primitive {
  enum Kind : quint8 { Text, Line, Rect, Image };
  Kind kind = Text;
  HAlign align = HAlign::Left;
  quint16 font = 0;   // Text: index into RenderedReport::fonts
  int image = -1;     // Image: index into RenderedReport::images
  QRect rect;         // Line: from rect.topLeft() to (left + width, top + height)
  QString text;       // Text: one line
  QColor color = Qt::black;
  QColor fill;        // Rect: invalid means no fill
  int penWidth = 0;   // Line and Rect outline (0: no outline for Rect)
  // Text printed from a numeric value (a numeric field, a total): the value, for outputs that
  // keep numbers as numbers. Text from any other value is only text, whatever it looks like.
  bool numeric = false;
  double number = 0;
  // Text: the layout's own text (a heading, a label), no value of the data.
  bool label = false;
  // Text: too wide for its place even in a smaller font, so printed cut short with an ellipsis.
  bool cut = false;
  // Text: a further line of the text above it (a text wrapped, or of several lines, in its place):
  // outputs of cells keep it in the cell of its first line.
  bool continued = false;
  // Text, continued: what stood in the text between the line above and this one: the blank where
  // it wrapped at a blank, nothing where a word was broken, the line breaks of a text of several
  // lines. The line above and this, joined by it, are the text as it was.
  QString joint;
};

struct RenderedPage {
  QVector<Primitive> items;
};

struct RenderedReport {
  QString title;
  int pageWidth = 2100;
  int pageHeight = 2970;
  Orientation orientation = Orientation::Portrait;
  QString paper;
  QVector<FontSpec> fonts;
  QVector<QImage> images;
  QVector<RenderedPage> pages;

  int pageCount() const { return int(pages.size()); }
  // Lets go of every page after the first `count` and of the pictures only those pages showed
  // (the kept pages' picture indexes stay as they are), with the memory they took.
  void keepFirstPages(int count);
  // Every text of a page in reading order, one line per row of text (for tests and text output).
  QStringList pageLines(int page) const;
};

}  // namespace qv::report
