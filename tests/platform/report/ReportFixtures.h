#pragma once
// Small builders for the report tests: items, bands and a class/mark table.
#include <QDate>

#include "platform/report/Pipeline.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportLayout.h"

namespace rptest {

using namespace qv::report;

inline ReportItem Text(const QString& text, int x = 0, int y = 0, int w = 600, int h = 50) {
  ReportItem it;
  it.kind = ItemKind::Text;
  it.text = text;
  it.x = x, it.y = y, it.width = w, it.height = h;
  return it;
}

inline ReportItem Field(const QString& expr, int x = 0, int y = 0, int w = 600, int h = 50) {
  ReportItem it = Text({}, x, y, w, h);
  it.kind = ItemKind::Field;
  it.expression = expr;
  return it;
}

inline Band MakeBand(BandKind kind, int height, QVector<ReportItem> items, const QString& owner = {}) {
  Band b;
  b.kind = kind;
  b.height = height;
  b.items = std::move(items);
  if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter) b.group = owner;
  if (kind == BandKind::SubHeader || kind == BandKind::SubDetail || kind == BandKind::SubFooter) b.subReport = owner;
  return b;
}

// A4 portrait, 10 mm margins, page header and footer of 10 mm: the body runs from 200 to 2770.
inline ReportLayout BaseLayout() {
  ReportLayout l;
  l.name = "Test";
  l.pipeline = "plMaster";
  l.bands << MakeBand(BandKind::PageHeader, 100, {Text("Header")})
          << MakeBand(BandKind::PageFooter, 100, {[] {
                        auto it = Text({}, 1000, 0);
                        it.kind = ItemKind::PageNumber;
                        return it;
                      }()});
  return l;
}

// Rows of (CLASS, CODE, NAME, MARK): classes given with their row counts, marks 1, 2, 3 ...
inline std::unique_ptr<MemoryPipeline> Students(const QVector<QPair<QString, int>>& classes) {
  auto p = std::make_unique<MemoryPipeline>("plMaster", QStringList{"CLASS", "CODE", "NAME", "MARK"});
  int n = 0;
  for (const auto& c : classes)
    for (int i = 0; i < c.second; ++i) {
      ++n;
      p->appendRow({c.first, QString("S%1").arg(n, 4, 10, QChar('0')), QString("Student %1").arg(n), n});
    }
  return p;
}

// Texts of a page that start with prefix.
inline QStringList TextsStarting(const RenderedReport& doc, int page, const QString& prefix) {
  QStringList l;
  for (const auto& p : doc.pages[page].items)
    if (p.kind == Primitive::Text && p.text.startsWith(prefix)) l << p.text;
  return l;
}

inline const Primitive* FindText(const RenderedReport& doc, int page, const QString& text) {
  for (const auto& p : doc.pages[page].items)
    if (p.kind == Primitive::Text && p.text == text) return &p;
  return nullptr;
}

// The rectangle of a text, or an invalid one when the page does not have it.
inline QRect RectOf(const RenderedReport& doc, int page, const QString& text) {
  const Primitive* p = FindText(doc, page, text);
  return p ? p->rect : QRect();
}
inline int TopOf(const RenderedReport& doc, int page, const QString& text) {
  const Primitive* p = FindText(doc, page, text);
  return p ? p->rect.top() : -1;
}

// Every text of the report, page by page, in drawing order.
inline QStringList AllTexts(const RenderedReport& doc) {
  QStringList l;
  for (const auto& pg : doc.pages)
    for (const auto& p : pg.items)
      if (p.kind == Primitive::Text) l << p.text;
  return l;
}

}  // namespace rptest
