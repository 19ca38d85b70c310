// The layout of the kinds that print text.
#include <algorithm>
#include <cmath>

#include "platform/report/Expression.h"
#include "platform/report/ItemKinds.h"

namespace qv::report {

ItemSources ExpressionOrText(const ReportItem& it, const QString& defaultText) {
  ItemSources s;
  if (!it.expression.trimmed().isEmpty()) {
    s.expression = it.expression;
  } else {
    s.text = it.text.isEmpty() ? defaultText : it.text;
    s.useText = true;
  }
  return s;
}

namespace {

// A figure: one run of digits with the signs figures are written with (a position 434/520, a mark
// *39.25, an amount 1,250.50, a date 28/08/2026, a time 07:45, a telephone number), no blank. A
// figure is read whole or misread: it is never wrapped, broken or cut short.
bool IsFigureText(const QString& text) {
  if (text.isEmpty() || text.size() > 40) return false;
  bool digit = false;
  for (const QChar ch : text) {
    if (ch.isDigit()) digit = true;
    else if (!QStringView(u"/.,:-+*%()").contains(ch)) return false;
  }
  return digit;
}

}  // namespace

void LayOutText(const ReportItem& it, ItemRenderContext& c, ItemLayout& out, bool wrapAlways, bool grows) {
  QVariant value;
  QString text = c.text(&value);
  const QRect rect(it.x, it.y, it.width, it.height);
  if (it.border) {
    Primitive f;
    f.kind = Primitive::Rect;
    f.rect = rect;
    f.color = it.color;
    f.penWidth = std::max(1, it.penWidth);
    out.items.append(f);
  }
  const bool figure = IsFigureText(text);
  const bool wrap = (wrapAlways || it.wordWrap) && !figure;
  if (!wrap && !text.contains('\n')) {
    if (text.isEmpty()) return;
    Primitive p;
    p.kind = Primitive::Text;
    p.rect = rect;
    p.color = it.color;
    p.align = it.align;
    // Whole numbers beyond a double's 53 bits (long codes) would lose digits: text.
    if (IsNumber(value) && (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float ||
                            std::abs(value.toDouble()) <= 9007199254740992.0)) {
      p.numeric = true;
      p.number = value.toDouble();
    }
    // A line wider than its place prints smaller, or cut short, rather than over its neighbour;
    // where the band may grow, a text still too wide is wrapped whole instead. A figure prints
    // smaller, and whole on its line however wide it is.
    const QString whole = text;
    p.font = quint16(c.fit(text, it.width, p.numeric || figure, &p.cut));
    if (!p.cut || !out.mayGrow) {
      p.label = c.constantText();
      p.text = std::move(text);
      out.items.append(std::move(p));
      return;
    }
    text = whole;
  }
  int font = c.font();
  QStringList lines;
  const bool tooWide = !wrap && !text.contains('\n');  // a line that did not fit, wrapped whole
  if (tooWide) {
    lines = c.wrapSmaller(text, it.width, &font);
  } else {
    lines = wrap ? c.wrap(text, it.width, &font) : text.split('\n');
    // Wrapped lines too many for the item's height print smaller, down to the smallest font.
    if (wrap && !grows && out.mayGrow && qsizetype(lines.size()) * c.lineHeight(font) > std::max(it.height, c.lineHeight(font))) {
      int smaller = font;
      const QStringList fewer = c.wrapSmaller(text, it.width, &smaller);
      if (qsizetype(fewer.size()) * c.lineHeight(smaller) <= qsizetype(lines.size()) * c.lineHeight(font)) {
        lines = fewer;
        font = smaller;
      }
    }
  }
  const int lh = c.lineHeight(font);
  // Lines more than the height holds grow the band where it may grow: the text prints whole.
  const bool overflows = qsizetype(lines.size()) * lh > std::max(it.height, lh);
  if (!grows && overflows && out.mayGrow && (wrap || tooWide)) {
    grows = true;
    out.grew = true;
  }
  int yy = it.y;
  bool first = true;
  // Each line stands in the text in order: what lies between two lines is their joint.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  qsizetype at = 0;
  for (const QString& l : lines) {
    if (!grows && yy + lh > it.y + std::max(it.height, lh)) break;
    const qsizetype found = l.isEmpty() ? -1 : text.indexOf(l, at);
    QString joint = found < 0 ? QStringLiteral("\n") : text.mid(at, found - at);
    if (found >= 0) at = found + l.size();
    if (!l.isEmpty()) {
      Primitive p;
      p.kind = Primitive::Text;
      p.rect = QRect(it.x, yy, it.width, lh);
      p.font = quint16(font);
      p.color = it.color;
      p.align = it.align;
      p.text = l;
      p.continued = !first;
      p.label = tooWide && c.constantText();
      if (!first) p.joint = std::move(joint);
      first = false;
      out.items.append(std::move(p));
    }
    yy += lh;
  }
  if (grows) {
    const int bottomGap = out.designHeight - (it.y + it.height);
    out.bandHeight = std::max(out.bandHeight, yy + std::max(0, bottomGap));
  }
}

}  // namespace qv::report
