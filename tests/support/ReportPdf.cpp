/*
 * Renders a report in memory, then exports it to a PDF or looks for printing faults on its pages.
 * The variants that take a TrepRbRep render first and hand the pages to those that take a
 * RenderedReport. Some checks go by what the pages record, such as boxes, font sizes and cut
 * flags; others measure the ink through InkMeasure, since a text can be wider than its box. An
 * empty list means no fault was found.
 */
#include "ReportPdf.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <memory>

#include "framework/kvRBRep.h"
#include "platform/report/PagePainter.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"

namespace qvtest {

QString RenderedText(const qv::report::RenderedReport& out) {
  QString text;
  for (int p = 0; p < out.pageCount(); ++p) text += out.pageLines(p).join(u'\n') + u'\n';
  return text;
}

QString RenderToPdf(TrepRbRep& rep, const QString& pdf) {
  qv::report::RenderedReport out;
  QString error;
  // A failure is answered in angle brackets in place of the report's text, so a test that compares
  // the text shows the reason.
  if (!rep.ppReport.Render(out, &error)) return QStringLiteral("<render failed: ") + error + u'>';
  if (!qv::report::ExportPdf(out, pdf, &error)) return QStringLiteral("<pdf failed: ") + error + u'>';
  QFile f(pdf);
  if (!f.open(QIODevice::ReadOnly) || f.read(5) != "%PDF-") return QStringLiteral("<no pdf>");
  // The text comes from the rendered pages, not from the PDF; of the file itself only the first
  // five bytes are checked.
  return RenderedText(out);
}

QStringList OverlappingTexts(TrepRbRep& rep) {
  qv::report::RenderedReport out;
  QString error;
  // A failed render is returned as a finding, otherwise the empty list would pass for a report
  // without faults.
  if (!rep.ppReport.Render(out, &error)) return {QStringLiteral("<render failed: ") + error + u'>'};
  return OverlappingTexts(out);
}

QStringList OverlappingTexts(const qv::report::RenderedReport& out) {
  QStringList found;
  for (int p = 0; p < out.pageCount(); ++p) {
    QList<const qv::report::Primitive*> texts;
    for (const qv::report::Primitive& item : out.pages.at(p).items)
      if (item.kind == qv::report::Primitive::Text && !item.text.trimmed().isEmpty()) texts.append(&item);
    // j starts after i, so a pair is reported once. The boxes are compared, not the ink: words
    // that stand apart still count when their boxes meet.
    for (qsizetype i = 0; i < texts.size(); ++i)
      for (qsizetype j = i + 1; j < texts.size(); ++j)
        if (texts[i]->rect.intersects(texts[j]->rect))
          found.append(QStringLiteral("page %1: '%2' over '%3'").arg(p + 1).arg(texts[i]->text, texts[j]->text));
  }
  return found;
}

QStringList OverflowingTexts(TrepRbRep& rep) {
  qv::report::RenderedReport out;
  QString error;
  if (!rep.ppReport.Render(out, &error)) return {QStringLiteral("<render failed: ") + error + u'>'};
  return OverflowingTexts(out);
}

namespace {

// Where the texts of a report print their ink, measured as the outputs measure: at 254 dots per
// inch a pixel is a tenth of a millimetre.
class InkMeasure {
 public:
  struct Ink {
    const qv::report::Primitive* item;
    double left, right, width;
  };
  explicit InkMeasure(const qv::report::RenderedReport& out) : out_(out), device_(1, 1, QImage::Format_RGB32), metrics_(out.fonts.size()) {
    // 10000 dots per metre are 254 per inch, the resolution given to deviceFont below; the two
    // must agree for the widths to be in tenths of a millimetre.
    device_.setDotsPerMeterX(10000);
    device_.setDotsPerMeterY(10000);
  }
  // The texts of a page with their ink.
  QList<Ink> Page(int p) {
    QList<Ink> inks;
    for (const qv::report::Primitive& item : out_.pages.at(p).items) {
      if (item.kind != qv::report::Primitive::Text || item.text.trimmed().isEmpty() || item.font >= metrics_.size()) continue;
      auto& m = metrics_[item.font];
      if (!m) m = std::make_shared<QFontMetricsF>(qv::report::PagePainter::deviceFont(out_.fonts[item.font], 1.0, 254), &device_);
      const double width = m->horizontalAdvance(item.text);
      // A right-aligned text that is too wide sticks out to the left, a centred one on both sides.
      // With right() at 499, a right-aligned text 120 wide runs from 380 to 500.
      const double left = item.align == qv::report::HAlign::Right    ? item.rect.right() + 1 - width
                          : item.align == qv::report::HAlign::Center ? item.rect.center().x() - width / 2
                                                                     : item.rect.left();
      inks.append({&item, left, left + width, width});
    }
    return inks;
  }
  // Whether b prints on a's line, starting less than `gap` (a millimetre) after a ends.
  static bool RunsInto(const Ink& a, const Ink& b, double gap = 10) {
    // The distance is negative when the inks overlap, so that counts too. With gap 10 and a ending
    // at 500, a b that starts at 505 runs into it and one at 510 does not. A b that ends before a
    // does is left out.
    return &a != &b && a.left <= b.left && a.item->rect.bottom() >= b.item->rect.top() && b.item->rect.bottom() >= a.item->rect.top() &&
           b.left - a.right < gap && a.right <= b.right;
  }

