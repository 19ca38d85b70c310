#pragma once
// The renderer: walks the pipelines of a layout and produces pages of positioned primitives.
// It makes a second pass when the layout needs what only the end of the report knows: the page
// count ("Page {Page} of {Pages}"), a total printed before its rows (an aggregate in a title or
// a group header), or the height of a group kept together.
//
// Names an expression may use: the layout's variables; the parameters the program sets; Page,
// Pages (also PageCount), PrintDate, PrintTime, Line (the detail row number), GroupLine (the
// row number within the innermost group) and RoomLeft (the room left on the page below what is
// printed so far, in tenths of a millimetre: a band whose visibleIf asks for its own height is
// left out rather than start a page of its own); fields as pipeline.FIELD or FIELD (the band's own
// pipeline first, then the main one, then the others in the order they were added); RepeatValue
// in a repeated item (a column per code), the value of its copy. A field item without a format
// of its own prints its field in the format the pipeline gives (money as "3,500.50").
//
// The main pipeline is walked row by row; a sub-report's pipeline is read per master row (or once,
// indexed by its link fields, and again each time the pipeline says it was refilled); every other
// pipeline (the report variables) is read once per pass and stays on its first row. A pipeline
// that cannot give its rows (ReportPipeline::failure) stops the report with its message.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

#include "platform/report/Expression.h"
#include "platform/report/Pipeline.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportLayout.h"

namespace qv::report {

class RenderPass;

// Takes the pages of the last pass one at a time as they are finished, so that an output going
// straight to a file or a printer never holds the whole report.
class PageSink {
 public:
  virtual ~PageSink() = default;
  // One finished page. doc holds the report's size, fonts and pictures so far (not its pages).
  // False stops the report with error().
  virtual bool page(const RenderedReport& doc, const RenderedPage& page) = 0;
  // Whether the pages taken so far can be thrown away and taken again (restart): when the last
  // pass moves the page count, the report is made once more. A sink that cannot (a printer) gets
  // its pages only once the count is settled, at the price of one more pass.
  virtual bool canRestart() const { return false; }
  virtual bool restart() { return false; }
  virtual QString error() const { return {}; }
};

// What one print may do, whatever its layout asks: a layout that needs more stops with a message
// naming the layout and the item it was working on. A variable is worked out once per evaluation
// that reads it, however many times it is named, so no layout doubles its work by naming a variable
// twice (a + a, a variable that names itself).
struct RenderLimits {
  qint64 evaluations = 100'000'000;  // steps of expression evaluation (a step per 64 characters of text built)
  qint64 text = 200'000'000;         // characters of text laid out in items
  qint64 wrappedText = 100'000;      // characters of one text wrapped in an item (a memo)
  qint64 wrappedLines = 20'000;      // lines of one wrapped text
};

class ReportRenderer {
 public:
  explicit ReportRenderer(ReportLayout layout);
  ~ReportRenderer();
  ReportRenderer(const ReportRenderer&) = delete;
  ReportRenderer& operator=(const ReportRenderer&) = delete;

  const ReportLayout& layout() const { return layout_; }
  // Pipelines are not owned and must outlive render(); they are found by their names.
  void addPipeline(ReportPipeline* pipeline);
  void clearPipelines() { pipelines_.clear(); }
  void setParameter(const QString& name, const QVariant& value);
  void setFunctions(const FunctionRegistry* functions) { functions_ = functions; }
  void setPrintDate(const QDateTime& when) { printDate_ = when; }
  void setTitle(const QString& title) { title_ = title; }
  // Hands the pages of the last pass to `sink` (not owned) as they are finished; `out` of render()
  // then keeps only the first `keepPages` of them. Without a sink every page is kept.
  void setPageSink(PageSink* sink, int keepPages = 0) {
    sink_ = sink;
    keepPages_ = keepPages;
  }
  // Folder against which relative picture file names are resolved. A picture is read only from a
  // regular file (never a pipe or a device, which could keep the print waiting).
  void setPictureFolder(const QString& folder) { pictureFolder_ = folder; }
  void setLimits(const RenderLimits& limits) { limits_ = limits; }
  const RenderLimits& limits() const { return limits_; }
  // Asked now and then while the report is made (every few milliseconds of work, and once per
  // row): false ends it at once, render() returns false and cancelled() says so.
  void setProgress(std::function<bool()> keepGoing) { progress_ = std::move(keepGoing); }
  bool cancelled() const { return cancelled_; }

  // Renders the report into out. Returns false, with error(), when the layout does not compile
  // against the pipelines (an unknown field, a syntax error) or names a missing pipeline. A report
  // with no rows and printWhenEmpty off renders no page and returns true. An expression that asks
  // for more than the engine allows (ExpressionLimitError) or more work than the limits give stops
  // the report with a message naming the layout and the item.
  bool render(RenderedReport& out);
  QString error() const { return error_; }
  int passCount() const { return passCount_; }

 private:
  friend class RenderPass;
  bool renderPasses(RenderedReport& out);
  bool runPasses(RenderPass& pass, RenderedReport& out);
  ReportLayout layout_;
  QVector<ReportPipeline*> pipelines_;
  QVector<QPair<QString, QVariant>> parameters_;
  const FunctionRegistry* functions_ = nullptr;
  QDateTime printDate_;
  QString title_;
  QString pictureFolder_;
  QString error_;
  int passCount_ = 0;
  RenderLimits limits_;
  std::function<bool()> progress_;
  bool cancelled_ = false;
  PageSink* sink_ = nullptr;
  int keepPages_ = 0;
};

}  // namespace qv::report
