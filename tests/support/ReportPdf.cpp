#include "ReportPdf.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>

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
  if (!rep.ppReport.Render(out, &error)) return QStringLiteral("<render failed: ") + error + u'>';
  if (!qv::report::ExportPdf(out, pdf, &error)) return QStringLiteral("<pdf failed: ") + error + u'>';
  QFile f(pdf);
  if (!f.open(QIODevice::ReadOnly) || f.read(5) != "%PDF-") return QStringLiteral("<no pdf>");
  return RenderedText(out);
}

QStringList OverlappingTexts(TrepRbRep& rep) {
  qv::report::RenderedReport out;
  QString error;
  if (!rep.ppReport.Render(out, &error)) return {QStringLiteral("<render failed: ") + error + u'>'};
  QStringList found;
  for (int p = 0; p < out.pageCount(); ++p) {
    QList<const qv::report::Primitive*> texts;
    for (const qv::report::Primitive& item : out.pages.at(p).items)
      if (item.kind == qv::report::Primitive::Text && !item.text.trimmed().isEmpty()) texts.append(&item);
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
  // A device of 254 dots an inch: a dot is the layout's 0.1 mm.
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(10000);
  device.setDotsPerMeterY(10000);
  QStringList found;
  for (int p = 0; p < out.pageCount(); ++p)
    for (const qv::report::Primitive& item : out.pages.at(p).items) {
      if (item.kind != qv::report::Primitive::Text || item.text.trimmed().isEmpty()) continue;
      const QFontMetricsF metrics(qv::report::PagePainter::deviceFont(out.fonts.value(item.font), 1, 254), &device);
      const double width = metrics.horizontalAdvance(item.text);
      if (width > item.rect.width() + 1)
        found.append(QStringLiteral("page %1: '%2' needs %3 of %4").arg(p + 1).arg(item.text).arg(qRound(width)).arg(item.rect.width()));
    }
  return found;
}

}  // namespace qvtest