 private:
  const qv::report::RenderedReport& out_;
  QImage device_;
  QVector<std::shared_ptr<QFontMetricsF>> metrics_;
};

}  // namespace

QStringList OverflowingTexts(const qv::report::RenderedReport& out) {
  InkMeasure measure(out);
  QStringList found;
  for (int p = 0; p < out.pageCount(); ++p) {
    const QList<InkMeasure::Ink> inks = measure.Page(p);
    // A tenth of a millimetre too much is let through: in a box 300 wide, ink of 301 passes and
    // 302 is reported.
    for (const InkMeasure::Ink& ink : inks)
      if (ink.width > ink.item->rect.width() + 1)
        found.append(
            QStringLiteral("page %1: '%2' (%3 wide in %4)").arg(p + 1).arg(ink.item->text).arg(qRound(ink.width)).arg(ink.item->rect.width()));
    // Two figures of one line closer than a millimetre read as one ("4" and "100.00" as "4100.00").
    for (const InkMeasure::Ink& a : inks)
      for (const InkMeasure::Ink& b : inks)
        if (InkMeasure::RunsInto(a, b) && a.item->text.back().isDigit() && b.item->text.front().isDigit())
          found.append(QStringLiteral("page %1: '%2' runs into '%3'").arg(p + 1).arg(a.item->text, b.item->text));
  }
  return found;
}

QStringList TextsRunTogether(const qv::report::RenderedReport& out, const QStringList& texts, int gap) {
  InkMeasure measure(out);
  QStringList found;
  for (int p = 0; p < out.pageCount(); ++p) {
    const QList<InkMeasure::Ink> inks = measure.Page(p);
    // One listed text in the pair is enough, but it must match as a whole, apart from spaces
    // around it.
    for (const InkMeasure::Ink& a : inks)
      for (const InkMeasure::Ink& b : inks)
        if (InkMeasure::RunsInto(a, b, gap) && (texts.contains(a.item->text.trimmed()) || texts.contains(b.item->text.trimmed())))
          found.append(QStringLiteral("page %1: '%2' runs into '%3'").arg(p + 1).arg(a.item->text, b.item->text));
  }
  return found;
}

QStringList SmallTexts(const qv::report::RenderedReport& out, double smallest) {
  QStringList found;
  for (int p = 0; p < out.pageCount(); ++p)
    for (const qv::report::Primitive& item : out.pages.at(p).items)
      if (item.kind == qv::report::Primitive::Text && !item.text.trimmed().isEmpty() && item.font < out.fonts.size() &&
          out.fonts[item.font].size < smallest)
        found.append(QStringLiteral("page %1: '%2' (%3 pt)").arg(p + 1).arg(item.text).arg(out.fonts[item.font].size));
  return found;
}

QStringList CutFigures(const qv::report::RenderedReport& out) {
  QStringList found;
  for (int p = 0; p < out.pageCount(); ++p)
    for (const qv::report::Primitive& item : out.pages.at(p).items) {
      if (item.kind != qv::report::Primitive::Text || !item.text.endsWith(QChar(0x2026))) continue;
      // A cut "1234…" is reported, as 1234 could be read as the full figure; "Name…" and a lone
      // ellipsis are not.
      const QString shown = item.text.chopped(1).trimmed();
      if (!shown.isEmpty() && shown.back().isDigit())
        found.append(QStringLiteral("page %1: '%2' cut").arg(p + 1).arg(item.text));
    }
  return found;
}

QStringList CutLabels(const qv::report::RenderedReport& out) {
  QStringList found;
  for (int p = 0; p < out.pageCount(); ++p)
    for (const qv::report::Primitive& item : out.pages.at(p).items)
      if (item.kind == qv::report::Primitive::Text && item.label && item.cut)
        found.append(QStringLiteral("page %1: label '%2' cut short (%3 wide)").arg(p + 1).arg(item.text).arg(item.rect.width()));
  return found;
}

// CutFigures and TextsRunTogether are not included, so a test that needs them calls them itself.
QStringList PrintingFaults(const qv::report::RenderedReport& out) {
  return OverlappingTexts(out) + OverflowingTexts(out) + CutLabels(out) + SmallTexts(out);
}

}  // namespace qvtest
