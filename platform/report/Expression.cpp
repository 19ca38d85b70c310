/*
 * Compiles report expressions, and texts with {expression} parts, into trees and evaluates them. A
 * Parser reads the source once and asks the ExpressionScope to turn names and aggregates into
 * numbers; evaluateNode then walks the finished ExprNode tree and gives those numbers back to the
 * EvalContext for their values. Functions come from a fixed table or from a FunctionRegistry,
 * which must be filled before the expressions that use it are compiled. Faults in the source come
 * back as an error text, while unusable values become null, zero or blank. Nesting is limited in
 * parsing, joined text in evaluation.
 */
#include "platform/report/Expression.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace qv::report {

// ---------------------------------------------------------------------------------------------
// Registry

FunctionRegistry& FunctionRegistry::global() {
  // Built on first use, so code that registers functions during static initialization finds it
  // ready.
  static FunctionRegistry r;
  return r;
}

// A name equal but for case is replaced in place, so the list holds one entry per name and find
// and remove may stop at the first match. Expressions compiled earlier keep the callable they
// copied.
void FunctionRegistry::add(Function f) {
  for (auto& x : functions_)
    if (x.name.compare(f.name, Qt::CaseInsensitive) == 0) {
      x = std::move(f);
      return;
    }
  functions_.append(std::move(f));
}

bool FunctionRegistry::remove(const QString& name) {
  for (int i = 0; i < functions_.size(); ++i)
    if (functions_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
      functions_.removeAt(i);
      return true;
    }
  return false;
}

// The pointer leads into functions_ and may dangle after the next add or remove; parseCall copies
// the callable from it at once.
const FunctionRegistry::Function* FunctionRegistry::find(const QString& name) const {
  for (const auto& x : functions_)
    if (x.name.compare(name, Qt::CaseInsensitive) == 0) return &x;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Values

bool IsNumber(const QVariant& v) {
  // Bool is left out on purpose of the callers: FormatValue prints it as a word, and compareValues
  // names it beside the numbers where it counts as one.
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
      return true;
    default:
      return false;
  }
}

// Decides whether arithmetic stays in whole numbers. Bool counts, so true + 1 gives the integer 2;
// the unsigned 64-bit type does not and is worked out as a double.
static bool IsIntegral(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::Bool:
      return true;
    default:
      return false;
  }
}

static bool IsDateLike(const QVariant& v) {
  return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// Null and text that is no number count as 0. The text is read with a decimal point whatever the
// locale: " 12.5 " gives 12.5, "12,5" gives 0.
double ToNumber(const QVariant& v) {
  if (v.isNull()) return 0;
  if (v.typeId() == QMetaType::QString) {
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
  }
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
  return v.toDouble();
}

// Text is true unless it is empty, "0" or "false" in whatever case; "0.0" is therefore true,
// though the number 0.0 is false. Values of other types, such as dates, are true when not null.
bool IsTrue(const QVariant& v) {
  if (v.isNull()) return false;
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  if (IsNumber(v)) return v.toDouble() != 0;
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString();
    return !s.isEmpty() && s.compare("false", Qt::CaseInsensitive) != 0 && s != "0";
  }
  return true;
}

// Works on the printed digits: reads the places from the format, rounds, then trims, pads and
// groups the text. 1234.5 in "#,##0.00" has one whole digit and two decimals required, becomes
// "1234.50", is cut into "1234" and "50", and ends as "1,234.50".
QString FormatNumber(double d, const QString& format) {
  // The digit places: '0' always prints its digit, '#' only a digit that is not a zero at the
  // start of the whole part or at the end of the decimals. The rightmost '0' after the point
  // gives the decimals always printed, the places after the point the most printed; the leftmost
  // '0' before it the whole digits always printed ("#" prints 0 as "", "#,##0" as "0").
  const int dot = format.indexOf('.');
  const QString whole = dot >= 0 ? format.left(dot) : format;
  int minWhole = 0;
  bool zeroSeen = false;
  for (const QChar c : whole) {
    if (c == '0') zeroSeen = true;
    // From the first '0' on, a '#' counts as a required place too, while commas are passed over:
    // "0,000" requires four digits and prints 7 as "0,007".
    if (zeroSeen && (c == '0' || c == '#')) ++minWhole;
  }
  int decimals = 0, minDecimals = 0;
  if (dot >= 0)
    for (int i = dot + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i) {
      ++decimals;
      // Holds the place of the last '0' seen, so "0.0##" gives at least one and at most three
      // decimals: 2 prints as "2.0", 2.125 as "2.125".
      if (format[i] == '0') minDecimals = decimals;
    }
  const bool thousands = whole.contains(',');
  const bool percent = format.endsWith('%');
  // Scaled before the rounding, so the decimals asked for are those of the percentage: 0.125 in
  // "0.0%" prints "12.5%".
  if (percent) d *= 100;
  // Half away from zero on the printed digits (39.995 gives 40.00), as money is rounded elsewhere.
  const double scale = std::pow(10.0, decimals);
  // A decimal such as 1.005 is stored slightly low, and times 100 it gives 100.49999999999999,
  // which would round down. The factor just above 1 lifts it over the half, giving 1.01. The sign
  // is left off here and put back at the end.
  const double r = std::round(std::abs(d) * scale * (1 + 4 * std::numeric_limits<double>::epsilon())) / scale;
  const QString digits = QString::number(r, 'f', decimals);
  // The extra 1 is the point: "40.00" has five characters, less two decimals and the point leaves
  // "40".
  QString intPart = decimals > 0 ? digits.left(digits.size() - decimals - 1) : digits;
  QString fraction = decimals > 0 ? digits.right(decimals) : QString();
  while (fraction.size() > minDecimals && fraction.endsWith('0')) fraction.chop(1);
  if (intPart == u"0" && minWhole == 0) intPart.clear();
  while (intPart.size() < minWhole) intPart.prepend('0');
  // Commas go in from the right, so the places still to come are not shifted by those already
  // inserted.
  if (thousands)
    for (qsizetype i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, ',');
  QString s = fraction.isEmpty() ? intPart : intPart + u'.' + fraction;
  // Judged on the printed text, not on the value: -0.001 in "0.00" prints "0.00", without a minus
  // before a row of zeros.
  const bool negative = d < 0 && s.contains(QRegularExpression("[1-9]"));
  if (negative) s.prepend('-');
  if (percent) s.append('%');
  return s;
}

