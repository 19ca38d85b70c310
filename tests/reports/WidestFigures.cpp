#include "tests/reports/WidestFigures.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include "framework/RbReport.h"
#include "platform/report/Pipeline.h"
#include "platform/report/RenderedReport.h"
#include "tests/support/ReportPdf.h"

namespace reportstest {

namespace {

bool IsFigure(const QString& text) {
  if (text.isEmpty()) return false;
  bool digit = false;
  for (const QChar ch : text) {
    if (ch.isDigit()) digit = true;
    else if (!QStringView(u"/.,:-+*%()").contains(ch)) return false;
  }
  return digit;
}

enum class Kind { Other, Rank, Total, Average, Mark, Grade, Attendance };

// What a field or a name=value line holds, by its name: TOTAL_S1, CLSRNK, BM_T1M, BM_S3G, ...
Kind KindOf(const QString& name) {
  const QString n = name.trimmed().toUpper();
  static const QRegularExpression mark(QStringLiteral("^(.*_)?(T[1-6]|S[1-3])M$|_M$|MARK$"));
  static const QRegularExpression grade(QStringLiteral("^(.*_)?(T[1-6]|S[1-3])G$|_G$|^GRADE$"));
  if (n.contains(u"HADIR")) return Kind::Attendance;
  if (n.contains(u"RNK") || n.contains(u"RANK") || n == u"CLSTOT" || n == u"STDTOT") return Kind::Rank;
  if (n.contains(u"TOTAL")) return Kind::Total;
  if (n.contains(u"AVERG") || n.contains(u"AVG") || n.contains(u"AVERAGE")) return Kind::Average;
  if (mark.match(n).hasMatch()) return Kind::Mark;
  if (grade.match(n).hasMatch()) return Kind::Grade;
  return Kind::Other;
}

QString WidestText(const QString& value, const QString& name) {
  const QString v = value.trimmed();
  if (v.isEmpty()) return value;
  // Lines name=value (a memo of subject values): each value widened by its own name.
  if (value.contains(u'\n') && value.contains(u'=')) {
    QStringList lines = value.split(u'\n');
    for (QString& line : lines) {
      const qsizetype eq = line.indexOf(u'=');
      if (eq > 0) line = line.left(eq + 1) + WidestText(line.mid(eq + 1), line.left(eq));
    }
    return lines.join(u'\n');
  }
  static const QRegularExpression ofGroup(QStringLiteral("^\\d+/\\d+$"));
  static const QRegularExpression number(QStringLiteral("^\\*?\\d+(\\.\\d+)?$"));
  static const QRegularExpression letter(QStringLiteral("^\\*?[A-Z]$"));
  const Kind kind = KindOf(name);
  // Days present of the school days: a year has fewer than a thousand.
  if (ofGroup.match(v).hasMatch()) return kind == Kind::Attendance ? QStringLiteral("888/888") : QStringLiteral("9999/9999");
  switch (kind) {
    case Kind::Rank: return number.match(v).hasMatch() ? QStringLiteral("9999") : value;
    case Kind::Total: return number.match(v).hasMatch() ? QStringLiteral("8888.88") : value;
    case Kind::Average: return number.match(v).hasMatch() ? QStringLiteral("88.888") : value;
    case Kind::Mark: return number.match(v).hasMatch() ? QStringLiteral("*88.88") : value;
    case Kind::Grade: return letter.match(v).hasMatch() ? QStringLiteral("*D") : value;
    case Kind::Attendance:
    case Kind::Other: return value;
  }
  return value;
}

}  // namespace

QVariant WidestFigure(const QVariant& value, const QString& name) {
  // A position left empty where the ranking has no row is printed where a ranked pupil's stands.
  static const QStringList ranks{QStringLiteral("CLSRNK"), QStringLiteral("STDRNK"), QStringLiteral("CLSTOT"), QStringLiteral("STDTOT")};
  if (value.isNull()) return ranks.contains(name.trimmed().toUpper()) ? QVariant(9999) : value;
  switch (value.typeId()) {
    case QMetaType::QString: return WidestText(value.toString(), name);
    case QMetaType::QDate: return QDate(2026, 9, 30);  // a Wednesday in September
    case QMetaType::QDateTime: return QDateTime(QDate(2026, 9, 30), value.toDateTime().time());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
      switch (KindOf(name)) {
        case Kind::Rank:
        case Kind::Total: return 9999;
        default: return value;
      }
    case QMetaType::Double:
    case QMetaType::Float:
      switch (KindOf(name)) {
        case Kind::Rank: return 9999.0;
        case Kind::Total: return 8888.88;
        case Kind::Average: return 88.888;
        case Kind::Mark: return 88.88;
        default: return value;
      }
    default: return value;
  }
}

// A report pipeline read through with its figures widened. The rows are the window's own; a
// refill of the window's pipeline (a work table filled a part at a time) is a refill of this one.
class WidestFigures::Pipe : public qv::report::ReportPipeline {
 public:
  Pipe(qv::report::ReportPipeline& own, WidestFigures& all) : ReportPipeline(own.name()), own_(own), all_(all) {
    names_ = own.fieldNames();
    seen_ = own.refills();
    onTraversal = [this](ReportPipeline&) {
      if (own_.onTraversal) own_.onTraversal(own_);
    };
  }
  QStringList fieldNames() const override { return own_.fieldNames(); }
  void reset() override {
    own_.reset();
    all_.sync();
  }
  bool next() override {
    const bool row = own_.next();
    all_.sync();
    return row;
  }
  QVariant value(int column) const override { return WidestFigure(own_.value(column), names_.value(column)); }
  QString failure() const override { return own_.failure(); }
  QString numberFormat(int column) const override { return own_.numberFormat(column); }
  void sync() {
    if (own_.refills() != seen_) {
      seen_ = own_.refills();
      markRefilled();
    }
  }
  qv::report::ReportPipeline& own() { return own_; }

