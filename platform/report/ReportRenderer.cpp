#include "platform/report/ReportRenderer.h"

#include <limits>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QFontMetricsF>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/report/GroupTracker.h"
#include "platform/report/ItemKinds.h"
#include "platform/report/TextWidths.h"

namespace qv::report {

namespace {

constexpr int kNoPipe = -1;
constexpr double kSmallestPoints = 7;  // nothing a clerk reads is printed smaller

enum class RefKind { Field, Parameter, Variable, Page, Pages, PrintDate, PrintTime, Line, GroupLine, RoomLeft, Repeat };

struct Ref {
  RefKind kind;
  int a = 0;  // pipeline slot, parameter index, variable index or repeated copy
  int b = 0;  // column
};

enum class ScopeKind { Report, Page, Group, Sub };

struct Aggregate {
  AggregateKind kind;
  std::shared_ptr<const ExprNode> arg;
  ScopeKind scope;
  int scopeIndex = 0;  // group or sub-report index
  int source = -1;     // rows that feed it: -1 the main detail, else the sub-report index
  // running state
  double sum = 0;
  qint64 count = 0;
  QVariant min, max;
  // final values per scope instance, recorded in the first pass
  QVector<QVariant> finals;

  void clear() {
    sum = 0;
    count = 0;
    min = max = QVariant();
  }
  QVariant value() const {
    switch (kind) {
      case AggregateKind::Sum: return sum;
      case AggregateKind::Count: return count;
      case AggregateKind::Avg: return count ? QVariant(sum / double(count)) : QVariant();
      case AggregateKind::Min: return min;
      case AggregateKind::Max: return max;
    }
    return {};
  }
};

int compareForMinMax(const QVariant& a, const QVariant& b) {
  if (IsNumber(a) && IsNumber(b)) return a.toDouble() < b.toDouble() ? -1 : a.toDouble() > b.toDouble() ? 1 : 0;
  if (a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime) {
    const auto x = a.toDateTime(), y = b.toDateTime();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return QString::compare(a.toString(), b.toString());
}

bool isHeaderKind(BandKind k) {
  return k == BandKind::Title || k == BandKind::PageHeader || k == BandKind::GroupHeader || k == BandKind::SubHeader;
}

struct CompiledItem {
  const ReportItem* item = nullptr;
  const ItemKindUnit* unit = nullptr;
  TextTemplate text;
  Expression expr;
  Expression visible;
  int font = 0;
  QString format;  // the item's, or its field's number format when it gives none
  bool constantText = false;
  QString cachedText;
};

struct CompiledBand {
  const Band* band = nullptr;
  Expression visible;
  QVector<CompiledItem> items;
  bool usesAggregates = false;
};

struct PipeState {
  ReportPipeline* pipe = nullptr;
  QVector<QVariant> current;
  int columns = 0;
};

// A band laid out, items relative to the band's top.
struct LaidBand {
  int height = 0;
  QVector<Primitive> items;
};

// The print was cancelled through the progress callback.
struct RenderCancelled {};

}  // namespace

class RenderPass : public ExpressionScope, public EvalContext {
 public:
  explicit RenderPass(ReportRenderer& r) : r_(r), L_(r.layout_) {}

  bool prepare();
  // One pass into out. A pass keeps at most `keep` finished pages (a pass that only counts keeps
  // none) and hands each finished page to `sink` when one is given.
  bool run(bool first, RenderedReport& out, int keep = std::numeric_limits<int>::max(), PageSink* sink = nullptr);
  bool needsSecondPass() const { return needsPages_ || needsForward_ || needsKeep_; }
  void setTotalPages(int n) { totalPages_ = n; }
  // The pages the last pass made (kept or not).
  int pageCount() const { return page_; }
  const QVector<FontSpec>& fonts() const { return fonts_; }

  // ExpressionScope
  int resolveName(const QString& name) override;
  int addAggregate(AggregateKind kind, std::shared_ptr<const ExprNode> arg, const QString& scope,
                   QString* error) override;
  // EvalContext
  QVariant valueOf(int ref) const override;
  QVariant aggregateValue(int ref) const override;

 private:
  bool fail(const QString& m) {
    if (r_.error_.isEmpty()) r_.error_ = m;
    return false;
  }
  int pipeSlot(const QString& name) const {
    for (int i = 0; i < pipes_.size(); ++i)
      if (pipes_[i].pipe->name().compare(name, Qt::CaseInsensitive) == 0) return i;
    return kNoPipe;
  }
  int addRef(Ref r) {
    refs_.append(r);
    return int(refs_.size()) - 1;
  }
  bool compileBand(const Band& b, CompiledBand& out);
  // The number format of the field an expression is, when it is one field alone; else empty.
  QString fieldFormat(const QString& expression);
  // The copies of a repeated item, placed, each with its index in repeatValues_; none when its
  // parameter gives no value.
  QVector<QPair<const ReportItem*, int>> repeatedCopies(const ReportItem& it);
  int fontIndex(const FontSpec& f);
  const QFontMetricsF& metrics(int font);

  // Layout of one band with the current values.
  LaidBand layBand(const CompiledBand& b);
  void wrapText(const QString& text, int font, int width, QStringList& lines);
  // The font a text wrapped to a width prints in so that no word breaks inside (see
  // ItemRenderContext::wrap).
  int wholeWordsFont(int font, const QString& text, int width);
  int imageFor(const QVariant& v, const QString& file);

  // What an item kind's layout reads: the values of one compiled item.
  class ItemContext : public ItemRenderContext {
   public:
    ItemContext(RenderPass& pass, const CompiledItem& item) : p_(pass), ci_(item) {}
    QString text(QVariant* value) override {
      QString s = textOf(value);
      p_.layText(s.size());
      return s;
    }
    QString textOf(QVariant* value) {
      const ReportItem& it = *ci_.item;
      if (ci_.constantText) return ci_.cachedText;
      if (ci_.expr.isValid() || ci_.text.soleExpression()) {
        const QVariant v = (ci_.expr.isValid() ? ci_.expr : *ci_.text.soleExpression()).evaluate(p_);
        if (value) *value = v;
        return FormatValue(v, ci_.format, ci_.expr.isValid() && it.blankWhenZero);
      }
      return ci_.text.evaluate(p_, ci_.format);
    }
    QVariant value() override { return ci_.expr.isValid() ? ci_.expr.evaluate(p_) : QVariant(); }
    int image(const QVariant& v, const QString& file) override { return p_.imageFor(v, file); }
    QSize imageSize(int image) const override { return p_.out_->images.value(image).size(); }
    QStringList wrap(const QString& text, int width, int* font) override {
      if (text.size() > p_.r_.limits_.wrappedText)
        throw ExpressionLimitError(QStringLiteral("a text of %1 characters to wrap; at most %2 are allowed in one item")
                                       .arg(text.size())
                                       .arg(p_.r_.limits_.wrappedText));
      *font = p_.wholeWordsFont(ci_.font, text, width);
      QStringList lines;
      p_.wrapText(text, *font, width, lines);
      return lines;
    }
    int lineHeight(int font) override { return std::max(1, int(std::ceil(p_.metrics(font).lineSpacing()))); }
    int font() const override { return ci_.font; }
    int fit(QString& text, int width, bool figure, bool* cut) override {
      const int room = width - 2;
      *cut = false;
      // No character is a fifth of a millimetre wide: what lies past twice as many characters as the
      // item has tenths of a millimetre is never shown, and is not measured.
      if (text.size() > 2 * qsizetype(std::max(0, room)) + 64) text.truncate(2 * qsizetype(std::max(0, room)) + 64);
      int font = ci_.font;
      if (p_.surelyFits(font, text, room) || p_.advance(font, text) <= room) return font;
      FontSpec spec = p_.fonts_[font];
      const double floor = std::min(spec.size, std::max(kSmallestPoints, spec.size - 2));
      while (spec.size - 0.5 >= floor) {
        spec.size -= 0.5;
        font = p_.fontIndex(spec);
        if (p_.advance(font, text) <= room) return font;
      }
      if (!figure) {
        QString shown = p_.metrics(font).elidedText(text, Qt::ElideRight, room);
        *cut = shown != text;
        text = std::move(shown);
      }
      return font;
    }
    QStringList wrapSmaller(const QString& text, int width, int* font) override {
      FontSpec spec = p_.fonts_[ci_.font];
      spec.size = std::min(spec.size, std::max(kSmallestPoints, spec.size - 2));
      *font = p_.wholeWordsFont(p_.fontIndex(spec), text, width);
      QStringList lines;
      p_.wrapText(text, *font, width, lines);
      return lines;
    }
    bool constantText() const override { return ci_.constantText || ci_.expr.isLiteral(); }
    QDateTime printDate() const override { return p_.r_.printDate_; }

