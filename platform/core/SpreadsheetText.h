#pragma once
// Text values written to comma- or tab-separated files that spreadsheet programs open. A value a
// spreadsheet would take for a formula (it begins with "=", "+", "-", "@", a tab or a carriage
// return) is made inert by a leading apostrophe, unless it is a plain number ("-1", "+2.5"), which
// a spreadsheet reads as a number and never runs, or a lone "-" or "+". A value holding the separator, a double quote or
// a line break is put in double quotes with its inner quotes doubled, so it stays one column of
// one line.
#include <QRegularExpression>
#include <QString>

namespace qv::spreadsheet {

// Whether a spreadsheet would read the text as a formula.
inline bool StartsLikeFormula(const QString& s) {
  if (s.isEmpty()) return false;
  const QChar c = s.front();
  if (c != u'=' && c != u'+' && c != u'-' && c != u'@' && c != u'\t' && c != u'\r') return false;
  if (s == u"-" || s == u"+") return false;  // a lone sign (an empty figure) is no formula
  static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
  return !number.match(s).hasMatch();
}

// The text with a leading apostrophe when a spreadsheet would take it for a formula.
inline QString InertText(const QString& s) { return StartsLikeFormula(s) ? u'\'' + s : s; }

// The text quoted in double quotes, inner quotes doubled.
inline QString Quoted(const QString& s) {
  QString q = s;
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

// One value of a separated file: made inert (unless the file is for a program that reads it as
// text, not a spreadsheet), and quoted when it must be (always when asked).
inline QString SeparatedValue(const QString& s, QChar separator, bool alwaysQuote = false, bool inert = true) {
  const QString t = inert ? InertText(s) : s;
  if (alwaysQuote || t.contains(separator) || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r'))
    return Quoted(t);
  return t;
}

}  // namespace qv::spreadsheet