 private:
  qv::report::ReportPipeline& own_;
  WidestFigures& all_;
  QStringList names_;
  quint64 seen_ = 0;
};

void WidestFigures::sync() {
  for (const std::unique_ptr<Pipe>& p : wide_) p->sync();
}

WidestFigures::WidestFigures(TRbReport& report) : report_(report) {
  for (qv::report::ReportPipeline* p : report.Pipelines()) own_.push_back(p);
  for (qv::report::ReportPipeline* p : own_) {
    wide_.push_back(std::make_unique<Pipe>(*p, *this));
    report_.RemovePipeline(p);
    report_.AddPipeline(wide_.back().get());
  }
}

WidestFigures::~WidestFigures() {
  for (const std::unique_ptr<Pipe>& p : wide_) report_.RemovePipeline(p.get());
  for (qv::report::ReportPipeline* p : own_) report_.AddPipeline(p);
}

QStringList FiguresNotWhole(const qv::report::RenderedReport& out) {
  QStringList found;
  // Broken across lines: a further line of a text, joined to the line above by nothing (a word
  // broken inside), where the break falls between two characters of a figure.
  const auto figureChar = [](QChar c) { return c.isDigit() || QStringView(u"/.,:-+*%()").contains(c); };
  for (int p = 0; p < out.pageCount(); ++p) {
    const qv::report::Primitive* above = nullptr;
    for (const qv::report::Primitive& item : out.pages.at(p).items) {
      if (item.kind != qv::report::Primitive::Text || item.text.isEmpty()) continue;
      if (item.continued && above && item.joint.isEmpty() && figureChar(above->text.back()) && figureChar(item.text.front()) &&
          (above->text.back().isDigit() || item.text.front().isDigit()))
        found.append(QStringLiteral("page %1: '%2' broken from '%3'").arg(p + 1).arg(item.text, above->text));
      above = &item;
    }
  }
  found += qvtest::CutFigures(out);
  // Wider than its place, or running into its neighbour: "page n: 'text' (w wide in r)" and
  // "page n: 'a' runs into 'b'".
  static const QRegularExpression wide(QStringLiteral("^page \\d+: '(.*)' \\(\\d+ wide in \\d+\\)$"));
  static const QRegularExpression runs(QStringLiteral("^page \\d+: '(.*)' runs into '(.*)'$"));
  for (const QString& line : qvtest::OverflowingTexts(out)) {
    if (const auto m = wide.match(line); m.hasMatch() && IsFigure(m.captured(1).trimmed())) found.append(line);
    else if (const auto r = runs.match(line); r.hasMatch() && (IsFigure(r.captured(1).trimmed()) || IsFigure(r.captured(2).trimmed())))
      found.append(line);
  }
  return found;
}

}  // namespace reportstest