   private:
    RenderPass& p_;
    const CompiledItem& ci_;
  };

  // Page flow
  int bottomLimit() const { return r_.layout_.page.pageHeight() - L_.page.marginBottom - pageFooterHeight_; }
  void startPage();
  void finishPage();
  void place(const LaidBand& lb);
  // Places a band, continuing it on new pages for as long as it does not fit.
  void placeSplitting(LaidBand lb, const CompiledBand* cb);
  // A new page in the middle of the body: footer, header, and the headers of open groups that
  // repeat (all but except).
  void breakPage(const CompiledBand* except);
  // A heading printed again on a continued page (when it is visible).
  void reprintBand(const CompiledBand& cb);
  int bodyTop() const { return L_.page.marginTop + (hasPageHeader_ ? pageHeader_.band->height : 0); }
  // Lays out and places a band, breaking the page first when it does not fit.
  void printBand(const CompiledBand* b, bool isDetail = false);
  // The height a band takes with the current values, grown as its texts wrap; 0 when it does not
  // print.
  int laidHeight(const CompiledBand& cb);
  void accumulate(int source);
  void closeScope(ScopeKind kind, int index, int instance);
  void resetScope(ScopeKind kind, int index);
  void printSubReports();
  bool readRow(PipeState& ps, QVector<QVariant>& row);

 public:
  // EvalContext: counts the steps of evaluation against the print's limit, and asks the progress
  // callback now and then whether to go on.
  void spend(qint64 steps) const override {
    steps_ += steps;
    if (steps_ >= nextCheck_) checkpoint();
  }
  // Counts characters of text laid out in an item.
  void layText(qint64 chars) {
    text_ += chars;
    if (text_ > r_.limits_.text)
      throw ExpressionLimitError(QStringLiteral("more than %1 characters of text laid out").arg(r_.limits_.text));
    spend(1 + chars / 64);
  }
  // Where the work stands, for a message: "item X of the Detail band".
  QString place() const;

 private:
  void checkpoint() const;
  mutable qint64 steps_ = 0, nextCheck_ = 0;
  qint64 text_ = 0;
  const Band* workBand_ = nullptr;
  const ReportItem* workItem_ = nullptr;
  QString workWhat_;  // what else is being worked out ("group Class")
  // Each variable's value while one evaluation reads it (valid with the serial of that evaluation).
  mutable QVector<QVariant> variableValue_;
  mutable QVector<quint64> variableSerial_;
  mutable quint64 evaluationSerial_ = 0;

  ReportRenderer& r_;
  const ReportLayout& L_;
  QVector<PipeState> pipes_;
  int mainSlot_ = kNoPipe;
  QVector<Ref> refs_;
  QVector<Expression> variables_;
  mutable int variableDepth_ = 0;
  QVector<Aggregate> aggs_;
  QVector<Expression> groupKeys_;
  std::deque<ReportItem> repeated_;  // the copies of repeated items (stable addresses)
  QVector<QVariant> repeatValues_;   // each copy's RepeatValue
  int compilingRepeat_ = -1;         // the copy being compiled

  // compile state
  BandKind compilingKind_ = BandKind::Detail;
  int compilingGroup_ = -1;
  int compilingSub_ = -1;
  bool compilingUsesAgg_ = false;
  bool needsPages_ = false, needsForward_ = false, needsKeep_ = false;

  CompiledBand title_, pageHeader_, detail_, summary_, pageFooter_;
  bool hasTitle_ = false, hasPageHeader_ = false, hasDetail_ = false, hasSummary_ = false, hasPageFooter_ = false;
  QVector<CompiledBand> groupHeaders_, groupFooters_;
  QVector<bool> hasGroupHeader_, hasGroupFooter_;
  struct Sub {
    const SubReportDef* def = nullptr;
    int slot = kNoPipe;
    QVector<int> masterCols, detailCols;
    CompiledBand header, detail, footer;
    bool hasHeader = false, hasDetail = false, hasFooter = false;
    QHash<QString, QVector<QVector<QVariant>>> index;  // key-linked rows
    quint64 indexedRefills = 0;                         // the pipeline's refills when indexed
    int instance = -1;
  };
  QVector<Sub> subs_;
  void indexSub(Sub& s);
  QString subKey(const Sub& s) const;
  // The room the master row printed next must leave under it for the first row of a sub-report
  // that heads its continued pages with that row (0: none).
  int roomForSubRows();
  int keepWithSub_ = 0;

  QVector<FontSpec> fonts_;
  QVector<std::shared_ptr<QFontMetricsF>> metrics_;
  // The width of a text in a font, measured once: the same labels and values come back on
  // every page (each font's texts, let go when they grow many).
  QVector<TextWidths> advances_;
  QVector<std::vector<double>> charWidths_;  // each font's widths of the plain characters, once asked
  double advance(int font, const QString& text);
  // Whether a text fits `room` without measuring it (false: measure it).
  bool surelyFits(int font, const QString& text, int room);
  QImage metricDevice_;
  QHash<QString, int> imageIndex_;
  QVector<QString> imageKey_;      // by image index
  QVector<int> imageFirstPage_;    // the first page that showed it (0: none yet)
  QSet<QString> releasedImages_, recurringImages_;
  void releasePageImages(const RenderedPage& page);

