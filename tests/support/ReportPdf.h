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
// Renders the window's report: the texts wider than their boxes (a right-aligned one runs into its
// left neighbour, a left-aligned one into its right), one "page n: 'text' needs w of b" line each.
QStringList OverflowingTexts(TrepRbRep& rep);

}  // namespace qvtest
