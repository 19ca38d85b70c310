#pragma once
// The expression language of report items: field names (plMaster.NAME or NAME), report variables,
// numbers, 'text' or "text", true/false/null, arithmetic (+ - * / div mod), comparison
// (= <> != < > <= >=), concatenation (+ on text, or &), and/or/not, built-in functions (If,
// Upper, Copy, FormatFloat ...), aggregates (Sum, Count, Avg, Min, Max, with an optional scope:
// Sum(MARK, 'report')) and the functions registered by name in the FunctionRegistry.
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>

namespace qv::report {

// How deep an expression may nest (parentheses, function calls, operators one inside another).
// Deeper sources are refused when a layout is read and when an expression is compiled, so no
// layout can exhaust the stack of the workstation that prints it.
inline constexpr int kMaxExpressionDepth = 256;
// The longest text an expression may build (a function's result, a concatenation).
inline constexpr qsizetype kMaxExpressionText = 1'000'000;

// Thrown while an expression is evaluated when it asks for more than the engine allows (a text
// beyond kMaxExpressionText). The renderer stops and reports the message.
class ExpressionLimitError : public std::runtime_error {
 public:
  explicit ExpressionLimitError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

// Throws ExpressionLimitError when a text of length characters would exceed kMaxExpressionText;
// what names the function or operation building it.
void CheckTextLength(qint64 length, const QString& what);

// Functions that the program registers at start-up, callable from every layout.
class FunctionRegistry {
 public:
  using Callable = std::function<QVariant(const QVariantList& args)>;
  struct Function {
    QString name;
    QString category;
    QString signature;  // as the designer shows it, "function Replicate(s: string; iLen: Integer): string;"
    Callable call;
  };
  // The registry every renderer uses unless given another.
  static FunctionRegistry& global();

  // Adds a function, replacing one of the same name (compared without regard to case).
  void add(Function f);
  bool remove(const QString& name);
  const Function* find(const QString& name) const;
  const QVector<Function>& functions() const { return functions_; }

 private:
  QVector<Function> functions_;
};

enum class AggregateKind { Sum, Count, Avg, Min, Max };

struct ExprNode;

// Names and aggregates are resolved at compile time through a scope, which hands out opaque
// reference numbers that the evaluation context answers later.
class ExpressionScope {
 public:
  virtual ~ExpressionScope() = default;
  // A reference number for a name, or -1 when unknown.
  virtual int resolveName(const QString& name) = 0;
  // Registers an aggregate over arg (null for Count()); scope is the optional second argument.
  // Returns its reference number, or -1 with *error set.
  virtual int addAggregate(AggregateKind, std::shared_ptr<const ExprNode> arg, const QString& scope, QString* error) {
    Q_UNUSED(arg) Q_UNUSED(scope)
    if (error) *error = QStringLiteral("aggregates are not allowed here");
    return -1;
  }
};

class EvalContext {
 public:
  virtual ~EvalContext() = default;
  virtual QVariant valueOf(int ref) const = 0;
  virtual QVariant aggregateValue(int ref) const { Q_UNUSED(ref) return {}; }
  // Told of every step an evaluation takes (a node, or text built: a step per 64 characters). A
  // context may count them and end a runaway evaluation by throwing ExpressionLimitError.
  virtual void spend(qint64 steps) const { Q_UNUSED(steps) }
};

class Expression {
 public:
  Expression() = default;
  // Compiles source; on failure isValid() is false and error() tells why.
  static Expression compile(const QString& source, ExpressionScope& scope,
                            const FunctionRegistry& functions = FunctionRegistry::global());

  bool isValid() const { return root_ != nullptr; }
  bool isEmpty() const { return source_.trimmed().isEmpty(); }
  // Whether the expression is one constant ('Total', 12), the same on every evaluation.
  bool isLiteral() const;
  QString error() const { return error_; }
  QString source() const { return source_; }
  QVariant evaluate(const EvalContext& ctx) const;
  std::shared_ptr<const ExprNode> root() const { return root_; }

  // Evaluates a compiled node (aggregate arguments are evaluated by the renderer this way).
  static QVariant evaluateNode(const ExprNode& n, const EvalContext& ctx);

  // Checks what can be checked of a source without knowing its fields and functions: that it
  // nests no deeper than kMaxExpressionDepth. Empty when it passes, else the message. A text
  // template's {expr} parts are checked with templateLimitError.
  static QString limitError(const QString& source);
  static QString templateLimitError(const QString& text);

 private:
  std::shared_ptr<const ExprNode> root_;
  QString source_;
  QString error_;
};

// A text with {expr} parts, compiled once: "Page {Page} of {Pages}".
class TextTemplate {
 public:
  static TextTemplate compile(const QString& text, ExpressionScope& scope,
                              const FunctionRegistry& functions = FunctionRegistry::global());
  bool isValid() const { return error_.isEmpty(); }
  QString error() const { return error_; }
  bool isConstant() const { return parts_.size() <= 1 && (parts_.isEmpty() || !parts_[0].expr.isValid()); }
  // The expression when the template is exactly one {expr} and nothing around it, else nullptr.
  const Expression* soleExpression() const {
    return parts_.size() == 1 && parts_[0].literal.isEmpty() && parts_[0].expr.isValid() ? &parts_[0].expr : nullptr;
  }
  // Each {expr} value is formatted with format (numbers and dates) before it is joined.
  QString evaluate(const EvalContext& ctx, const QString& format = {}) const;

 private:
  struct Part {
    QString literal;
    Expression expr;
  };
  QVector<Part> parts_;
  QString error_;
};

// Value helpers shared by the renderer and outputs.
bool IsTrue(const QVariant& v);
bool IsNumber(const QVariant& v);
double ToNumber(const QVariant& v);
// Text of a value: numbers by a format such as "#,##0.00" or "0.0" (general form without one),
// dates by a QDate format ("dd/MM/yyyy" by default); blankWhenZero turns 0 into "".
QString FormatValue(const QVariant& v, const QString& format = {}, bool blankWhenZero = false);
// Numbers in the format "#,##0.00" style: '0' is a digit always printed, '#' a digit printed
// unless it is a zero at the start of the whole part or at the end of the decimals ("0.##"
// prints 85 as "85", 85.5 as "85.5"; "#" prints 0 as ""); ',' asks for thousands separators, a
// trailing '%' for a percentage. The last printed digit is rounded half away from zero.
QString FormatNumber(double d, const QString& format);

}  // namespace qv::report