  // run state
  RenderedReport* out_ = nullptr;
  int keep_ = std::numeric_limits<int>::max();
  PageSink* sink_ = nullptr;
  bool sinkFailed_ = false;
  bool pipeFailed_ = false;  // a pipeline could not give its rows
  bool firstPass_ = true;
  int pageFooterHeight_ = 0;
  // The values of the last row the page being filled printed (its pipelines' rows and line
  // numbers): its footer prints them, not those of the row that did not fit and starts the next.
  struct PrintedRow {
    bool set = false;
    QVector<QVector<QVariant>> rows;
    qint64 line = 0, groupLine = 0;
  };
  PrintedRow pagePrinted_;
  void notePrinted();
  void swapPrinted();
  int y_ = 0;
  int page_ = 0;      // 1-based number of the page being filled (0: none yet)
  int totalPages_ = 0;  // known in the second pass
  qint64 line_ = 0, groupLine_ = 0;
  BandKind evalKind_ = BandKind::Detail;
  QVector<int> groupInstance_;
  QVector<bool> groupOpen_;
  QVector<int> groupHeight_;  // height printed so far by each open group
  QVector<QVector<int>> groupHeights_;  // per group, per instance (first pass)
  QVector<QVector<int>> knownGroupHeights_;
  bool inPageBreak_ = false;
  bool pendingBreak_ = false;  // a band asked for a new page after it
  int openSub_ = -1;  // the sub-report whose rows are printing
};

// ---------------------------------------------------------------------------------------------
// Compilation

int RenderPass::resolveName(const QString& name) {
  if (compilingRepeat_ >= 0 && name.compare(QLatin1String("RepeatValue"), Qt::CaseInsensitive) == 0)
    return addRef({RefKind::Repeat, compilingRepeat_, 0});
  for (int i = 0; i < L_.variables.size(); ++i)
    if (L_.variables[i].name.compare(name, Qt::CaseInsensitive) == 0) return addRef({RefKind::Variable, i, 0});
  for (int i = 0; i < r_.parameters_.size(); ++i)
    if (r_.parameters_[i].first.compare(name, Qt::CaseInsensitive) == 0) return addRef({RefKind::Parameter, i, 0});
  static const struct { const char* n; RefKind k; } builtins[] = {
      {"Page", RefKind::Page},           {"Pages", RefKind::Pages},     {"PageCount", RefKind::Pages},
      {"TotalPages", RefKind::Pages},    {"PrintDate", RefKind::PrintDate}, {"PrintTime", RefKind::PrintTime},
      {"Line", RefKind::Line},           {"RecNo", RefKind::Line},      {"GroupLine", RefKind::GroupLine},
      {"RoomLeft", RefKind::RoomLeft}};
  for (const auto& b : builtins)
    if (name.compare(QLatin1String(b.n), Qt::CaseInsensitive) == 0) {
      if (b.k == RefKind::Pages) needsPages_ = true;
      return addRef({b.k, 0, 0});
    }
  const int dot = name.indexOf('.');
  if (dot > 0) {
    const int slot = pipeSlot(name.left(dot));
    if (slot != kNoPipe) {
      const int col = pipes_[slot].pipe->fieldIndex(name.mid(dot + 1));
      return col < 0 ? -1 : addRef({RefKind::Field, slot, col});
    }
  }
  QVector<int> order;
  if (compilingSub_ >= 0) order << subs_[compilingSub_].slot;
  if (mainSlot_ != kNoPipe) order << mainSlot_;
  for (int i = 0; i < pipes_.size(); ++i) order << i;
  for (int slot : order) {
    const int col = pipes_[slot].pipe->fieldIndex(name);
    if (col >= 0) return addRef({RefKind::Field, slot, col});
  }
  return -1;
}

int RenderPass::addAggregate(AggregateKind kind, std::shared_ptr<const ExprNode> arg, const QString& scope,
                             QString* error) {
  Aggregate a;
  a.kind = kind;
  a.arg = std::move(arg);
  if (!scope.isEmpty()) {
    if (scope.compare("report", Qt::CaseInsensitive) == 0) {
      a.scope = ScopeKind::Report;
    } else if (scope.compare("page", Qt::CaseInsensitive) == 0) {
      a.scope = ScopeKind::Page;
    } else {
      bool found = false;
      for (int i = 0; i < L_.groups.size() && !found; ++i)
        if (L_.groups[i].name.compare(scope, Qt::CaseInsensitive) == 0) {
          a.scope = ScopeKind::Group;
          a.scopeIndex = i;
          found = true;
        }
      for (int i = 0; i < subs_.size() && !found; ++i)
        if (subs_[i].def->name.compare(scope, Qt::CaseInsensitive) == 0) {
          a.scope = ScopeKind::Sub;
          a.scopeIndex = i;
          a.source = i;
          found = true;
        }
      if (!found) {
        if (error) *error = QStringLiteral("unknown aggregate scope \"%1\"").arg(scope);
        return -1;
      }
    }
  } else if (compilingSub_ >= 0) {
    a.scope = ScopeKind::Sub;
    a.scopeIndex = compilingSub_;
    a.source = compilingSub_;
  } else if (compilingKind_ == BandKind::GroupHeader || compilingKind_ == BandKind::GroupFooter) {
    a.scope = ScopeKind::Group;
    a.scopeIndex = compilingGroup_;
  } else if (compilingKind_ == BandKind::PageHeader || compilingKind_ == BandKind::PageFooter) {
    a.scope = ScopeKind::Page;
  } else {
    a.scope = ScopeKind::Report;
  }
  if (compilingSub_ >= 0 && a.scope != ScopeKind::Sub) a.source = compilingSub_;
  if (isHeaderKind(compilingKind_)) needsForward_ = true;
  compilingUsesAgg_ = true;
  aggs_.append(std::move(a));
  return int(aggs_.size()) - 1;
}

int RenderPass::fontIndex(const FontSpec& f) {
  // A report has a handful of fonts.
  for (qsizetype i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == f) return int(i);
  fonts_.append(f);
  metrics_.append(nullptr);
  advances_.append(TextWidths());
  charWidths_.append(std::vector<double>());
  return int(fonts_.size()) - 1;
}

bool RenderPass::surelyFits(int font, const QString& text, int room) {
  // A text of plain characters fits when the widths of its characters, each as wide as on its
  // own, fit with a little to spare (pairs that kern come closer, seldom further apart): no need
  // to shape it. A character outside the plain ones may come from another font: such a text is
  // measured.
  std::vector<double>& widths = charWidths_[font];
  if (widths.empty()) {
    const QFontMetricsF& fm = metrics(font);
    widths.resize(0x7f - 0x20);
    for (char16_t c = 0x20; c < 0x7f; ++c) widths[c - 0x20] = fm.horizontalAdvance(QChar(c));
  }
  const double limit = room / 1.02;
  double sum = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u >= 0x7f) return false;
    sum += widths[u - 0x20];
    if (sum > limit) return false;
  }
  return true;
}

double RenderPass::advance(int font, const QString& text) { return advances_[font].of(text, metrics(font)); }

