/*
 * Turns a filter text into a tree and tests rows against it, and holds the value comparison that
 * the tests rely on. ParseFilter splits the text into tokens and builds FilterNodes by recursive
 * descent; EvalFilter then walks the tree, asking a callback for field values by name. The tree
 * holds no row data, so one parse serves many rows. A malformed text throws while parsing, but an
 * unknown field name can only show up during evaluation.
 */
#include "FilterExpr.h"

#include <QDateTime>
#include <QRegularExpression>
#include <vector>

#include "platform/core/Errors.h"

namespace {
// Booleans count as numbers, so true compares equal to 1.
bool IsNumber(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Bool: case QMetaType::Long: case QMetaType::ULong:
      return true;
    default:
      return false;
  }
}
bool IsTemporal(const QVariant& v) {
  const int id = v.metaType().id();
  return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}
// A time alone is put on one fixed day, so two times compare by the clock. A text that fits none
// of the forms gives an invalid result, and CompareValues falls back to comparing texts.
QDateTime ToDateTime(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QTime: return QDateTime(QDate(2000, 1, 1), v.toTime());
    default: break;
  }
  const QString s = v.toString().trimmed();
  for (const char* fmt : {"yyyy-MM-dd", "dd/MM/yyyy", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "dd/MM/yyyy HH:mm:ss"}) {
    QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
    if (dt.isValid()) return dt;
    QDate d = QDate::fromString(s, QString::fromLatin1(fmt));
    if (d.isValid()) return QDateTime(d, QTime(0, 0));
  }
  return {};
}
}  // namespace

