#include "ReportPdf.h"

#include <QFile>

#include "framework/kvRBRep.h"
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

}  // namespace qvtest
