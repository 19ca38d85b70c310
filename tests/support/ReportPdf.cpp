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

}  // namespace qvtest