// Returns -1, 0 or 1. The first rule that fits decides: nulls, equal types, numbers, dates, then
// text. Two nulls are equal, which suits sorting; EvalFilter deals with nulls before it calls
// this.
int CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive) {
  const bool an = a.isNull(), bn = b.isNull();
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  // The common cases of two values of one type, without conversions.
  const int ta = a.metaType().id();
  if (ta == b.metaType().id()) {
    switch (ta) {
      case QMetaType::QString: {
        const int c = QString::compare(*static_cast<const QString*>(a.constData()),
                                       *static_cast<const QString*>(b.constData()),
                                       caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
      }
      case QMetaType::Int: {
        const int x = *static_cast<const int*>(a.constData()), y = *static_cast<const int*>(b.constData());
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      case QMetaType::QDate: {
        const QDate& x = *static_cast<const QDate*>(a.constData());
        const QDate& y = *static_cast<const QDate*>(b.constData());
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      default: break;
    }
  }
  // One number is enough if the other side converts: 9 against the text "10" gives -1, where
  // comparing as text would put "10" first.
  if (IsNumber(a) || IsNumber(b)) {
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA), db = b.toDouble(&okB);
    if (okA && okB) {
      // A double holds whole numbers exactly only up to 2^53, so two large 64-bit keys that differ
      // by 1 could look equal as doubles.
      if (a.metaType().id() == QMetaType::LongLong && b.metaType().id() == QMetaType::LongLong) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      return da < db ? -1 : (da > db ? 1 : 0);
    }
  }
  // A date can meet a text here: 1 May 2024 and "01/05/2024" both become midnight of that day and
  // compare equal.
  if (IsTemporal(a) || IsTemporal(b)) {
    const QDateTime x = ToDateTime(a), y = ToDateTime(b);
    if (x.isValid() && y.isValid()) return x < y ? -1 : (x > y ? 1 : 0);
  }
  const int c = QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// And, Or, Cmp and Like have two kids, Not and IsNull one, Field and Literal none. EvalFilter
// indexes kids without checking, so a node must be complete before it is evaluated.
struct FilterNode {
  enum Kind { And, Or, Not, Cmp, IsNull, Like, Field, Literal } kind;
  QString op;       // for Cmp
  QString name;     // Field
  QVariant literal; // Literal
  std::vector<std::shared_ptr<FilterNode>> kids;
};

namespace {
// The constructor makes all the tokens, then Parse runs once, as pos_ only moves forward. Each
// level of precedence has its own method, which calls the next tighter one: OR, AND, NOT,
// comparison.
class Parser {
 public:
  explicit Parser(const QString& s) : s_(s) { Tokenize(); }
  std::shared_ptr<FilterNode> Parse() {
    auto n = ParseOr();
    // Tokens left over mean two conditions without a connecting word, as in "A=1 B=2".
    if (pos_ < toks_.size()) Fail();
    return n;
  }

 private:
  struct Tok { int type; QString text; QVariant value; };  // 0 ident, 1 string, 2 number, 3 op, 4 paren
  [[noreturn]] void Fail() const { throw EDatasetError(QStringLiteral("Invalid filter expression: %1").arg(s_)); }
  void Tokenize() {
    int i = 0;
    const int n = s_.size();
    while (i < n) {
      const QChar c = s_[i];
      if (c.isSpace()) { ++i; continue; }
      if (c == u'\'' || c == u'"') {
        const QChar q = c;
        QString v;
        ++i;
        for (;;) {
          if (i >= n) Fail();
          if (s_[i] == q) {
            // A doubled quote stands for one: 'O''Brien' gives O'Brien. The other kind of quote
            // needs no doubling.
            if (i + 1 < n && s_[i + 1] == q) { v += q; i += 2; continue; }
            ++i;
            break;
          }
          v += s_[i++];
        }
        toks_.push_back({1, v, v});
      } else if (c.isDigit() || (c == u'-' && i + 1 < n && s_[i + 1].isDigit() && LastIsOperator())) {
        int j = i + 1;
        while (j < n && (s_[j].isDigit() || s_[j] == u'.')) ++j;
        const QString t = s_.mid(i, j - i);
        // Without a point the value is a 64-bit integer, so it compares exactly with 64-bit
        // columns.
        QVariant v = t.contains(u'.') ? QVariant(t.toDouble()) : QVariant(t.toLongLong());
        toks_.push_back({2, t, v});
        i = j;
      } else if (c.isLetter() || c == u'_' || c == u'[') {
        int j = i;
        QString t;
        // Brackets allow names with blanks or signs, such as [Birth Date].
        if (c == u'[') {
          j = s_.indexOf(u']', i);
          if (j < 0) Fail();
          t = s_.mid(i + 1, j - i - 1);
          ++j;
        } else {
          while (j < n && (s_[j].isLetterOrNumber() || s_[j] == u'_' || s_[j] == u'$' || s_[j] == u'.')) ++j;
          t = s_.mid(i, j - i);
        }
        toks_.push_back({0, t, {}});
        i = j;
      } else if (c == u'(' || c == u')') {
        toks_.push_back({4, QString(c), {}});
        ++i;
      } else {
        // The two-character operators must come first, or "<=" would be read as "<" followed by
        // "=". "!=" is stored as "<>", so evaluation knows one spelling.
        static const QStringList ops{QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="), QStringLiteral(">="),
                                     QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">")};
        bool found = false;
        for (const QString& op : ops)
          if (s_.mid(i, op.size()) == op) {
            toks_.push_back({3, op == u"!=" ? QStringLiteral("<>") : op, {}});
            i += op.size();
            found = true;
            break;
          }
        if (!found) Fail();
      }
    }
  }
  // Decides whether a minus belongs to a number: in "A=-5" it follows an operator and gives -5. In
  // "A-5" it does not, and as there is no arithmetic the text is refused.
  bool LastIsOperator() const { return toks_.empty() || toks_.back().type == 3 || toks_.back().type == 4; }
  // Moves on only when the word matches, so callers can try one keyword after another. A quoted
  // 'AND' is a string token and never matches.
  bool Keyword(const char* kw) {
    if (pos_ < toks_.size() && toks_[pos_].type == 0 && toks_[pos_].text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::shared_ptr<FilterNode> Make(FilterNode::Kind k) {
    auto n = std::make_shared<FilterNode>();
    n->kind = k;
    return n;
  }
  // ParseAnd takes whole AND chains first, so "A=1 OR B=2 AND C=3" means A=1 OR (B=2 AND C=3).
  std::shared_ptr<FilterNode> ParseOr() {
    auto l = ParseAnd();
    while (Keyword("OR")) {
      auto n = Make(FilterNode::Or);
      n->kids = {l, ParseAnd()};
      l = n;
    }
    return l;
  }
  std::shared_ptr<FilterNode> ParseAnd() {
    auto l = ParseNot();
    while (Keyword("AND")) {
      auto n = Make(FilterNode::And);
      n->kids = {l, ParseNot()};
      l = n;
    }
    return l;
  }
  // NOT covers just the next condition: "NOT A=1 AND B=2" means (NOT A=1) AND B=2.
  std::shared_ptr<FilterNode> ParseNot() {
    if (Keyword("NOT")) {
      auto n = Make(FilterNode::Not);
      n->kids = {ParseNot()};
      return n;
    }
    return ParseCmp();
  }
  // A parenthesis holds a whole condition, never a single operand, so "(A)=1" is refused. So is "A
  // NOT LIKE 'x%'", which has to be written "NOT A LIKE 'x%'".
  std::shared_ptr<FilterNode> ParseCmp() {
    if (pos_ < toks_.size() && toks_[pos_].type == 4 && toks_[pos_].text == u"(") {
      ++pos_;
      auto n = ParseOr();
      if (pos_ >= toks_.size() || toks_[pos_].text != u")") Fail();
      ++pos_;
      return n;
    }
    auto left = Operand();
    if (Keyword("IS")) {
      const bool neg = Keyword("NOT");
      if (!Keyword("NULL")) Fail();
      auto n = Make(FilterNode::IsNull);
      n->kids = {left};
      if (!neg) return n;
      auto nn = Make(FilterNode::Not);
      nn->kids = {n};
      return nn;
    }
    if (Keyword("LIKE")) {
      auto n = Make(FilterNode::Like);
      n->kids = {left, Operand()};
      return n;
    }
    if (pos_ >= toks_.size() || toks_[pos_].type != 3) Fail();
    auto n = Make(FilterNode::Cmp);
    n->op = toks_[pos_++].text;
    n->kids = {left, Operand()};
    return n;
  }
  std::shared_ptr<FilterNode> Operand() {
    if (pos_ >= toks_.size()) Fail();
    const Tok& t = toks_[pos_++];
    if (t.type == 0) {
      if (t.text.compare(u"NULL", Qt::CaseInsensitive) == 0) {
        // The literal stays a null variant, so "A = NULL" is false for every row; only IS NULL
        // finds nulls.
        auto n = Make(FilterNode::Literal);
        return n;
      }
      auto n = Make(FilterNode::Field);
      n->name = t.text;
      return n;
    }
    if (t.type == 1 || t.type == 2) {
      auto n = Make(FilterNode::Literal);
      n->literal = t.value;
      return n;
    }
    Fail();
  }
  QString s_;
  std::vector<Tok> toks_;
  size_t pos_ = 0;
};

QVariant ValueOf(const FilterNode& n, const std::function<QVariant(const QString&)>& value) {
  return n.kind == FilterNode::Field ? value(n.name) : n.literal;
}

// The pattern must cover the whole text, with case respected: "A%" matches "A" and "Anna" but not
// "BA" or "anna". Other characters are escaped so that a point or bracket means itself, and % also
// runs across line breaks.
bool LikeMatch(const QString& text, const QString& pattern) {
  QString rx;
  for (const QChar c : pattern) {
    if (c == u'%') rx += QStringLiteral(".*");
    else if (c == u'_') rx += u'.';
    else rx += QRegularExpression::escape(QString(c));
  }
  return QRegularExpression(QStringLiteral("\\A") + rx + QStringLiteral("\\z"), QRegularExpression::DotMatchesEverythingOption)
      .match(text)
      .hasMatch();
}
}  // namespace

std::shared_ptr<FilterNode> ParseFilter(const QString& text) { return Parser(text).Parse(); }

// AND and OR stop as soon as the left side decides, so the callback may never be asked for a field
// on the right.
bool EvalFilter(const FilterNode& n, const std::function<QVariant(const QString&)>& value) {
  switch (n.kind) {
    case FilterNode::And: return EvalFilter(*n.kids[0], value) && EvalFilter(*n.kids[1], value);
    case FilterNode::Or: return EvalFilter(*n.kids[0], value) || EvalFilter(*n.kids[1], value);
    // There is no third "unknown" result as in SQL. For a null Class, "Class<>'5A'" is false, but
    // "NOT Class='5A'" is true.
    case FilterNode::Not: return !EvalFilter(*n.kids[0], value);
    case FilterNode::IsNull: {
      const QVariant v = ValueOf(*n.kids[0], value);
      return v.isNull();
    }
    case FilterNode::Like: {
      const QVariant a = ValueOf(*n.kids[0], value), b = ValueOf(*n.kids[1], value);
      if (a.isNull() || b.isNull()) return false;
      return LikeMatch(a.toString(), b.toString());
    }
    case FilterNode::Cmp: {
      const QVariant a = ValueOf(*n.kids[0], value), b = ValueOf(*n.kids[1], value);
      if (a.isNull() || b.isNull()) return false;
      const int c = CompareValues(a, b);
      if (n.op == u"=") return c == 0;
      if (n.op == u"<>") return c != 0;
      if (n.op == u"<") return c < 0;
      if (n.op == u">") return c > 0;
      if (n.op == u"<=") return c <= 0;
      // Only ">=" is left, as the tokenizer yields just six operators.
      return c >= 0;
    }
    default: return !ValueOf(n, value).isNull();
  }
}

// Order and duplicates are kept, so two lists can be paired by position; an empty text gives an
// empty list.
QStringList SplitFieldNames(const QString& names) {
  QStringList out;
  for (const QString& n : names.split(u';', Qt::SkipEmptyParts)) {
    const QString t = n.trimmed();
    if (!t.isEmpty()) out << t;
  }
  return out;
}