// The form used without a format: whole values without decimals, others with up to ten decimals
// less their trailing zeros, so 2.50 prints "2.5". Infinity and not-a-number print blank.
static QString GeneralNumber(double d) {
  if (std::isnan(d) || std::isinf(d)) return {};
  // The bound keeps the cast well inside the 64-bit range. Larger whole values take the path
  // below, where the point stops the trimming before it reaches their own zeros.
  if (d == std::floor(d) && std::abs(d) < 1e15) return QString::number(qlonglong(d));
  QString s = QString::number(d, 'f', 10);
  while (s.endsWith('0')) s.chop(1);
  if (s.endsWith('.')) s.chop(1);
  return s;
}

// The one way a value becomes text here, for printing as well as for the text functions and joins.
// The type picks the meaning of the format: a Qt date pattern for dates and times, digit places
// for numbers; Bool ignores it. Null and byte arrays give an empty text.
QString FormatValue(const QVariant& v, const QString& format, bool blankWhenZero) {
  if (v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::QDate:
      return v.toDate().toString(format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : format);
    case QMetaType::QDateTime: {
      const QDateTime dt = v.toDateTime();
      if (!format.isEmpty()) return dt.toString(format);
      // A time of exactly midnight is taken as no time given, so the date stands alone.
      return dt.time() == QTime(0, 0) ? dt.date().toString("dd/MM/yyyy") : dt.toString("dd/MM/yyyy hh:mm:ss");
    }
    case QMetaType::QTime:
      return v.toTime().toString(format.isEmpty() ? QStringLiteral("hh:mm:ss") : format);
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
      return {};
    default:
      break;
  }
  if (IsNumber(v)) {
    const double d = v.toDouble();
    if (blankWhenZero && d == 0) return {};
    return format.isEmpty() ? GeneralNumber(d) : FormatNumber(d, format);
  }
  QString s = v.toString();
  if (blankWhenZero && (s == "0" || s.isEmpty())) return {};
  // A text column may hold numbers: "12.5" in "0.00" prints "12.50". Text that does not read as a
  // number, such as "A12", is kept as it is.
  if (!format.isEmpty() && (format.contains('0') || format.contains('#'))) {
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    if (ok) return FormatNumber(d, format);
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Syntax tree

enum class Op {
  Const, Ref, Aggregate, Neg, Not, Add, Sub, Mul, Div, IntDiv, Mod, Concat, Eq, Ne, Lt, Gt, Le, Ge, And, Or,
  Builtin, Registered
};

enum class Builtin {
  If, Upper, Lower, Trim, Length, Copy, Left, Right, Pos, FormatFloat, FormatDateTime, IntToStr, FloatToStr,
  Str, Round, Trunc, Abs, Today, Now, IsNull, Coalesce, StrToInt, StrToFloat, Year, Month, Day
};

// One step of a compiled expression; op tells which of the other fields count. The parser hands
// nodes out as pointers to const, so a finished tree can be shared and evaluated repeatedly
// without changing.
struct ExprNode {
  Op op = Op::Const;
  QVariant value;  // Const
  // The number the scope gave at compile time; evaluation passes it to the context to fetch the
  // value.
  int ref = -1;    // Ref, Aggregate
  Builtin builtin = Builtin::If;
  const FunctionRegistry::Function* function = nullptr;  // Registered (the registry outlives layouts)
  // A copy, so the tree does not depend on the registry entry staying in place. It is empty for an
  // unknown function in a lenient parse.
  FunctionRegistry::Callable callable;
  QVector<std::shared_ptr<const ExprNode>> args;
  // A leaf is 1, and a parent is one more than its deepest argument.
  int depth = 1;  // levels of the tree below and including this node
};

// Takes the length, not the text, so callers can refuse a join before memory is taken for it. They
// widen to 64 bits before adding, so the sum does not overflow.
void CheckTextLength(qint64 length, const QString& what) {
  if (length > kMaxExpressionText)
    throw ExpressionLimitError(QStringLiteral("%1 would make a text of %2 characters; at most %3 are allowed")
                                   .arg(what)
                                   .arg(length)
                                   .arg(kMaxExpressionText));
}

namespace {

struct BuiltinName {
  const char* name;
  Builtin b;
  int minArgs, maxArgs;
};
// Names are matched without regard to case, and several may share one Builtin. The two numbers are
// the fewest and most arguments, both included; callBuiltin indexes its arguments relying on them.
// A name needs its parentheses to get here: Date() is today, Date alone is looked up as a field.
constexpr BuiltinName kBuiltins[] = {
    {"If", Builtin::If, 3, 3},           {"IIf", Builtin::If, 3, 3},
    {"Upper", Builtin::Upper, 1, 1},     {"UpperCase", Builtin::Upper, 1, 1},
    {"Lower", Builtin::Lower, 1, 1},     {"LowerCase", Builtin::Lower, 1, 1},
    {"Trim", Builtin::Trim, 1, 1},       {"Length", Builtin::Length, 1, 1},
    {"Len", Builtin::Length, 1, 1},      {"Copy", Builtin::Copy, 3, 3},
    {"Left", Builtin::Left, 2, 2},       {"Right", Builtin::Right, 2, 2},
    {"Pos", Builtin::Pos, 2, 2},         {"FormatFloat", Builtin::FormatFloat, 2, 2},
    {"FormatDateTime", Builtin::FormatDateTime, 2, 2},
    {"IntToStr", Builtin::IntToStr, 1, 1}, {"FloatToStr", Builtin::FloatToStr, 1, 1},
    {"Str", Builtin::Str, 1, 1},         {"Round", Builtin::Round, 1, 2},
    {"Trunc", Builtin::Trunc, 1, 1},     {"Abs", Builtin::Abs, 1, 1},
    {"Today", Builtin::Today, 0, 0},     {"Date", Builtin::Today, 0, 0},
    {"Now", Builtin::Now, 0, 0},         {"IsNull", Builtin::IsNull, 1, 1},
    {"Coalesce", Builtin::Coalesce, 1, 16}, {"StrToInt", Builtin::StrToInt, 1, 1},
    {"StrToFloat", Builtin::StrToFloat, 1, 1}, {"Year", Builtin::Year, 1, 1},
    {"Month", Builtin::Month, 1, 1},     {"Day", Builtin::Day, 1, 1},
};

enum class Tok { End, Number, String, Name, LParen, RParen, Comma, Op };

// A fresh token is of kind End, which is also what advance leaves after an unclosed text or
// bracket, so the parsing loops stop there.
struct Token {
  Tok kind = Tok::End;
  QString text;
  double number = 0;
  bool integral = false;
};

// Accepts every name and aggregate: the scope of a check that needs only the syntax.
class AnyNameScope : public ExpressionScope {
 public:
  // Zero passes as a valid reference, since only negative numbers mean unknown. limitError drops
  // the tree made with it, so the number is not looked up.
  int resolveName(const QString&) override { return 0; }
  int addAggregate(AggregateKind, std::shared_ptr<const ExprNode>, const QString&, QString*) override { return 0; }
};

// Recursive descent with one token of look-ahead. Each level calls the next tighter one: or, and,
// not, comparison, + - &, * / div mod, sign, then single values and calls. So 1 + 2 * 3 becomes
// Add(1, Mul(2, 3)). A null node means failure and is passed straight up.
class Parser {
 public:
  // A lenient parser accepts functions it does not know (the syntax check of a layout being read).
  Parser(const QString& src, ExpressionScope& scope, const FunctionRegistry& fn, bool lenient = false)
      : src_(src), scope_(scope), fn_(fn), lenient_(lenient) {
    // The parse methods expect tok_ to hold the next unread token, so the first one is read here.
    advance();
  }

  std::shared_ptr<const ExprNode> parseAll() {
    auto n = parseOr();
    // A complete expression followed by more, such as "1 2", is an error and not cut short.
    if (n && tok_.kind != Tok::End) return fail(QStringLiteral("unexpected \"%1\"").arg(tok_.text));
    return n;
  }
  QString error;
  bool tooDeep = false;

 private:
  using NodeP = std::shared_ptr<const ExprNode>;

  NodeP fail(const QString& m) {
    // The first message is kept, as later failures usually follow from it. The null result lets
    // callers fail and return in one statement.
    if (error.isEmpty()) error = m;
    return nullptr;
  }
  NodeP failDepth() {
    // Kept apart from the message so limitError can tell this failure from ordinary syntax errors.
    tooDeep = true;
    return fail(QStringLiteral("the expression nests more than %1 levels deep").arg(kMaxExpressionDepth));
  }
  // Counts the parser's own recursion (parentheses, arguments, prefix operators).
  struct Nesting {
    // Needed beside ExprNode::depth, because parentheses and a leading "+" recurse without making
    // a node. Counting down in the destructor covers the early returns.
    explicit Nesting(Parser& p) : p_(p) { ++p_.nesting_; }
    ~Nesting() { --p_.nesting_; }
    bool tooDeep() const { return p_.nesting_ > kMaxExpressionDepth; }
    Parser& p_;
  };

  void advance() {
    while (pos_ < src_.size() && src_[pos_].isSpace()) ++pos_;
    tok_ = Token{};
    if (pos_ >= src_.size()) return;
    const QChar c = src_[pos_];
    // A sign is not part of the number: "a-1" gives three tokens, and "-5" becomes Neg over 5. A
    // point may start a number when a digit follows.
    if (c.isDigit() || (c == '.' && pos_ + 1 < src_.size() && src_[pos_ + 1].isDigit())) {
      int s = pos_;
      while (pos_ < src_.size() && (src_[pos_].isDigit() || src_[pos_] == '.')) ++pos_;
      tok_.kind = Tok::Number;
      tok_.text = src_.mid(s, pos_ - s);
      tok_.number = tok_.text.toDouble();
      tok_.integral = !tok_.text.contains('.');
      return;
    }
    if (c == '\'' || c == '"') {
      QString s;
      ++pos_;
      while (pos_ < src_.size()) {
        if (src_[pos_] == c) {
          // A doubled quote stands for one quote inside the text: 'it''s' gives it's. The other
          // kind of quote needs no doubling.
          if (pos_ + 1 < src_.size() && src_[pos_ + 1] == c) {
            s += c;
            pos_ += 2;
            continue;
          }
          break;
        }
        s += src_[pos_++];
      }
      if (pos_ >= src_.size()) {
        fail(QStringLiteral("unterminated text"));
        tok_.kind = Tok::End;
        return;
      }
      ++pos_;
      tok_.kind = Tok::String;
      tok_.text = s;
      return;
    }
    if (c == '[') {
      // Brackets let a name hold spaces or signs, as in [Total due]; the first "]" ends it.
      const int e = src_.indexOf(']', pos_);
      if (e < 0) {
        fail(QStringLiteral("missing \"]\""));
        pos_ = src_.size();
        return;
      }
      tok_.kind = Tok::Name;
      tok_.text = src_.mid(pos_ + 1, e - pos_ - 1).trimmed();
      pos_ = e + 1;
      return;
    }
    if (c.isLetter() || c == '_') {
      // Points belong to the name, so a qualified name such as a.b reaches the scope in one piece.
      int s = pos_;
      while (pos_ < src_.size() && (src_[pos_].isLetterOrNumber() || src_[pos_] == '_' || src_[pos_] == '.')) ++pos_;
      tok_.kind = Tok::Name;
      tok_.text = src_.mid(s, pos_ - s);
      return;
    }
    ++pos_;
    switch (c.unicode()) {
      case '(': tok_.kind = Tok::LParen; tok_.text = "("; return;
      case ')': tok_.kind = Tok::RParen; tok_.text = ")"; return;
      case ',': tok_.kind = Tok::Comma; tok_.text = ","; return;
      default: break;
    }
    // A character with no meaning here becomes an operator as well; no level accepts it, so it
    // ends in the "unexpected" message.
    tok_.kind = Tok::Op;
    tok_.text = c;
    if (pos_ < src_.size()) {
      const QString two = QString(c) + src_[pos_];
      if (two == "<>" || two == "<=" || two == ">=" || two == "!=" || two == "==") {
        tok_.text = two;
        ++pos_;
      }
    }
  }

  bool isWord(const char* w) const {
    return tok_.kind == Tok::Name && tok_.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
  }
  bool isOp(const char* o) const { return tok_.kind == Tok::Op && tok_.text == QLatin1String(o); }

  // Sets the node's depth from its arguments; a tree deeper than the limit is refused.
  NodeP finish(std::shared_ptr<ExprNode> n) {
    // A chain such as 1 + 2 + 3 is built in a loop, without parser recursion, yet its tree leans
    // left and grows a level per operator: here 3. The check keeps the recursion of evaluateNode
    // within the limit.
    for (const auto& a : n->args) n->depth = std::max(n->depth, a->depth + 1);
    if (n->depth > kMaxExpressionDepth) return failDepth();
    return n;
  }
  NodeP make(Op op, QVector<NodeP> args) {
    auto n = std::make_shared<ExprNode>();
    n->op = op;
    n->args = std::move(args);
    return finish(std::move(n));
  }

  NodeP parseOr() {
    NodeP l = parseAnd();
    // Looping instead of recursing groups from the left. l is tested each round because make
    // returns null when the tree gets too deep.
    while (l && (isWord("or") || isOp("|"))) {
      advance();
      NodeP r = parseAnd();
      if (!r) return nullptr;
      l = make(Op::Or, {l, r});
    }
    return l;
  }
  NodeP parseAnd() {
    NodeP l = parseNot();
    while (l && isWord("and")) {
      advance();
      NodeP r = parseNot();
      if (!r) return nullptr;
      l = make(Op::And, {l, r});
    }
    return l;
  }
  NodeP parseNot() {
    // "not" binds looser than a comparison: not a = 1 means not (a = 1).
    if (isWord("not") || isOp("!")) {
      const Nesting nest(*this);
      if (nest.tooDeep()) return failDepth();
      advance();
      NodeP x = parseNot();
      return x ? make(Op::Not, {x}) : nullptr;
    }
    return parseCompare();
  }
  NodeP parseCompare() {
    NodeP l = parseAdd();
    // Comparisons chain from the left: 3 > 2 > 1 is (3 > 2) > 1, that is true > 1, which is false
    // as true counts as 1.
    while (l && tok_.kind == Tok::Op) {
      Op op;
      // A reference into tok_, valid for the tests below only until advance replaces the token.
      const QString& t = tok_.text;
      if (t == "=" || t == "==") op = Op::Eq;
      else if (t == "<>" || t == "!=") op = Op::Ne;
      else if (t == "<") op = Op::Lt;
      else if (t == ">") op = Op::Gt;
      else if (t == "<=") op = Op::Le;
      else if (t == ">=") op = Op::Ge;
      else break;
      advance();
      NodeP r = parseAdd();
      if (!r) return nullptr;
      l = make(op, {l, r});
    }
    return l;
  }
  NodeP parseAdd() {
    NodeP l = parseMul();
    while (l && (isOp("+") || isOp("-") || isOp("&"))) {
      // "&" ranks with "+" and "-": 'a' & 1 + 2 is ('a' & 1) + 2 and gives "a12".
      const Op op = isOp("+") ? Op::Add : isOp("-") ? Op::Sub : Op::Concat;
      advance();
      NodeP r = parseMul();
      if (!r) return nullptr;
      l = make(op, {l, r});
    }
    return l;
  }
  NodeP parseMul() {
    NodeP l = parseUnary();
    while (l && (isOp("*") || isOp("/") || isWord("div") || isWord("mod"))) {
      const Op op = isOp("*") ? Op::Mul : isOp("/") ? Op::Div : isWord("div") ? Op::IntDiv : Op::Mod;
      advance();
      NodeP r = parseUnary();
      if (!r) return nullptr;
      l = make(op, {l, r});
    }
    return l;
  }
  NodeP parseUnary() {
    // Parentheses and arguments come back through here on their way down, so this one count covers
    // them along with repeated signs.
    const Nesting nest(*this);
    if (nest.tooDeep()) return failDepth();
    if (isOp("-")) {
      advance();
      NodeP x = parseUnary();
      return x ? make(Op::Neg, {x}) : nullptr;
    }
    if (isOp("+")) {
      advance();
      return parseUnary();
    }
    return parsePrimary();
  }

  NodeP constant(QVariant v) {
    auto n = std::make_shared<ExprNode>();
    n->op = Op::Const;
    n->value = std::move(v);
    return n;
  }

  NodeP parsePrimary() {
    if (!error.isEmpty()) return nullptr;
    switch (tok_.kind) {
      case Tok::Number: {
        const Token t = tok_;
        advance();
        // Without a point the literal becomes a 64-bit integer, which lets arith stay in whole
        // numbers; 2.0 stays a double.
        return t.integral ? constant(QVariant(qlonglong(t.number))) : constant(QVariant(t.number));
      }
      case Tok::String: {
        const QString s = tok_.text;
        advance();
        return constant(s);
      }
      case Tok::LParen: {
        advance();
        NodeP x = parseOr();
        if (!x) return nullptr;
        if (tok_.kind != Tok::RParen) return fail(QStringLiteral("missing \")\""));
        advance();
        return x;
      }
      case Tok::Name:
        break;
      case Tok::End:
        return fail(QStringLiteral("unexpected end of expression"));
      default:
        return fail(QStringLiteral("unexpected \"%1\"").arg(tok_.text));
    }
    const QString name = tok_.text;
    advance();
    // Tested before the constants and the scope, so a name followed by "(" is a call whatever else
    // it could mean.
    if (tok_.kind == Tok::LParen) return parseCall(name);
    if (name.compare("true", Qt::CaseInsensitive) == 0) return constant(true);
    if (name.compare("false", Qt::CaseInsensitive) == 0) return constant(false);
    if (name.compare("null", Qt::CaseInsensitive) == 0 || name.compare("nil", Qt::CaseInsensitive) == 0)
      return constant(QVariant());
    // Names are looked up once, at compile time; an unknown one fails here and not when the report
    // runs.
    const int ref = scope_.resolveName(name);
    if (ref < 0) return fail(QStringLiteral("unknown name \"%1\"").arg(name));
    auto n = std::make_shared<ExprNode>();
    n->op = Op::Ref;
    n->ref = ref;
    return n;
  }

  // Reads the arguments first, then looks the name up among the aggregates, the built-ins and the
  // registry, in that order. A registered function named Sum or Round is therefore not reached.
  NodeP parseCall(const QString& name) {
    advance();  // (
    QVector<NodeP> args;
    if (tok_.kind != Tok::RParen) {
      for (;;) {
        NodeP a = parseOr();
        if (!a) return nullptr;
        args.append(a);
        if (tok_.kind == Tok::Comma) {
          advance();
          continue;
        }
        break;
      }
    }
    if (tok_.kind != Tok::RParen) return fail(QStringLiteral("missing \")\" after the arguments of %1").arg(name));
    advance();

    static const struct { const char* n; AggregateKind k; } aggs[] = {
        {"Sum", AggregateKind::Sum}, {"Count", AggregateKind::Count}, {"Avg", AggregateKind::Avg},
        {"Average", AggregateKind::Avg}, {"Min", AggregateKind::Min}, {"Max", AggregateKind::Max}};
    for (const auto& a : aggs) {
      if (name.compare(QLatin1String(a.n), Qt::CaseInsensitive) != 0) continue;
      NodeP arg;
      QString scopeName;
      int argc = int(args.size());
      // A text constant in last place names the scope: Sum(x, 'G') has the value x and scope G,
      // and Count('G') has a scope and no value. In Sum('G') the text is the value, since Sum
      // cannot do without one.
      if (argc >= 1 && args.last()->op == Op::Const && args.last()->value.typeId() == QMetaType::QString &&
          (argc == 2 || a.k == AggregateKind::Count)) {
        scopeName = args.last()->value.toString();
        --argc;
      }
      if (argc > 1 || (argc == 0 && a.k != AggregateKind::Count))
        return fail(QStringLiteral("%1 takes one value and an optional scope").arg(name));
      if (argc == 1) arg = args[0];
      QString err;
      // The scope takes over the argument's tree and answers with a number. The node keeps that
      // number alone, so the argument is not evaluated by evaluateNode when it meets the
      // aggregate.
      const int ref = scope_.addAggregate(a.k, arg, scopeName, &err);
      if (ref < 0) return fail(err);
      auto n = std::make_shared<ExprNode>();
      n->op = Op::Aggregate;
      n->ref = ref;
      return n;
    }
    for (const auto& b : kBuiltins) {
      if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) != 0) continue;
      if (args.size() < b.minArgs || args.size() > b.maxArgs)
        return fail(QStringLiteral("wrong number of arguments for %1").arg(name));
      auto n = std::make_shared<ExprNode>();
      n->op = Op::Builtin;
      n->builtin = b.b;
      n->args = args;
      return finish(std::move(n));
    }
    const auto* f = fn_.find(name);
    // The lenient parse needs just the shape of the tree, so an unknown function becomes a node
    // without a callable.
    if (f || lenient_) {
      auto n = std::make_shared<ExprNode>();
      n->op = Op::Registered;
      if (f) n->callable = f->call;
      n->args = args;
      return finish(std::move(n));
    }
    return fail(QStringLiteral("unknown function \"%1\"").arg(name));
  }

  QString src_;
  int pos_ = 0;
  Token tok_;
  // Held by reference, like the registry below: both must outlive the parser.
  ExpressionScope& scope_;
  const FunctionRegistry& fn_;
  bool lenient_ = false;
  int nesting_ = 0;
};

// Gives -1, 0 or 1. A number against null compares with 0; pairs that are neither numbers nor
// dates are compared as text, case included. Number against text is such a pair: 10 against '9'
// gives -1, as "1" sorts before "9". Two nulls are equal.
int compareValues(const QVariant& a, const QVariant& b) {
  if ((IsNumber(a) || a.typeId() == QMetaType::Bool) && (IsNumber(b) || b.typeId() == QMetaType::Bool || b.isNull())) {
    const double x = ToNumber(a), y = ToNumber(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (a.isNull() && IsNumber(b)) {
    const double y = ToNumber(b);
    return 0 < y ? -1 : 0 > y ? 1 : 0;
  }
  if (IsDateLike(a) && IsDateLike(b)) {
    // A plain date counts as its midnight, so it can be compared with a date and time.
    const QDateTime x = a.toDateTime(), y = b.toDateTime();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const QString x = a.toString(), y = b.toString();
  const int c = QString::compare(x, y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Text on either side of "+" makes it a join, while the other operators read text as a number: '5'
// + 3 gives "53", '5' - 3 gives 2.
QVariant arith(Op op, const QVariant& a, const QVariant& b) {
  if (op == Op::Add) {
    const bool aText = a.typeId() == QMetaType::QString, bText = b.typeId() == QMetaType::QString;
    if (aText || bText) {
      const QString x = FormatValue(a), y = FormatValue(b);
      CheckTextLength(qint64(x.size()) + y.size(), QStringLiteral("Joining two texts"));
      return x + y;
    }
    // Adds whole days, dropping the fraction of the number and the time of day.
    if (IsDateLike(a) && (IsNumber(b) || b.isNull())) return a.toDate().addDays(qint64(ToNumber(b)));
  }
  // Two dates give the days between them, positive when the left one is later: 3 May less 1 May is
  // 2.
  if (op == Op::Sub && IsDateLike(a) && IsDateLike(b)) return qlonglong(b.toDate().daysTo(a.toDate()));
  if (op == Op::Sub && IsDateLike(a)) return a.toDate().addDays(-qint64(ToNumber(b)));
  // Null counts as a whole 0, so null + 1 stays the integer 1.
  const bool ints = (IsIntegral(a) || a.isNull()) && (IsIntegral(b) || b.isNull());
  const double x = ToNumber(a), y = ToNumber(b);
  switch (op) {
    case Op::Add: return ints ? QVariant(qlonglong(x) + qlonglong(y)) : QVariant(x + y);
    case Op::Sub: return ints ? QVariant(qlonglong(x) - qlonglong(y)) : QVariant(x - y);
    case Op::Mul: return ints ? QVariant(qlonglong(x) * qlonglong(y)) : QVariant(x * y);
    // Not a whole division even for integers: 7 / 2 gives 3.5. Dividing by zero gives null, which
    // prints blank.
    case Op::Div: return y == 0 ? QVariant() : QVariant(x / y);
    // Zero is tested after the cast, because 0.5 becomes 0 and would then divide by it. The cast
    // and the division both cut towards zero: 7.9 div 2 is 3, and -7 mod 3 is -1.
    case Op::IntDiv: return qlonglong(y) == 0 ? QVariant() : QVariant(qlonglong(x) / qlonglong(y));
    case Op::Mod: return qlonglong(y) == 0 ? QVariant() : QVariant(qlonglong(x) % qlonglong(y));
    default: return {};
  }
}

QVariant callBuiltin(Builtin b, const QVector<std::shared_ptr<const ExprNode>>& args, const EvalContext& ctx) {
  // Evaluates an argument when it is asked for, not before. If thus works out just the branch it
  // takes, so the other costs nothing and cannot fail.
  auto arg = [&](int i) { return Expression::evaluateNode(*args[i], ctx); };
  switch (b) {
    case Builtin::If: return IsTrue(arg(0)) ? arg(1) : arg(2);
    case Builtin::Upper: return FormatValue(arg(0)).toUpper();
    case Builtin::Lower: return FormatValue(arg(0)).toLower();
    case Builtin::Trim: return FormatValue(arg(0)).trimmed();
    case Builtin::Length: return qlonglong(FormatValue(arg(0)).size());
    case Builtin::Copy: {
      const QString s = FormatValue(arg(0));
      const qlonglong from = std::max<qlonglong>(1, qlonglong(ToNumber(arg(1))));
      // Positions start at 1: Copy('abcdef', 2, 3) gives "bcd". A count of zero or less is caught
      // here because QString::mid reads a negative one as "to the end".
      const qlonglong n = qlonglong(ToNumber(arg(2)));
      return n <= 0 ? QString() : s.mid(from - 1, n);
    }
    // Held at zero or more, as QString::left returns the whole text for a negative count; Right
    // does the same.
    case Builtin::Left: return FormatValue(arg(0)).left(std::max<qlonglong>(0, qlonglong(ToNumber(arg(1)))));
    case Builtin::Right: return FormatValue(arg(0)).right(std::max<qlonglong>(0, qlonglong(ToNumber(arg(1)))));
    // The text sought comes first. indexOf counts from 0 and gives -1 when nothing is found, so
    // adding 1 gives 3 for Pos('c', 'abc') and 0 for not found.
    case Builtin::Pos: return qlonglong(FormatValue(arg(1)).indexOf(FormatValue(arg(0))) + 1);
    case Builtin::FormatFloat: return FormatNumber(ToNumber(arg(1)), FormatValue(arg(0)));
    case Builtin::FormatDateTime: {
      const QVariant v = arg(1);
      return IsDateLike(v) ? v.toDateTime().toString(FormatValue(arg(0))) : QString();
    }
    case Builtin::IntToStr: return QString::number(qlonglong(ToNumber(arg(0))));
    case Builtin::FloatToStr:
    case Builtin::Str: return FormatValue(arg(0));
    case Builtin::Round: {
      const int d = args.size() > 1 ? int(ToNumber(arg(1))) : 0;
      const double s = std::pow(10.0, d);
      const double x = ToNumber(arg(0));
      // Rounds halves away from zero with the same lift as FormatNumber: Round(2.5) is 3,
      // Round(-2.5) is -3 and Round(1.005, 2) is 1.01.
      const double r = std::round(x * s * (1 + 4 * std::numeric_limits<double>::epsilon())) / s;
      return d <= 0 ? QVariant(qlonglong(r)) : QVariant(r);
    }
    case Builtin::Trunc: return qlonglong(std::trunc(ToNumber(arg(0))));
    case Builtin::Abs: {
      const QVariant v = arg(0);
      return IsIntegral(v) ? QVariant(std::abs(v.toLongLong())) : QVariant(std::abs(ToNumber(v)));
    }
    case Builtin::Today: return QDate::currentDate();
    case Builtin::Now: return QDateTime::currentDateTime();
    case Builtin::IsNull: {
      const QVariant v = arg(0);
      // Empty text counts as null here; Coalesce below makes no such test.
      return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    }
    case Builtin::Coalesce:
      for (int i = 0; i < args.size(); ++i) {
        const QVariant v = arg(i);
        if (!v.isNull()) return v;
      }
      return {};
    // Text that is not a whole number gives 0, so StrToInt('12.5') is 0 where Trunc('12.5') is 12.
    case Builtin::StrToInt: return qlonglong(FormatValue(arg(0)).trimmed().toLongLong());
    case Builtin::StrToFloat: return FormatValue(arg(0)).trimmed().toDouble();
    // A null gives an invalid QDate, whose year, month and day are 0.
    case Builtin::Year: return arg(0).toDate().year();
    case Builtin::Month: return arg(0).toDate().month();
    case Builtin::Day: return arg(0).toDate().day();
  }
  return {};
}

}  // namespace

// Recurses through the tree, charging the context one unit per node visited and more for long
// texts. Values come back as QVariant, and null is an ordinary result.
QVariant Expression::evaluateNode(const ExprNode& n, const EvalContext& ctx) {
  ctx.spend(1);
  switch (n.op) {
    case Op::Const: return n.value;
    case Op::Ref: return ctx.valueOf(n.ref);
    case Op::Aggregate: return ctx.aggregateValue(n.ref);
    case Op::Neg: {
      const QVariant v = evaluateNode(*n.args[0], ctx);
      return IsIntegral(v) ? QVariant(-v.toLongLong()) : QVariant(-ToNumber(v));
    }
    case Op::Not: return !IsTrue(evaluateNode(*n.args[0], ctx));
    // The right side is evaluated only when the left has not settled the answer, so a test on the
    // left can guard it.
    case Op::And: return IsTrue(evaluateNode(*n.args[0], ctx)) && IsTrue(evaluateNode(*n.args[1], ctx));
    case Op::Or: return IsTrue(evaluateNode(*n.args[0], ctx)) || IsTrue(evaluateNode(*n.args[1], ctx));
    case Op::Concat: {
      // Unlike "+", this joins numbers too: 1 & 2 gives "12". A null adds nothing.
      const QString a = FormatValue(evaluateNode(*n.args[0], ctx)), b = FormatValue(evaluateNode(*n.args[1], ctx));
      CheckTextLength(qint64(a.size()) + b.size(), QStringLiteral("Joining two texts"));
      // Long texts cost by size, one unit for 64 characters: a join of 6400 characters adds 100.
      ctx.spend((a.size() + b.size()) / 64);
      return a + b;
    }
    case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::IntDiv: case Op::Mod: {
      QVariant v = arith(n.op, evaluateNode(*n.args[0], ctx), evaluateNode(*n.args[1], ctx));
      if (v.typeId() == QMetaType::QString) ctx.spend(v.toString().size() / 64);
      return v;
    }
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge: {
      const int c = compareValues(evaluateNode(*n.args[0], ctx), evaluateNode(*n.args[1], ctx));
      switch (n.op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Gt: return c > 0;
        case Op::Le: return c <= 0;
        default: return c >= 0;
      }
    }
    case Op::Builtin: return callBuiltin(n.builtin, n.args, ctx);
    case Op::Registered: {
      QVariantList a;
      a.reserve(n.args.size());
      // Registered functions receive their arguments already evaluated, in order, unlike the
      // built-ins, which ask for theirs.
      for (const auto& x : n.args) a.append(evaluateNode(*x, ctx));
      QVariant v = n.callable ? n.callable(a) : QVariant();
      if (v.typeId() == QMetaType::QString) ctx.spend(v.toString().size() / 64);
      return v;
    }
  }
  return {};
}

// On failure the result carries an error and no tree. The scope is called while parsing goes on,
// so it may already have taken in aggregates from a source that fails further on.
Expression Expression::compile(const QString& source, ExpressionScope& scope, const FunctionRegistry& functions) {
  Expression e;
  e.source_ = source;
  Parser p(source, scope, functions);
  auto root = p.parseAll();
  // Both are tested because a tree can come back with an error set: in "1 'abc" the 1 is complete
  // before the unclosed text is met.
  if (!root || !p.error.isEmpty()) {
    e.error_ = p.error.isEmpty() ? QStringLiteral("invalid expression") : p.error;
    return e;
  }
  e.root_ = std::move(root);
  return e;
}

QVariant Expression::evaluate(const EvalContext& ctx) const { return root_ ? evaluateNode(*root_, ctx) : QVariant(); }

// True for a lone constant, parentheses allowed; "-1" is Neg over 1 and does not count.
bool Expression::isLiteral() const { return root_ && root_->op == Op::Const; }

namespace {

// Splits "a {x} b" into literal and expression parts; false with *error on a missing "}".
struct TemplatePart {
  QString literal;
  QString source;
  bool hasExpression = false;
};
// Each expression is stored with the literal before it, so "a {x} b" gives two parts: "a " with x,
// then " b" alone. Doubled braces stand for one, and a single "}" outside an expression is plain
// text.
bool SplitTemplate(const QString& text, QVector<TemplatePart>& parts, QString* error) {
  QString lit;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
      lit += '{';
      ++i;
    } else if (c == '}' && i + 1 < text.size() && text[i + 1] == '}') {
      lit += '}';
      ++i;
    } else if (c == '{') {
      // An expression may hold quoted braces; find the closing brace outside quotes.
      int j = i + 1;
      QChar quote;
      for (; j < text.size(); ++j) {
        const QChar d = text[j];
        if (!quote.isNull()) {
          // A doubled quote needs no case of its own: the first closes the quoting and the second
          // opens it again.
          if (d == quote) quote = QChar();
        } else if (d == '\'' || d == '"') {
          quote = d;
        } else if (d == '}') {
          break;
        }
      }
      if (j >= text.size()) {
        if (error) *error = QStringLiteral("missing \"}\" in \"%1\"").arg(text);
        return false;
      }
      parts.append(TemplatePart{lit, text.mid(i + 1, j - i - 1), true});
      lit.clear();
      // Left on the closing brace; the loop's own step moves past it.
      i = j;
    } else {
      lit += c;
    }
  }
  // Empty text still gives one empty part.
  if (!lit.isEmpty() || parts.isEmpty()) parts.append(TemplatePart{lit, {}, false});
  return true;
}

}  // namespace

// Reports nesting beyond the limit and nothing else; other syntax errors give an empty result here
// and come out in compile.
QString Expression::limitError(const QString& source) {
  AnyNameScope scope;
  Parser p(source, scope, FunctionRegistry::global(), true);
  p.parseAll();
  return p.tooDeep ? p.error : QString();
}

QString Expression::templateLimitError(const QString& text) {
  if (!text.contains('{')) return {};
  QVector<TemplatePart> parts;
  // A missing "}" is not a matter of limits, so it is passed over here.
  if (!SplitTemplate(text, parts, nullptr)) return {};
  for (const auto& part : parts)
    if (part.hasExpression)
      if (QString e = limitError(part.source); !e.isEmpty()) return e;
  return {};
}

TextTemplate TextTemplate::compile(const QString& text, ExpressionScope& scope, const FunctionRegistry& functions) {
  TextTemplate t;
  QVector<TemplatePart> parts;
  if (!SplitTemplate(text, parts, &t.error_)) return t;
  for (const auto& part : parts) {
    Part p;
    p.literal = part.literal;
    if (part.hasExpression) {
      p.expr = Expression::compile(part.source, scope, functions);
      if (!p.expr.isValid()) {
        t.error_ = p.expr.error();
        // All or nothing: after an error no parts remain, and evaluate gives an empty text.
        t.parts_.clear();
        return t;
      }
    }
    t.parts_.append(std::move(p));
  }
  return t;
}

QString TextTemplate::evaluate(const EvalContext& ctx, const QString& format) const {
  if (parts_.size() == 1 && !parts_[0].expr.isValid()) return parts_[0].literal;
  QString s;
  for (const auto& p : parts_) {
    s += p.literal;
    // The one format applies to every expression in the text, and the literals stay as written.
    if (p.expr.isValid()) s += FormatValue(p.expr.evaluate(ctx), format);
  }
  return s;
}

}  // namespace qv::report