const QFontMetricsF& RenderPass::metrics(int font) {
  if (!metrics_[font]) {
    if (metricDevice_.isNull()) {
      // One pixel of this device is a tenth of a millimetre, so metrics come in layout units.
      metricDevice_ = QImage(1, 1, QImage::Format_RGB32);
      metricDevice_.setDotsPerMeterX(10000);
      metricDevice_.setDotsPerMeterY(10000);
    }
    const FontSpec& s = fonts_[font];
    QFont f(s.family);
    f.setPointSizeF(s.size);
    f.setBold(s.bold);
    f.setItalic(s.italic);
    f.setUnderline(s.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    metrics_[font] = std::make_shared<QFontMetricsF>(f, &metricDevice_);
  }
  return *metrics_[font];
}

bool RenderPass::compileBand(const Band& b, CompiledBand& out) {
  out.band = &b;
  compilingKind_ = b.kind;
  compilingUsesAgg_ = false;
  const QString where = BandKindName(b.kind) + (b.group.isEmpty() ? QString() : " " + b.group) +
                        (b.subReport.isEmpty() ? QString() : " " + b.subReport);
  const FunctionRegistry& fn = r_.functions_ ? *r_.functions_ : FunctionRegistry::global();
  if (!b.visibleIf.trimmed().isEmpty()) {
    out.visible = Expression::compile(b.visibleIf, *this, fn);
    if (!out.visible.isValid()) return fail(QStringLiteral("band %1, visibility: %2").arg(where, out.visible.error()));
  }
  auto compileItem = [&](const ReportItem& it) {
    CompiledItem ci;
    ci.item = &it;
    ci.font = fontIndex(it.font.value_or(L_.font));
    auto bad = [&](const QString& what, const QString& e) {
      return fail(QStringLiteral("band %1, item %2: %3: %4").arg(where, it.name.isEmpty() ? ItemKindName(it.kind) : it.name, what, e));
    };
    if (!it.visibleIf.trimmed().isEmpty()) {
      ci.visible = Expression::compile(it.visibleIf, *this, fn);
      if (!ci.visible.isValid()) return bad("visibility", ci.visible.error());
    }
    const ItemKindUnit& unit = ItemKindUnitOf(it.kind);
    ci.unit = &unit;
    const ItemSources src = unit.sources ? unit.sources(it) : ItemSources{};
    if (!src.error.isEmpty()) return bad("expression", src.error);
    ci.format = it.format;
    if (!src.expression.trimmed().isEmpty()) {
      ci.expr = Expression::compile(src.expression, *this, fn);
      if (!ci.expr.isValid()) return bad("expression", ci.expr.error());
      if (ci.format.isEmpty()) ci.format = fieldFormat(src.expression);
    } else if (src.useText) {
      ci.text = TextTemplate::compile(src.text, *this, fn);
      if (!ci.text.isValid()) return bad("text", ci.text.error());
      if (ci.text.isConstant()) {
        ci.constantText = true;
        ci.cachedText = ci.text.evaluate(*this);
      }
    }
    out.items.append(std::move(ci));
    return true;
  };
  for (const auto& it : b.items) {
    if (it.repeatOver.isEmpty()) {
      if (!compileItem(it)) return false;
      continue;
    }
    for (const auto& [copy, index] : repeatedCopies(it)) {
      compilingRepeat_ = index;
      const bool ok = compileItem(*copy);
      compilingRepeat_ = -1;
      if (!ok) return false;
    }
  }
  out.usesAggregates = compilingUsesAgg_;
  return true;
}

QString RenderPass::fieldFormat(const QString& expression) {
  static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
  const QString e = expression.trimmed();
  if (!name.match(e).hasMatch()) return {};
  const int ref = resolveName(e);
  if (ref < 0 || refs_[ref].kind != RefKind::Field) return {};
  return pipes_[refs_[ref].a].pipe->numberFormat(refs_[ref].b);
}

QVector<QPair<const ReportItem*, int>> RenderPass::repeatedCopies(const ReportItem& it) {
  QVariant source;
  for (const auto& [name, value] : r_.parameters_)
    if (name.compare(it.repeatOver, Qt::CaseInsensitive) == 0) source = value;
  QVariantList values;
  if (source.typeId() == QMetaType::QStringList || source.typeId() == QMetaType::QVariantList) {
    values = source.toList();
  } else {
    for (const QString& line : source.toString().split(u'\n', Qt::SkipEmptyParts))
      if (!line.trimmed().isEmpty()) values << line.trimmed();
  }
  const int n = int(values.size());
  int step = it.repeatStep, width = it.width;
  if (it.repeatSpan > 0 && n > 0 && qint64(step) * n > it.repeatSpan) {
    const int shared = it.repeatSpan / n;
    if (step > 0) width = int(qint64(width) * shared / step);
    step = shared;
  }
  QVector<QPair<const ReportItem*, int>> copies;
  for (int i = 0; i < n; ++i) {
    ReportItem copy = it;
    copy.repeatOver.clear();
    copy.x = it.x + i * step;
    copy.width = width;
    repeated_.push_back(std::move(copy));
    repeatValues_.append(values[i]);
    copies.append({&repeated_.back(), int(repeatValues_.size()) - 1});
  }
  return copies;
}

bool RenderPass::prepare() {
  for (auto* p : r_.pipelines_) {
    PipeState ps;
    ps.pipe = p;
    ps.columns = int(p->fieldNames().size());
    pipes_.append(ps);
  }
  if (!L_.pipeline.isEmpty()) {
    mainSlot_ = pipeSlot(L_.pipeline);
    if (mainSlot_ == kNoPipe) return fail(QStringLiteral("the pipeline \"%1\" is not available").arg(L_.pipeline));
  }
  for (const auto& s : L_.subReports) {
    Sub sub;
    sub.def = &s;
    sub.slot = pipeSlot(s.pipeline);
    if (sub.slot == kNoPipe) return fail(QStringLiteral("the pipeline \"%1\" is not available").arg(s.pipeline));
    if (mainSlot_ == kNoPipe) return fail(QStringLiteral("sub-report \"%1\" needs a main pipeline").arg(s.name));
    for (int i = 0; i < s.masterFields.size(); ++i) {
      const int m = pipes_[mainSlot_].pipe->fieldIndex(s.masterFields[i]);
      const int d = pipes_[sub.slot].pipe->fieldIndex(s.detailFields[i]);
      if (m < 0 || d < 0)
        return fail(QStringLiteral("sub-report \"%1\": unknown link field %2 / %3").arg(s.name, s.masterFields[i], s.detailFields[i]));
      sub.masterCols << m;
      sub.detailCols << d;
    }
    subs_.append(std::move(sub));
  }
  const FunctionRegistry& fn = r_.functions_ ? *r_.functions_ : FunctionRegistry::global();
  compilingKind_ = BandKind::Detail;
  for (const auto& v : L_.variables) {
    variables_.append(Expression::compile(v.expression, *this, fn));
    if (!variables_.last().isValid())
      return fail(QStringLiteral("variable %1: %2").arg(v.name, variables_.last().error()));
  }
  for (const auto& g : L_.groups) {
    groupKeys_.append(Expression::compile(g.expression, *this, fn));
    if (!groupKeys_.last().isValid()) return fail(QStringLiteral("group %1: %2").arg(g.name, groupKeys_.last().error()));
    if (g.keepTogether) needsKeep_ = true;
  }
  const int ng = int(L_.groups.size());
  groupHeaders_.resize(ng);
  groupFooters_.resize(ng);
  hasGroupHeader_.fill(false, ng);
  hasGroupFooter_.fill(false, ng);
  fontIndex(L_.font);
  for (const auto& b : L_.bands) {
    compilingGroup_ = -1;
    compilingSub_ = -1;
    CompiledBand* target = nullptr;
    switch (b.kind) {
      case BandKind::Title: target = &title_; hasTitle_ = true; break;
      case BandKind::PageHeader: target = &pageHeader_; hasPageHeader_ = true; break;
      case BandKind::Detail: target = &detail_; hasDetail_ = true; break;
      case BandKind::Summary: target = &summary_; hasSummary_ = true; break;
      case BandKind::PageFooter: target = &pageFooter_; hasPageFooter_ = true; break;
      case BandKind::GroupHeader:
      case BandKind::GroupFooter: {
        for (int i = 0; i < ng; ++i)
          if (L_.groups[i].name.compare(b.group, Qt::CaseInsensitive) == 0) compilingGroup_ = i;
        if (compilingGroup_ < 0) return fail(QStringLiteral("band of unknown group \"%1\"").arg(b.group));
        if (b.kind == BandKind::GroupHeader) {
          target = &groupHeaders_[compilingGroup_];
          hasGroupHeader_[compilingGroup_] = true;
        } else {
          target = &groupFooters_[compilingGroup_];
          hasGroupFooter_[compilingGroup_] = true;
        }
        break;
      }
      case BandKind::SubHeader:
      case BandKind::SubDetail:
      case BandKind::SubFooter: {
        for (int i = 0; i < subs_.size(); ++i)
          if (subs_[i].def->name.compare(b.subReport, Qt::CaseInsensitive) == 0) compilingSub_ = i;
        if (compilingSub_ < 0) return fail(QStringLiteral("band of unknown sub-report \"%1\"").arg(b.subReport));
        Sub& s = subs_[compilingSub_];
        if (b.kind == BandKind::SubHeader) { target = &s.header; s.hasHeader = true; }
        else if (b.kind == BandKind::SubDetail) { target = &s.detail; s.hasDetail = true; }
        else { target = &s.footer; s.hasFooter = true; }
        break;
      }
    }
    if (!compileBand(b, *target)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Values

QVariant RenderPass::valueOf(int ref) const {
  const Ref& r = refs_[ref];
  switch (r.kind) {
    case RefKind::Field: {
      const PipeState& ps = pipes_[r.a];
      return r.b < ps.current.size() ? ps.current[r.b] : QVariant();
    }
    case RefKind::Parameter: return r_.parameters_[r.a].second;
    case RefKind::Variable: {
      if (r.a >= variables_.size()) return {};
      // Worked out once for the evaluation that reads it (a + a, a chain of doublings), whose
      // values stay the same throughout it.
      if (variableSerial_.size() != variables_.size()) {
        variableSerial_.fill(0, variables_.size());
        variableValue_.resize(variables_.size());
      }
      if (variableDepth_ == 0) ++evaluationSerial_;
      else if (variableSerial_[r.a] == evaluationSerial_) return variableValue_[r.a];
      if (variableDepth_ > 32) return {};  // a variable that refers to itself
      ++variableDepth_;
      QVariant v;
      try {
        v = variables_[r.a].evaluate(*this);
      } catch (...) {
        --variableDepth_;
        throw;
      }
      --variableDepth_;
      variableValue_[r.a] = v;
      variableSerial_[r.a] = evaluationSerial_;
      return v;
    }
    case RefKind::Page: return page_;
    case RefKind::Pages: return totalPages_ > 0 ? totalPages_ : page_;
    case RefKind::PrintDate: return r_.printDate_.date();
    case RefKind::PrintTime: return r_.printDate_.time();
    case RefKind::Line: return line_;
    case RefKind::GroupLine: return groupLine_;
    case RefKind::RoomLeft: return bottomLimit() - y_;
    case RefKind::Repeat: return repeatValues_.value(r.a);
  }
  return {};
}

void RenderPass::checkpoint() const {
  nextCheck_ = std::min(steps_ + 20000, r_.limits_.evaluations + 1);
  if (steps_ > r_.limits_.evaluations)
    throw ExpressionLimitError(QStringLiteral("more than %1 steps of evaluation").arg(r_.limits_.evaluations));
  if (r_.progress_ && !r_.progress_()) throw RenderCancelled{};
}

QString RenderPass::place() const {
  const QString band = workBand_ ? BandKindName(workBand_->kind) +
                                       (workBand_->group.isEmpty() ? QString() : QStringLiteral(" ") + workBand_->group) +
                                       (workBand_->subReport.isEmpty() ? QString() : QStringLiteral(" ") + workBand_->subReport)
                                 : QString();
  if (workItem_) {
    const QString item = workItem_->name.isEmpty() ? ItemKindName(workItem_->kind) : workItem_->name;
    return QStringLiteral("item \"%1\" of the %2 band").arg(item, band);
  }
  if (!workWhat_.isEmpty()) return workWhat_;
  if (workBand_) return QStringLiteral("the %1 band").arg(band);
  return {};
}

QVariant RenderPass::aggregateValue(int ref) const {
  const Aggregate& a = aggs_[ref];
  if (!firstPass_ && isHeaderKind(evalKind_)) {
    int instance = 0;
    switch (a.scope) {
      case ScopeKind::Report: instance = 0; break;
      case ScopeKind::Page: instance = page_ - 1; break;
      case ScopeKind::Group: instance = groupInstance_[a.scopeIndex]; break;
      case ScopeKind::Sub: instance = subs_[a.scopeIndex].instance; break;
    }
    if (instance >= 0 && instance < a.finals.size()) return a.finals[instance];
  }
  return a.value();
}

void RenderPass::accumulate(int source) {
  for (auto& a : aggs_) {
    if (a.source != source) continue;
    if (a.kind == AggregateKind::Count && !a.arg) {
      ++a.count;
      continue;
    }
    const QVariant v = Expression::evaluateNode(*a.arg, *this);
    if (v.isNull()) continue;
    ++a.count;
    if (a.kind == AggregateKind::Sum || a.kind == AggregateKind::Avg) a.sum += ToNumber(v);
    if (a.kind == AggregateKind::Min && (a.min.isNull() || compareForMinMax(v, a.min) < 0)) a.min = v;
    if (a.kind == AggregateKind::Max && (a.max.isNull() || compareForMinMax(v, a.max) > 0)) a.max = v;
  }
}

void RenderPass::closeScope(ScopeKind kind, int index, int instance) {
  if (!firstPass_ || instance < 0) return;
  for (auto& a : aggs_) {
    if (a.scope != kind) continue;
    if ((kind == ScopeKind::Group || kind == ScopeKind::Sub) && a.scopeIndex != index) continue;
    if (a.finals.size() <= instance) a.finals.resize(instance + 1);
    a.finals[instance] = a.value();
  }
}

void RenderPass::resetScope(ScopeKind kind, int index) {
  for (auto& a : aggs_)
    if (a.scope == kind && (kind == ScopeKind::Report || kind == ScopeKind::Page || a.scopeIndex == index)) a.clear();
}

// ---------------------------------------------------------------------------------------------
// Band layout

void RenderPass::wrapText(const QString& text, int font, int width, QStringList& lines) {
  const QFontMetricsF& fm = metrics(font);
  const QStringList paragraphs = QString(text).replace("\r\n", "\n").split('\n');
  for (const QString& para : paragraphs) {
    if (lines.size() > r_.limits_.wrappedLines)
      throw ExpressionLimitError(QStringLiteral("a text wrapped to more than %1 lines in one item").arg(r_.limits_.wrappedLines));
    if (para.isEmpty()) {
      lines << QString();
      continue;
    }
    if (fm.horizontalAdvance(para) <= width) {
      lines << para;
      continue;
    }
    QString line;
    int i = 0;
    const int n = int(para.size());
    while (i < n) {
      spend(16);  // a word measured: the cancel is looked at while a long text is wrapped
      int j = i;
      while (j < n && !para[j].isSpace()) ++j;
      while (j < n && para[j].isSpace()) ++j;
      const QString word = para.mid(i, j - i);
      const QString candidate = line + word;
      if (line.isEmpty() || fm.horizontalAdvance(candidate.trimmed()) <= width) {
        line = candidate;
      } else {
        lines << line.trimmed();
        line = word;
      }
      // A single word wider than the item is cut by characters, each piece the longest that fits:
      // found by doubling and halving, and cut off by position, so a long run costs little.
      if (line.trimmed().size() > 1 && fm.horizontalAdvance(line.trimmed()) > width) {
        qsizetype from = 0;
        const qsizetype size = line.size();
        const auto fits = [&](qsizetype k) { return fm.horizontalAdvance(line.mid(from, k)) <= width; };
        for (;;) {
          if (lines.size() > r_.limits_.wrappedLines) break;
          spend(1);
          qsizetype good = 1, bad = 2;  // the longest piece that fits lies in [good, bad)
          while (from + bad <= size && fits(bad)) {
            good = bad;
            bad *= 2;
          }
          if (from + bad > size) {
            const QString rest = line.mid(from).trimmed();
            if (rest.size() <= 1 || fm.horizontalAdvance(rest) <= width) break;
            bad = size - from;
          }
          while (bad - good > 1) {
            const qsizetype mid = good + (bad - good) / 2;
            (fits(mid) ? good : bad) = mid;
          }
          lines << line.mid(from, good);
          from += good;
        }
        line = line.mid(from);
      }
      if (lines.size() > r_.limits_.wrappedLines)
        throw ExpressionLimitError(QStringLiteral("a text wrapped to more than %1 lines in one item").arg(r_.limits_.wrappedLines));
      i = j;
    }
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
  }
}

int RenderPass::wholeWordsFont(int font, const QString& text, int width) {
  if (surelyFits(font, text, width)) return font;
  // The words wrapText keeps whole (runs between blanks); a run of characters that break
  // anywhere (Chinese, Japanese, Korean) is no word.
  const auto breaksAnywhere = [](QChar c) {
    switch (c.script()) {
      case QChar::Script_Han:
      case QChar::Script_Hiragana:
      case QChar::Script_Katakana:
      case QChar::Script_Hangul:
      case QChar::Script_Bopomofo: return true;
      default: return false;
    }
  };
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QStringList words;
  for (const QString& word : text.split(blanks, Qt::SkipEmptyParts))
    if (advance(font, word) > width && std::none_of(word.begin(), word.end(), breaksAnywhere)) words << word;
  if (words.isEmpty()) return font;
  // As a line too wide (fit): the same font up to two points smaller, never under 7 pt. A word too
  // wide even at the smallest breaks inside; the others stand whole.
  FontSpec spec = fonts_[font];
  const double floor = std::min(spec.size, std::max(kSmallestPoints, spec.size - 2));
  FontSpec smallest = spec;
  smallest.size = floor;
  const int least = fontIndex(smallest);
  words.removeIf([&](const QString& w) { return advance(least, w) > width; });
  if (words.isEmpty()) return font;
  while (spec.size - 0.5 >= floor) {
    spec.size -= 0.5;
    const int smaller = fontIndex(spec);
    if (std::all_of(words.begin(), words.end(), [&](const QString& w) { return advance(smaller, w) <= width; }))
      return smaller;
  }
  return least;
}

int RenderPass::imageFor(const QVariant& v, const QString& file) {
  QString key;
  QImage img;
  if (v.typeId() == QMetaType::QByteArray) {
    const QByteArray b = v.toByteArray();
    if (b.isEmpty()) return -1;
    key = QStringLiteral("blob:%1:%2").arg(qHash(b)).arg(b.size());
    if (auto it = imageIndex_.find(key); it != imageIndex_.end()) return *it;
    img.loadFromData(b);
  } else if (v.typeId() == QMetaType::QImage) {
    img = v.value<QImage>();
    key = QStringLiteral("img:%1").arg(img.cacheKey());
    if (auto it = imageIndex_.find(key); it != imageIndex_.end()) return *it;
  } else if (v.typeId() == QMetaType::QPixmap) {
    img = v.value<QPixmap>().toImage();
    key = QStringLiteral("pix:%1").arg(v.value<QPixmap>().cacheKey());
  } else {
    QString path = v.isNull() ? file : v.toString();
    if (path.isEmpty()) return -1;
    if (QFileInfo(path).isRelative() && !r_.pictureFolder_.isEmpty()) path = QDir(r_.pictureFolder_).filePath(path);
    key = QStringLiteral("file:") + path;
    if (auto it = imageIndex_.find(key); it != imageIndex_.end()) return *it;
    // Only a regular file: a pipe or a device named as a picture would keep the print waiting.
    if (QFileInfo(path).isFile()) img.load(path);
  }
  int index = -1;
  if (!img.isNull()) {
    out_->images.append(img);
    index = int(out_->images.size()) - 1;
    imageKey_.append(key);
    imageFirstPage_.append(0);
    // A picture let go with its page and wanted again (a logo on every page) stays from now on.
    if (releasedImages_.contains(key)) recurringImages_.insert(key);
  }
  imageIndex_.insert(key, index);
  return index;
}

void RenderPass::releasePageImages(const RenderedPage& page) {
  for (const Primitive& p : page.items)
    if (p.kind == Primitive::Image && p.image >= 0 && p.image < imageFirstPage_.size() && imageFirstPage_[p.image] == 0)
      imageFirstPage_[p.image] = page_;
  if (page_ <= keep_) return;
  // The page was handed out and let go: the pictures only it showed (each card's photo) go too,
  // so that a report printed straight to a file holds no more pictures than pages.
  for (const Primitive& p : page.items) {
    if (p.kind != Primitive::Image || p.image < 0 || p.image >= imageFirstPage_.size()) continue;
    if (imageFirstPage_[p.image] != page_ || out_->images[p.image].isNull()) continue;
    const QString& key = imageKey_[p.image];
    if (recurringImages_.contains(key)) continue;
    out_->images[p.image] = QImage();
    imageIndex_.remove(key);
    releasedImages_.insert(key);
  }
}

LaidBand RenderPass::layBand(const CompiledBand& cb) {
  LaidBand lb;
  const Band& b = *cb.band;
  evalKind_ = b.kind;
  workBand_ = &b;
  lb.height = b.height;
  lb.items.reserve(cb.items.size());
  ItemLayout out{lb.items, lb.height, b.height};
  out.mayGrow = b.kind != BandKind::PageHeader && b.kind != BandKind::PageFooter;
  // A text that grows (a stretching memo) moves what the band holds wholly below it down by as
  // much as it grew, so that a line or a text under it stays under it.
  struct Laid {
    const ReportItem* item;
    qsizetype first, last;
    bool grew;
  };
  QVector<Laid> laid;
  laid.reserve(cb.items.size());
  for (const CompiledItem& ci : cb.items) {
    const ReportItem& it = *ci.item;
    workItem_ = &it;
    if (ci.visible.isValid() && !IsTrue(ci.visible.evaluate(*this))) continue;
    ItemContext context(*this, ci);
    const qsizetype first = lb.items.size();
    out.grew = false;
    ci.unit->layout(it, context, out);
    laid.append({&it, first, lb.items.size(), out.grew});
  }
  workItem_ = nullptr;
  if (lb.height > b.height) {
    // Each item's growth past its designed bottom, then how far each moves down: as far as the
    // grown items wholly above it moved and grew (a text under two grown texts moves by both).
    const qsizetype n = laid.size();
    QVector<int> growth(n, 0), by(n, 0);
    for (qsizetype k = 0; k < n; ++k) {
      const Laid& l = laid[k];
      if (!l.grew && (l.item->kind != ItemKind::Memo || !l.item->stretch)) continue;
      int bottom = l.item->y + l.item->height;
      for (qsizetype i = l.first; i < l.last; ++i) bottom = std::max(bottom, lb.items[i].rect.bottom() + 1);
      growth[k] = bottom - (l.item->y + l.item->height);
    }
    QVector<qsizetype> order(n);
    for (qsizetype k = 0; k < n; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) { return laid[x].item->y < laid[y].item->y; });
    int deepest = 0;
    for (qsizetype k : order) {
      for (qsizetype j : order) {
        if (growth[j] <= 0 || j == k) continue;
        if (laid[j].item->y + laid[j].item->height <= laid[k].item->y) by[k] = std::max(by[k], by[j] + growth[j]);
      }
      deepest = std::max(deepest, by[k] + growth[k]);
    }
    for (qsizetype k = 0; k < n; ++k) {
      const Laid& l = laid[k];
      // A rule or a frame reaching down past a grown text reaches as much further (the lines of
      // a row's grid, a frame around it).
      int longer = 0;
      if (l.item->kind == ItemKind::Line || l.item->kind == ItemKind::Box)
        for (qsizetype j = 0; j < n; ++j) {
          const int bottom = laid[j].item->y + laid[j].item->height;
          if (growth[j] > 0 && l.item->y < bottom && l.item->y + l.item->height >= bottom)
            longer = std::max(longer, by[j] + growth[j] - by[k]);
        }
      for (qsizetype i = l.first; i < l.last; ++i) {
        lb.items[i].rect.translate(0, by[k]);
        if (longer > 0) lb.items[i].rect.setHeight(lb.items[i].rect.height() + longer);
      }
    }
    lb.height = std::max(lb.height, b.height + deepest);
  }
  // The page header and footer are never split, so they never grow past the page; every other
  // band taller than the room left is split across pages when it is placed.
  if (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter) {
    const int room = L_.page.pageHeight() - L_.page.marginTop - L_.page.marginBottom - pageFooterHeight_;
    lb.height = std::min(lb.height, std::max(1, room));
  }
  return lb;
}

// ---------------------------------------------------------------------------------------------
// Page flow

void RenderPass::place(const LaidBand& lb) {
  RenderedPage& pg = out_->pages.last();
  const int x0 = L_.page.marginLeft;
  for (Primitive p : lb.items) {
    p.rect.translate(x0, y_);
    pg.items.append(std::move(p));
  }
  y_ += lb.height;
}

void RenderPass::notePrinted() {
  pagePrinted_.set = true;
  pagePrinted_.rows.resize(pipes_.size());
  for (qsizetype i = 0; i < pipes_.size(); ++i) pagePrinted_.rows[i] = pipes_[i].current;
  pagePrinted_.line = line_;
  pagePrinted_.groupLine = groupLine_;
}

void RenderPass::swapPrinted() {
  for (qsizetype i = 0; i < pipes_.size() && i < pagePrinted_.rows.size(); ++i) std::swap(pipes_[i].current, pagePrinted_.rows[i]);
  std::swap(line_, pagePrinted_.line);
  std::swap(groupLine_, pagePrinted_.groupLine);
}

void RenderPass::startPage() {
  out_->pages.append(RenderedPage{});
  ++page_;
  pagePrinted_.set = false;
  y_ = L_.page.marginTop;
  resetScope(ScopeKind::Page, 0);
  if (hasPageHeader_ && (!pageHeader_.visible.isValid() || IsTrue(pageHeader_.visible.evaluate(*this))))
    place(layBand(pageHeader_));
}

void RenderPass::finishPage() {
  if (page_ == 0) return;
  // The footer reads the last row its page printed; the row that goes on to the next page is
  // read already.
  const bool printed = pagePrinted_.set;
  if (printed) swapPrinted();
  if (hasPageFooter_ && (!pageFooter_.visible.isValid() || IsTrue(pageFooter_.visible.evaluate(*this)))) {
    evalKind_ = BandKind::PageFooter;
    LaidBand lb = layBand(pageFooter_);
    y_ = L_.page.pageHeight() - L_.page.marginBottom - pageFooter_.band->height;
    place(lb);
  }
  if (printed) swapPrinted();
  closeScope(ScopeKind::Page, 0, page_ - 1);
  // The page is done: to the sink, and let go unless it is among the pages kept.
  if (sink_ && !sinkFailed_) {
    out_->fonts = fonts_;
    if (!sink_->page(*out_, out_->pages.last())) {
      sinkFailed_ = true;
      fail(sink_->error().isEmpty() ? QStringLiteral("The report output failed") : sink_->error());
    }
  }
  releasePageImages(out_->pages.last());
  // A page kept takes the room of its items only (a preview of a whole school holds thousands).
  if (page_ > keep_) out_->pages.removeLast();
  else out_->pages.last().items.squeeze();
}

void RenderPass::printBand(const CompiledBand* cb, bool isDetail) {
  const Band& b = *cb->band;
  evalKind_ = b.kind;
  workBand_ = &b;
  workItem_ = nullptr;
  if (cb->visible.isValid() && !IsTrue(cb->visible.evaluate(*this))) {
    if (isDetail) accumulate(-1);
    return;
  }
  if (pendingBreak_ && !inPageBreak_) {
    pendingBreak_ = false;
    finishPage();
    startPage();
  }
  if (b.newPageBefore && y_ > L_.page.marginTop + (hasPageHeader_ ? pageHeader_.band->height : 0)) {
    finishPage();
    startPage();
  }
  LaidBand lb = layBand(*cb);
  // A band that prints nothing (a gap under a list) and does not fit ends the page: no page is
  // begun for it, headed again over nothing.
  if (lb.items.isEmpty() && y_ + lb.height > bottomLimit() && !inPageBreak_) {
    if (isDetail) accumulate(-1);
    y_ = std::max(y_, bottomLimit());
    if (b.newPageAfter) pendingBreak_ = true;
    return;
  }
  // A master row that fits but leaves no room for its sub-report's first row starts the next
  // page with them (where the two fit on a page at all).
  if (isDetail && keepWithSub_ > 0 && !inPageBreak_ && y_ > bodyTop() && y_ + lb.height <= bottomLimit() &&
      y_ + lb.height + keepWithSub_ > bottomLimit() && lb.height + keepWithSub_ <= bottomLimit() - bodyTop()) {
    breakPage(cb);
    lb = layBand(*cb);
  }
  // A band that does not fit starts on a new page whole, also one that grew (a name wrapped on to
  // a second line): split, its last lines would read as the first row of the next page. Only a
  // band taller than a page's body starts here when the room left takes its designed height, and
  // continues on the next pages.
  const bool startsHere = lb.height > bottomLimit() - bodyTop() && bottomLimit() - y_ >= b.height;
  if (y_ + lb.height > bottomLimit() && !inPageBreak_ && !startsHere && y_ > bodyTop()) {
    breakPage(cb);
    // Laid out again: the band may print the page number or page totals.
    lb = layBand(*cb);
  }
  if (isDetail) {
    accumulate(-1);
    if (cb->usesAggregates) lb = layBand(*cb);
  }
  placeSplitting(std::move(lb), cb);
  // The break is made before the next band, so a last band leaves no empty page behind.
  if (b.newPageAfter) pendingBreak_ = true;
}

int RenderPass::laidHeight(const CompiledBand& cb) {
  const BandKind kind = evalKind_;
  int height = 0;
  if (!cb.visible.isValid() || IsTrue(cb.visible.evaluate(*this))) height = layBand(cb).height;
  evalKind_ = kind;
  return height;
}

void RenderPass::breakPage(const CompiledBand* except) {
  finishPage();
  startPage();
  // Open groups that ask for it repeat their headers on the continued page.
  inPageBreak_ = true;
  for (int g = 0; g < L_.groups.size(); ++g)
    if (groupOpen_[g] && L_.groups[g].reprintHeader && hasGroupHeader_[g] && except != &groupHeaders_[g])
      place(layBand(groupHeaders_[g]));
  // A sub-report whose rows run on heads them again: its master's row, then its own header.
  if (openSub_ >= 0 && subs_[openSub_].def->reprintHeader) {
    Sub& s = subs_[openSub_];
    if (hasDetail_ && except != &detail_) reprintBand(detail_);
    if (s.hasHeader && except != &s.header) reprintBand(s.header);
  }
  inPageBreak_ = false;
}

void RenderPass::reprintBand(const CompiledBand& cb) {
  if (cb.visible.isValid() && !IsTrue(cb.visible.evaluate(*this))) return;
  const BandKind kind = evalKind_;
  place(layBand(cb));
  evalKind_ = kind;
}

void RenderPass::placeSplitting(LaidBand lb, const CompiledBand* cb) {
  const int total = lb.height;
  while (lb.height > bottomLimit() - y_ && !inPageBreak_) {
    const int room = bottomLimit() - y_;
    const int pageBody = bottomLimit() - bodyTop();
    if (room <= 0 && y_ <= bodyTop()) break;  // headers and footers leave no body: print as it is
    // Cut at the room left, moving up above any item that crosses the cut and fits on a page
    // (a line of text is never cut through).
    int cut = room;
    for (const Primitive& p : lb.items) {
      const int top = p.rect.top(), bottom = p.rect.top() + p.rect.height();
      if (top < cut && bottom > cut && p.rect.height() <= pageBody) cut = top;
    }
    if (cut <= 0) {
      if (y_ > bodyTop()) {  // nothing fits in what is left of this page: continue on the next
        breakPage(cb);
        continue;
      }
      cut = room;  // an item taller than a whole page is cut at the page's foot
    }
    LaidBand head, rest;
    head.height = cut;
    rest.height = lb.height - cut;
    for (Primitive& p : lb.items) {
      if (p.rect.top() < cut) {
        if (p.rect.top() + p.rect.height() > cut) p.rect.setHeight(cut - p.rect.top());
        head.items.append(std::move(p));
      } else {
        p.rect.translate(0, -cut);
        rest.items.append(std::move(p));
      }
    }
    notePrinted();
    place(head);
    breakPage(cb);
    lb = std::move(rest);
  }
  notePrinted();
  place(lb);
  for (int g = 0; g < groupOpen_.size(); ++g)
    if (groupOpen_[g]) groupHeight_[g] += total;
}

bool RenderPass::readRow(PipeState& ps, QVector<QVariant>& row) {
  spend(16);
  if (r_.progress_ && !r_.progress_()) throw RenderCancelled{};
  do {
    if (!ps.pipe->next()) {
      if (const QString why = ps.pipe->failure(); !why.isEmpty() && !pipeFailed_) {
        pipeFailed_ = true;
        fail(why);
      }
      return false;
    }
  } while (ps.pipe->rowFilter && !ps.pipe->rowFilter(*ps.pipe));
  if (ps.pipe->onTraversal) ps.pipe->onTraversal(*ps.pipe);
  row.resize(ps.columns);
  for (int c = 0; c < ps.columns; ++c) row[c] = ps.pipe->value(c);
  return true;
}

void RenderPass::printSubReports() {
  for (int si = 0; si < subs_.size(); ++si) {
    Sub& s = subs_[si];
    PipeState& ps = pipes_[s.slot];
    const QVector<QVariant> saved = ps.current;
    QVector<QVector<QVariant>> rows;
    if (s.def->reopen || s.masterCols.isEmpty()) {
      ps.pipe->reset();
      QVector<QVariant> row;
      while ((s.def->rowLimit <= 0 || rows.size() < s.def->rowLimit) && readRow(ps, row)) rows.append(row);
    } else {
      if (ps.pipe->refills() != s.indexedRefills) indexSub(s);
      rows = s.index.value(subKey(s));
      if (s.def->rowLimit > 0 && rows.size() > s.def->rowLimit) rows.resize(s.def->rowLimit);
    }
    if (rows.isEmpty() && !s.def->printWhenEmpty) continue;
    ++s.instance;
    resetScope(ScopeKind::Sub, si);
    ps.current = rows.isEmpty() ? QVector<QVariant>(ps.columns) : rows.first();
    openSub_ = si;
    // A header is never left alone at a page's foot: with no room for its first row under it, it
    // starts the next page.
    if (s.hasHeader && s.def->reprintHeader && !rows.isEmpty() && y_ > bodyTop()) {
      const int need = laidHeight(s.header) + (s.hasDetail ? laidHeight(s.detail) : 0);
      if (y_ + need > bottomLimit() && need <= bottomLimit() - bodyTop()) breakPage(&s.header);
    }
    if (s.hasHeader) printBand(&s.header);
    for (auto& row : rows) {
      ps.current = std::move(row);
      if (s.hasDetail) {
        evalKind_ = BandKind::SubDetail;
        accumulate(si);
        printBand(&s.detail);
      } else {
        accumulate(si);
      }
    }
    if (s.hasFooter) printBand(&s.footer);
    openSub_ = -1;
    closeScope(ScopeKind::Sub, si, s.instance);
    ps.current = saved;
  }
}

bool RenderPass::run(bool first, RenderedReport& out, int keep, PageSink* sink) {
  firstPass_ = first;
  out_ = &out;
  keep_ = keep;
  sink_ = sink;
  sinkFailed_ = false;
  pipeFailed_ = false;
  out.pages.clear();
  out.images.clear();
  imageIndex_.clear();
  imageKey_.clear();
  imageFirstPage_.clear();
  releasedImages_.clear();
  recurringImages_.clear();
  page_ = 0;
  pendingBreak_ = false;
  openSub_ = -1;
  line_ = groupLine_ = 0;
  const int ng = int(L_.groups.size());
  groupInstance_.fill(-1, ng);
  groupOpen_.fill(false, ng);
  groupHeight_.fill(0, ng);
  if (first) groupHeights_ = QVector<QVector<int>>(ng);
  for (auto& a : aggs_) a.clear();
  for (auto& s : subs_) s.instance = -1;
  pageFooterHeight_ = hasPageFooter_ ? pageFooter_.band->height : 0;

  // Key-linked sub-reports read their pipeline once into an index by key (again when it is
  // refilled).
  for (auto& s : subs_) {
    s.index.clear();
    if (s.def->reopen || s.masterCols.isEmpty()) continue;
    indexSub(s);
  }
  // Single-row pipelines other than the main one (report variables) sit on their first row.
  for (int i = 0; i < pipes_.size(); ++i) {
    bool isSub = false;
    for (const auto& s : subs_) isSub = isSub || s.slot == i;
    if (i == mainSlot_ || isSub) continue;
    pipes_[i].pipe->reset();
    QVector<QVariant> row;
    pipes_[i].current = readRow(pipes_[i], row) ? row : QVector<QVariant>(pipes_[i].columns);
  }

  QVector<QVariant> next;
  bool have = false;
  PipeState* main = mainSlot_ != kNoPipe ? &pipes_[mainSlot_] : nullptr;
  if (main) {
    main->pipe->reset();
    main->current = QVector<QVariant>(main->columns);
    have = readRow(*main, next);
  }
  if (!have && main && !L_.printWhenEmpty) return true;
  // The first page's header and the title read the first row, as every later page's header reads
  // the row printed last.
  if (have) main->current = next;

  startPage();
  if (hasTitle_ && (!title_.visible.isValid() || IsTrue(title_.visible.evaluate(*this)))) printBand(&title_);

  GroupTracker tracker(ng);
  qint64 rows = 0;
  auto closeGroups = [&](int downTo) {
    for (int g = ng - 1; g >= downTo; --g) {
      if (!groupOpen_[g]) continue;
      if (hasGroupFooter_[g]) printBand(&groupFooters_[g]);
      closeScope(ScopeKind::Group, g, groupInstance_[g]);
      if (first) {
        const int h = groupHeight_[g];
        auto& hs = groupHeights_[g];
        if (hs.size() <= groupInstance_[g]) hs.resize(groupInstance_[g] + 1);
        hs[groupInstance_[g]] = h;
      }
      groupOpen_[g] = false;
    }
  };
  const int headerBottom = L_.page.marginTop + (hasPageHeader_ ? pageHeader_.band->height : 0);
  while (have) {
    if (L_.rowLimit > 0 && rows >= L_.rowLimit) break;
    ++rows;
    // Keys of the new row, then footers with the old row, then headers with the new one.
    std::swap(main->current, next);
    QVector<QVariant> keys(ng);
    workBand_ = nullptr;
    workItem_ = nullptr;
    for (int g = 0; g < ng; ++g) {
      workWhat_ = QStringLiteral("group \"%1\"").arg(L_.groups[g].name);
      keys[g] = groupKeys_[g].evaluate(*this);
    }
    workWhat_.clear();
    std::swap(main->current, next);
    const int level = tracker.feed(keys);
    if (rows > 1 && level < ng) closeGroups(level);
    std::swap(main->current, next);
    // A group heading is never left alone at a page's foot: the headings that start here go to
    // the next page with the first line under them when the two do not fit together.
    // The heights are those the bands take with the row's values (a heading that wraps).
    if (level < ng && !pendingBreak_ && y_ > headerBottom) {
      bool ownPage = false;  // a group that starts a page of its own breaks it itself
      for (int g = level; g < ng; ++g) ownPage = ownPage || L_.groups[g].newPage;
      int need = 0;
      if (!ownPage) {
        need = hasDetail_ ? laidHeight(detail_) : 0;
        for (int g = level; g < ng; ++g) need += hasGroupHeader_[g] ? laidHeight(groupHeaders_[g]) : 0;
      }
      if (!ownPage && y_ + need > bottomLimit() && need <= bottomLimit() - headerBottom) breakPage(nullptr);
    }
    for (int g = level; g < ng; ++g) {
      ++groupInstance_[g];
      resetScope(ScopeKind::Group, g);
      groupLine_ = 0;
      const GroupDef& gd = L_.groups[g];
      if (pendingBreak_) {
        pendingBreak_ = false;
        finishPage();
        startPage();
      }
      const bool atTop = y_ <= headerBottom;
      if (gd.newPage && groupInstance_[g] > 0 && !atTop) {
        finishPage();
        startPage();
      } else if (gd.keepTogether && !first && !atTop) {
        const auto& hs = knownGroupHeights_.value(g);
        const int h = groupInstance_[g] < hs.size() ? hs[groupInstance_[g]] : 0;
        const int room = bottomLimit() - headerBottom;
        if (h <= room && y_ + h > bottomLimit()) {
          finishPage();
          startPage();
        }
      }
      groupOpen_[g] = true;
      groupHeight_[g] = 0;
      if (hasGroupHeader_[g]) printBand(&groupHeaders_[g]);
    }
    ++line_;
    ++groupLine_;
    // A row whose sub-report's rows would all start on the next page goes there with them: it is
    // not left alone at this page's foot and printed again over them.
    keepWithSub_ = hasDetail_ && !subs_.isEmpty() ? roomForSubRows() : 0;
    if (hasDetail_) printBand(&detail_, true);
    else accumulate(-1);
    keepWithSub_ = 0;
    printSubReports();
    have = readRow(*main, next);
  }
  if (rows > 0) closeGroups(0);
  closeScope(ScopeKind::Report, 0, 0);
  if (hasSummary_) printBand(&summary_);
  finishPage();
  if (first) knownGroupHeights_ = groupHeights_;
  return !sinkFailed_ && !pipeFailed_;
}

QString RenderPass::subKey(const Sub& s) const {
  QString key;
  for (int c : s.masterCols) key += FormatValue(pipes_[mainSlot_].current.value(c)) + QChar(0x1f);
  return key;
}

int RenderPass::roomForSubRows() {
  // The first sub-report that prints for the row decides, with the height its header and first
  // row take with that row's values. One that reads its rows anew for each master row holds this
  // row's rows already (the master's traversal re-opened it when the row was read).
  for (Sub& s : subs_) {
    PipeState& ps = pipes_[s.slot];
    QVector<QVariant> first;
    if (s.def->reopen || s.masterCols.isEmpty()) {
      ps.pipe->reset();
      if (!readRow(ps, first)) first.clear();
    } else {
      if (ps.pipe->refills() != s.indexedRefills) indexSub(s);
      const auto it = s.index.constFind(subKey(s));
      if (it != s.index.cend() && !it->isEmpty()) first = it->first();
    }
    if (first.isEmpty()) {
      if (s.def->printWhenEmpty) return 0;
      continue;
    }
    if (!s.def->reprintHeader) return 0;
    std::swap(ps.current, first);
    const int need = (s.hasHeader ? laidHeight(s.header) : 0) + (s.hasDetail ? laidHeight(s.detail) : 0);
    std::swap(ps.current, first);
    return need;
  }
  return 0;
}

void RenderPass::indexSub(Sub& s) {
  PipeState& ps = pipes_[s.slot];
  s.index.clear();
  ps.pipe->reset();
  QVector<QVariant> row;
  while (readRow(ps, row)) {
    QString key;
    for (int c : s.detailCols) key += FormatValue(row.value(c)) + QChar(0x1f);
    s.index[key].append(row);
  }
  s.indexedRefills = ps.pipe->refills();
}

// ---------------------------------------------------------------------------------------------

ReportRenderer::ReportRenderer(ReportLayout layout) : layout_(std::move(layout)) {
  printDate_ = QDateTime::currentDateTime();
}

ReportRenderer::~ReportRenderer() = default;

void ReportRenderer::addPipeline(ReportPipeline* p) {
  if (p) pipelines_.append(p);
}

void ReportRenderer::setParameter(const QString& name, const QVariant& value) {
  for (auto& p : parameters_)
    if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
      p.second = value;
      return;
    }
  parameters_.append({name, value});
}

bool ReportRenderer::render(RenderedReport& out) {
  cancelled_ = false;
  try {
    return renderPasses(out);
  } catch (const ExpressionLimitError& e) {
    error_ = e.message();
  } catch (const RenderCancelled&) {
    cancelled_ = true;
    error_ = QStringLiteral("The report was cancelled.");
  }
  out = RenderedReport{};
  return false;
}

bool ReportRenderer::renderPasses(RenderedReport& out) {
  error_.clear();
  passCount_ = 0;
  out = RenderedReport{};
  out.title = title_.isEmpty() ? layout_.name : title_;
  out.pageWidth = layout_.page.pageWidth();
  out.pageHeight = layout_.page.pageHeight();
  out.orientation = layout_.page.orientation;
  out.paper = layout_.page.paper;
  RenderPass pass(*this);
  if (!pass.prepare()) return false;
  try {
    return runPasses(pass, out);
  } catch (const ExpressionLimitError& e) {
    const QString where = pass.place();
    throw ExpressionLimitError(QStringLiteral("The report format \"%1\" asks for more than one print may do%2: %3.")
                                   .arg(layout_.name.isEmpty() ? title_ : layout_.name,
                                        where.isEmpty() ? QString() : QStringLiteral(", at ") + where, e.message()));
  }
}

bool ReportRenderer::runPasses(RenderPass& pass, RenderedReport& out) {
  const int keep = sink_ ? keepPages_ : std::numeric_limits<int>::max();
  if (pass.needsSecondPass()) {
    // The first pass only counts: its pages are let go as they are finished.
    RenderedReport scratch;
    scratch.pageWidth = out.pageWidth;
    scratch.pageHeight = out.pageHeight;
    if (!pass.run(true, scratch, 0)) return false;
    ++passCount_;
    // Later passes keep groups together and know the totals, which can move the page count: they
    // repeat, with the count the last pass gave, until it stays the same. A sink that cannot
    // take its pages again gets them from a pass whose count is settled already.
    constexpr int kMaxPasses = 6;
    int pages = pass.pageCount();
    const bool counting = sink_ && !sink_->canRestart();
    for (;;) {
      pass.setTotalPages(pages);
      if (!pass.run(false, out, counting ? 0 : keep, counting ? nullptr : sink_)) return false;
      ++passCount_;
      if (pass.pageCount() != pages && passCount_ < kMaxPasses) {
        pages = pass.pageCount();
        if (sink_ && !counting && !sink_->restart()) {
          error_ = sink_->error().isEmpty() ? QStringLiteral("The report output failed") : sink_->error();
          return false;
        }
        continue;
      }
      if (counting) {
        // The count held: one more pass hands its pages out.
        if (!pass.run(false, out, keep, sink_)) return false;
        ++passCount_;
      }
      break;
    }
  } else {
    if (!pass.run(true, out, keep, sink_)) return false;
    ++passCount_;
  }
  out.fonts = pass.fonts();
  return true;
}

}  // namespace qv::report
