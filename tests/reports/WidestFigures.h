#pragma once
// A report window's data with every figure at the widest a school gives it: positions 9999/9999, days present 888/888,
// totals 8888.88, averages 88.888, marks *88.88 with grade *D, ranks and group sizes 9999, dates
// in September on a Wednesday. The window builds its rows as for a print; the figures are widened
// as the engine reads them (name=value lines of a memo too, by their names), so every factory
// layout can be printed with them whatever window fills it.
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TRbReport;
namespace qv::report {
class RenderedReport;
class ReportPipeline;
}  // namespace qv::report

namespace reportstest {

// The widest value of its kind for a value read from the field (or name=value line) `name`.
QVariant WidestFigure(const QVariant& value, const QString& name);

// Puts widening pipelines in the place of the report's own while it lives, and the report's own
// back when it ends.
class WidestFigures {
 public:
  explicit WidestFigures(TRbReport& report);
  ~WidestFigures();
  WidestFigures(const WidestFigures&) = delete;
  WidestFigures& operator=(const WidestFigures&) = delete;

 private:
  class Pipe;
  void sync();  // each widening pipeline refilled when the window's own was
  TRbReport& report_;
  std::vector<qv::report::ReportPipeline*> own_;
  std::vector<std::unique_ptr<Pipe>> wide_;
};

// The figures the rendered report prints other than whole on one line of their place: a figure
// broken across lines ("434/52" over "0"), cut short with an ellipsis, printed wider than its
// place or running into the text beside it. One "page n: ..." line each.
QStringList FiguresNotWhole(const qv::report::RenderedReport& out);

}  // namespace reportstest
