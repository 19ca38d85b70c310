// Report engine benchmark: a 30,000-row listing grouped by class (300 classes of 100 students)
// with page header, "Page N of M" footer, group headers and footers with totals, rendered to a PDF
// file a page at a time. The engine and the direct drawing (the same text lines at the same
// places on a QPdfWriter) are timed alternately over several rounds. Prints pages per second,
// peak memory, ratio_min and ratio=<median engine time / median direct time>, and last the RESULT line.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/report/PagePainter.h"
#include "platform/report/ReportOutputs.h"
#include "platform/report/ReportRenderer.h"

using namespace qv::report;

namespace {

QString PeakMemory() {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return "unknown";
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return QString::fromLatin1(line.mid(6).trimmed());
  return "unknown";
}

ReportItem Item(ItemKind kind, const QString& textOrExpr, int x, int w, HAlign align = HAlign::Left) {
  ReportItem it;
  it.kind = kind;
  if (kind == ItemKind::Field) it.expression = textOrExpr;
  else it.text = textOrExpr;
  it.x = x;
  it.y = 0;
  it.width = w;
  it.height = 50;
  it.align = align;
  return it;
}

Band MakeBand(BandKind k, int h, QVector<ReportItem> items, const QString& group = {}) {
  Band b;
  b.kind = k;
  b.height = h;
  b.items = std::move(items);
  b.group = group;
  return b;
}

ReportLayout Listing() {
  ReportLayout l;
  l.name = "Student Listing";
  l.pipeline = "plMaster";
  l.groups << GroupDef{"Class", "CLASS", false, false, false};
  ReportItem rule;
  rule.kind = ItemKind::Line;
  rule.y = 70;
  rule.width = 1900;
  rule.height = 0;
  l.bands << MakeBand(BandKind::PageHeader, 80, {Item(ItemKind::Text, "{plRepVar.Company_Name} - Student Listing", 0, 1200),
                                                 Item(ItemKind::PrintDate, {}, 1500, 400, HAlign::Right), rule})
          << MakeBand(BandKind::GroupHeader, 80, {Item(ItemKind::Text, "Class {CLASS}", 0, 600)}, "Class")
          << MakeBand(BandKind::Detail, 80, {Item(ItemKind::Field, "CODE", 0, 300), Item(ItemKind::Field, "NAME", 300, 900),
                                             Item(ItemKind::Field, "SEX", 1200, 100),
                                             Item(ItemKind::Field, "MARK", 1500, 300, HAlign::Right)})
          << MakeBand(BandKind::GroupFooter, 80, {Item(ItemKind::Text, "Students: {Count()}", 0, 600),
                                                  Item(ItemKind::Text, "{Sum(MARK)}", 1500, 300, HAlign::Right)}, "Class")
          << MakeBand(BandKind::PageFooter, 60, {Item(ItemKind::PageNumber, "Page {Page} of {Pages}", 1400, 500, HAlign::Right)});
  return l;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QTemporaryDir dir;

  MemoryPipeline data("plMaster", {"CLASS", "CODE", "NAME", "SEX", "MARK"});
  for (int c = 0; c < 300; ++c)
    for (int i = 0; i < 100; ++i) {
      const int n = c * 100 + i;
      data.appendRow({QString("%1%2").arg(1 + c / 50).arg(QChar('A' + (c % 50) / 2)) + QString::number(c),
                      QString("S%1").arg(n, 6, 10, QChar('0')),
                      QString("Student Name Number %1 bin Abdullah").arg(n), n % 2 ? "L" : "P", (n * 37) % 101});
    }
  MemoryPipeline vars("plRepVar", {"Company_Name"}, {{"Sekolah Kebangsaan Taman Bench"}});

  // The positions the direct drawing puts its lines at: one render kept whole, untimed.
  RenderedReport doc;
  {
    ReportRenderer r(Listing());
    r.addPipeline(&data);
    r.addPipeline(&vars);
    if (!r.render(doc)) {
      std::fprintf(stderr, "render failed: %s\n", qPrintable(r.error()));
      return 1;
    }
  }
  // Engine: rendered and written to the PDF file a page at a time, as a report printed to a PDF
  // file is.
  int passes = 0;
  auto engine = [&] {
    PdfPageStream pdf(dir.filePath("engine.pdf"));
    ReportRenderer r(Listing());
    r.addPipeline(&data);
    r.addPipeline(&vars);
    r.setPageSink(&pdf, 32);
    RenderedReport out;
    if (!r.render(out) || !pdf.finish(out)) {
      std::fprintf(stderr, "render failed: %s %s\n", qPrintable(r.error()), qPrintable(pdf.error()));
      std::exit(1);
    }
    passes = r.passCount();
  };
  // Direct: the same text lines drawn straight onto a QPdfWriter.
  auto direct = [&] {
    QPdfWriter w(dir.filePath("direct.pdf"));
    w.setResolution(600);
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&w);
    const double scale = w.resolution() / 254.0;
    const QFont font = PagePainter::deviceFont(doc.fonts.value(0), scale, w.logicalDpiY());
    p.setFont(font);
    const double ascent = QFontMetricsF(font, &w).ascent();
    for (int i = 0; i < doc.pageCount(); ++i) {
      if (i > 0) w.newPage();
      for (const auto& it : doc.pages[i].items)
        if (it.kind == Primitive::Text) p.drawText(QPointF(it.rect.left() * scale, it.rect.top() * scale + ascent), it.text);
    }
  };
  // Alternate rounds after one unmeasured round of each: engine first in even rounds, direct first
  // in odd ones.
  constexpr int kRounds = 5;
  std::vector<double> engineMs, directMs;
  auto time = [](const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return std::max(0.001, t.nsecsElapsed() / 1e6);
  };
  engine();
  direct();
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      engineMs.push_back(time(engine));
      directMs.push_back(time(direct));
    } else {
      directMs.push_back(time(direct));
      engineMs.push_back(time(engine));
    }
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double engineMed = median(engineMs), directMed = median(directMs);

  int texts = 0;
  for (const auto& pg : doc.pages)
    for (const auto& it : pg.items) texts += it.kind == Primitive::Text;
  std::printf("rows=%lld pages=%d text_lines=%d passes=%d\n", qlonglong(data.rowCount()), doc.pageCount(), texts, passes);
  std::printf("engine_ms=%.0f direct_ms=%.0f (medians of %d alternate rounds)\n", engineMed, directMed, kRounds);
  std::printf("pages_per_second=%.1f\n", doc.pageCount() * 1000.0 / engineMed);
  std::printf("peak_memory=%s\n", qPrintable(PeakMemory()));
  std::printf("ratio_min=%.2f\n", *std::min_element(engineMs.begin(), engineMs.end()) /
                                        *std::min_element(directMs.begin(), directMs.end()));
  std::printf("ratio=%.2f\n", engineMed / directMed);
  std::printf("RESULT path=report rows=%lld ratio_min=%.2f ratio_med=%.2f peak_mb=%.0f\n", qlonglong(data.rowCount()),
              *std::min_element(engineMs.begin(), engineMs.end()) / *std::min_element(directMs.begin(), directMs.end()),
              engineMed / directMed, PeakMemory().split(u' ').first().toDouble() / 1024.0);
  return 0;
}
