#pragma once
// Printing a report window's report in a test: rendered, written as a PDF file, read back.
#include <QString>

class TrepRbRep;
namespace qv::report {
class RenderedReport;
}

namespace qvtest {

// The text of a rendered report: its pages' lines, one per line.
QString RenderedText(const qv::report::RenderedReport& out);
// Renders the window's report and writes it as a PDF file: the rendered text, or "<...>" saying
// what failed (the render, the PDF, or a file that is no PDF).
QString RenderToPdf(TrepRbRep& rep, const QString& pdf);
// Renders the window's report: the texts printed over one another, one "page n: 'a' over 'b'"
// line per pair, or "<render failed: ...>".
QStringList OverlappingTexts(TrepRbRep& rep);
// Renders the window's report: the texts wider than the place the layout gives them, one
// "page n: 'text' (w wide in r)" line each, and the texts of one line printed less than a
// millimetre from the next, so that the two read as one ("page n: 'a' runs into 'b'"); or
// "<render failed: ...>".
QStringList OverflowingTexts(TrepRbRep& rep);
// The texts of `texts` printed less than `gap` (a millimetre) from a text of their line, so that
// the two read as one, one "page n: 'a' runs into 'b'" line each.
QStringList TextsRunTogether(const qv::report::RenderedReport& out, const QStringList& texts, int gap = 10);
// The same checks on a report already rendered.
QStringList OverlappingTexts(const qv::report::RenderedReport& out);
QStringList OverflowingTexts(const qv::report::RenderedReport& out);
// The texts printed in a font smaller than `smallest` points, one "page n: 'text' (s pt)" line each.
QStringList SmallTexts(const qv::report::RenderedReport& out, double smallest = 7);
// The figures printed cut short (a text cut with an ellipsis right after a digit: a candidate
// number, a code with digits), one "page n: 'text' cut" line each.
QStringList CutFigures(const qv::report::RenderedReport& out);
// The layout's own texts (headings, labels) that the engine printed cut short with an ellipsis
// because they did not fit their place, one "page n: label 'text' cut short (w wide)" line each.
// A value of the data cut short (a long name) is not one of them.
QStringList CutLabels(const qv::report::RenderedReport& out);
// Everything a clerk could not read on the pages: texts over one another, wider than their
// place or running into the next, headings and labels cut short, and texts under 7 pt.
QStringList PrintingFaults(const qv::report::RenderedReport& out);

}  // namespace qvtest
