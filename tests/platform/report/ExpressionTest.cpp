// The expression language, the function registry, value formatting and the group logic.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <cmath>

#include "platform/report/Expression.h"
#include "platform/report/GroupTracker.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

using namespace qv::report;

namespace {

// Names resolve to the values of a map.
class MapScope : public ExpressionScope, public EvalContext {
 public:
  // An entry's position here is the reference a compiled expression keeps for its name, so the
  // entries must be in place before compile and keep their order until the last evaluate.
  QVector<QPair<QString, QVariant>> values;
  // Returns the index of the first entry whose name matches without regard to case, so of two
  // equal names the earlier one wins. -1 marks the name as unknown, which compile reports as an
  // error.
  int resolveName(const QString& name) override {
    for (int i = 0; i < values.size(); ++i)
      if (values[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  // Expects an index that resolveName returned for the same values; -1 or an index from another
  // map is out of range here.
  QVariant valueOf(int ref) const override { return values[ref].second; }
};

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. The class has no fields, so each slot builds its
// own scope and the rows don't affect one another.
class ExpressionTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The expected column holds the printed text of the result, not its value: a comparison yields
  // "True" and a whole real such as 40.0 yields "40".
  void evaluates_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    QTest::newRow("arithmetic precedence") << "1 + 2 * 3" << "7";
    QTest::newRow("parentheses") << "(1 + 2) * 3" << "9";
    QTest::newRow("division is real") << "7 / 2" << "3.5";
    // Both operators work on whole numbers: 7 div 2 is 3, 7 mod 2 is 1, and the sum is 4.
    QTest::newRow("div and mod") << "7 div 2 + 7 mod 2" << "4";
    QTest::newRow("division by zero is empty") << "MARK / 0" << "";
    QTest::newRow("field arithmetic") << "MARK * 2 + BONUS" << "161.5";
    // The dot belongs to the name: the scope compares whole names, so "plMaster.NAME" must reach
    // resolveName in one piece to match its entry.
    QTest::newRow("qualified field") << "plMaster.NAME" << "Ali";
    QTest::newRow("text concatenation") << "'Name: ' + NAME" << "Name: Ali";
    QTest::newRow("ampersand joins numbers as text") << "MARK & '/' & 100" << "80/100";
    QTest::newRow("comparison") << "MARK >= 50" << "True";
    QTest::newRow("not equal") << "NAME <> 'Ali'" << "False";
    QTest::newRow("and or not") << "(MARK > 90 or NAME = 'Ali') and not (MARK < 0)" << "True";
    QTest::newRow("conditional") << "If(MARK >= 50, 'PASS', 'FAIL')" << "PASS";
    QTest::newRow("quotes doubled") << "'it''s'" << "it's";
    QTest::newRow("double-quoted text") << "\"x\" + 'y'" << "xy";
    QTest::newRow("copy is 1-based") << "Copy(NAME, 2, 2)" << "li";
    QTest::newRow("upper and length") << "Upper(NAME) + IntToStr(Length(NAME))" << "ALI3";
    QTest::newRow("format float") << "FormatFloat('#,##0.00', 1234567.891)" << "1,234,567.89";
    // 39.995 has no exact binary form, so the rounding must still treat it as a half. The result
    // is the number 40, printed without decimals because no format is given.
    QTest::newRow("round half away from zero") << "Round(39.995, 2)" << "40";
    QTest::newRow("date plus days") << "FormatDateTime('dd/MM/yyyy', BORN + 1)" << "02/01/2015";
    // MISSING is a known name with a null value, so it compiles, unlike an unknown name. The
    // operator decides how the null reads: as empty text beside text, as 0 beside a number in the
    // next row.
    QTest::newRow("null field is empty text") << "'[' + MISSING + ']'" << "[]";
    QTest::newRow("null in arithmetic is 0") << "MISSING + 1" << "1";
    QTest::newRow("bracketed name") << "[plMaster.NAME]" << "Ali";
    // The minus binds to MARK alone: -80 + 100 is 20, while negating the whole sum would give
    // -180.
    QTest::newRow("negative") << "-MARK + 100" << "20";
    QTest::newRow("date shows dd/mm/yyyy") << "BORN" << "01/01/2015";
  }
  void evaluates() {
    QFETCH(QString, source);
    QFETCH(QString, expected);
    MapScope s;
    s.values = {{"MARK", 80}, {"BONUS", 1.5}, {"NAME", "Ali"}, {"plMaster.NAME", "Ali"},
                {"BORN", QDate(2015, 1, 1)}, {"MISSING", QVariant()}};
    // The same scope serves compile, which turns names into indexes, and evaluate, which reads the
    // values behind those indexes.
    const Expression e = Expression::compile(source, s);
    // QVERIFY2 leaves the slot when it fails, so an expression that did not compile is not
    // evaluated and its error text is shown instead.
    QVERIFY2(e.isValid(), qPrintable(e.error()));
    QCOMPARE(FormatValue(e.evaluate(s)), expected);
  }

  // The messages are compared in full, so a change of wording, quotes or the case of an echoed
  // name breaks these rows.
  void rejectsBadSource_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown name") << "NOPE + 1" << "unknown name \"NOPE\"";
    QTest::newRow("unknown function") << "Nope(1)" << "unknown function \"Nope\"";
    QTest::newRow("unbalanced") << "(1 + 2" << "missing \")\"";
    QTest::newRow("dangling operator") << "1 +" << "unexpected end of expression";
    QTest::newRow("unterminated text") << "'abc" << "unterminated text";
    QTest::newRow("wrong argument count") << "If(1, 2)" << "wrong number of arguments for If";
    // MapScope overrides just name lookup and value reading, and with no more than that an
    // aggregate is refused at compile time.
    QTest::newRow("aggregate without scope support") << "Sum(1)" << "aggregates are not allowed here";
  }
  void rejectsBadSource() {
    QFETCH(QString, source);
    QFETCH(QString, message);
    MapScope s;
    const Expression e = Expression::compile(source, s);
    QVERIFY(!e.isValid());
    QCOMPARE(e.error(), message);
  }

  // Sources nested past the limit, in every way the grammar nests, are refused with one message
  // (never a stack overflow); nesting within the limit still compiles.
  void nestingLimit_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("valid");
    const int deep = 200000;
    QTest::newRow("parentheses") << QString("(").repeated(deep) + "1" + QString(")").repeated(deep) << false;
    QTest::newRow("function calls") << QString("Upper(").repeated(deep) + "'a'" + QString(")").repeated(deep) << false;
    // The nesting message is expected here rather than the one for a missing bracket, so the depth
    // has to be noticed before the end of the source is reached.
    QTest::newRow("unclosed parentheses") << QString("(").repeated(deep) << false;
    QTest::newRow("minus signs") << QString("-").repeated(deep) + "1" << false;
    QTest::newRow("not") << QString("not ").repeated(deep) + "true" << false;
    // A chain has no brackets but still counts as nesting: 1+1+1 groups as (1+1)+1, so every
    // further operator puts the first operand one level deeper.
    QTest::newRow("long chain") << "1" + QString("+1").repeated(deep) << false;
    QTest::newRow("long concatenation") << "'a'" + QString(" & 'b'").repeated(deep) << false;
    QTest::newRow("in a template") << "{" + QString("(").repeated(deep) + "1" + QString(")").repeated(deep) + "}" << false;
    // One hundred brackets around a chain of one hundred additions: 1 + 100 × 1 gives the 101 that
    // nestingLimit checks.
    QTest::newRow("within the limit") << QString("(").repeated(100) + "1" + QString("+1").repeated(100) +
                                             QString(")").repeated(100)
                                      << true;
  }
  void nestingLimit() {
    QFETCH(QString, source);
    QFETCH(bool, valid);
    MapScope s;
    // Built from the constant, so the expected message follows when the limit is changed.
    const QString limit = QStringLiteral("the expression nests more than %1 levels deep").arg(kMaxExpressionDepth);
    // A leading brace marks a template row. This branch expects the limit message whatever the
    // valid column says, so rows starting with a brace must be invalid ones.
    if (source.startsWith('{')) {
      const TextTemplate t = TextTemplate::compile(source, s);
      QCOMPARE(t.isValid(), valid);
      QCOMPARE(t.error(), limit);
      QCOMPARE(Expression::templateLimitError(source), limit);
      return;
    }
    const Expression e = Expression::compile(source, s);
    QCOMPARE(e.isValid(), valid);
    QCOMPARE(e.error(), valid ? QString() : limit);
    // The check made when a layout is read, without its fields or functions.
    QCOMPARE(Expression::limitError(source), valid ? QString() : limit);
    if (valid) QCOMPARE(e.evaluate(s).toLongLong(), 101);
  }

  // A text built by an expression is bounded: joining texts past the limit stops the evaluation.
  void textLimit() {
    MapScope s;
    // One character more than half the limit: a single BIG fits, two do not. With a limit of 10 it
    // would be 6 characters, and 6 + 6 = 12 is too long.
    s.values = {{"BIG", QString(kMaxExpressionText / 2 + 1, 'x')}};
    for (const char* source : {"BIG & BIG", "BIG + BIG"}) {
      const Expression e = Expression::compile(source, s);
      QVERIFY2(e.isValid(), qPrintable(e.error()));
      // Compiling succeeds because the lengths are known only once the values are read; the limit
      // therefore shows up as an exception from evaluate, which callers have to expect.
      QVERIFY_THROWS_EXCEPTION(ExpressionLimitError, e.evaluate(s));
    }
    const Expression ok = Expression::compile("BIG & 'y'", s);
    QCOMPARE(ok.evaluate(s).toString().size(), kMaxExpressionText / 2 + 2);
  }

  void templates() {
    MapScope s;
    s.values = {{"Page", 2}, {"Pages", 7}, {"AMT", 1234.5}};
    // Doubled braces stand for one literal brace. The '}' inside the quoted text must not close
    // the placeholder, so the end of a placeholder can't be found by searching for the next brace.
    auto t = TextTemplate::compile("Page {Page} of {Pages} {{literal}} {If(AMT > 0, '}', 'x')}", s);
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    QCOMPARE(t.evaluate(s), QString("Page 2 of 7 {literal} }"));
    auto money = TextTemplate::compile("Total: {AMT}", s);
    // The format given to evaluate applies to the placeholder's value and leaves the text around
    // it alone.
    QCOMPARE(money.evaluate(s, "#,##0.00"), QString("Total: 1,234.50"));
    QVERIFY(!TextTemplate::compile("Total: {AMT", s).isValid());
    QVERIFY(TextTemplate::compile("plain", s).isConstant());
  }

  // Functions registered at run time are found by name (without regard to case), called with
  // their evaluated arguments, and replaced by a later registration of the same name.
  void registryFunctions() {
    // A new registry starts empty, which is why functions() counts just the two names added below.
    // It has to be passed to compile as the third argument for those names to be found.
    FunctionRegistry reg;
    // value(0) yields an invalid QVariant when the list is too short, which reads as empty text
    // instead of indexing past the end.
    reg.add({"Twice", "Test", "function Twice(s: string): string;",
             [](const QVariantList& a) { return QVariant(a.value(0).toString().repeated(2)); }});
    reg.add({"Join3", "Test", "function Join3(a, b, c: string): string;", [](const QVariantList& a) {
               return QVariant(a.value(0).toString() + a.value(1).toString() + a.value(2).toString());
             }});
    MapScope s;
    s.values = {{"NAME", "ab"}};
    // Arguments are evaluated before the call, so Join3 receives 2 for 1 + 1 and returns "x2ab";
    // Twice turns "ab" into "abab".
    auto e = Expression::compile("twice(NAME) + Join3('x', 1 + 1, NAME)", s, reg);
    QVERIFY2(e.isValid(), qPrintable(e.error()));
    QCOMPARE(e.evaluate(s).toString(), QString("abab" "x2ab"));
    QCOMPARE(reg.find("TWICE")->category, QString("Test"));
    // Adding the name again replaces the entry rather than adding a third. The source is then
    // compiled anew, so the test doesn't settle which function an expression compiled earlier
    // would call.
    reg.add({"Twice", "Test", "", [](const QVariantList&) { return QVariant("replaced"); }});
    QCOMPARE(reg.functions().size(), 2);
    auto e2 = Expression::compile("Twice(NAME)", s, reg);
    QCOMPARE(e2.evaluate(s).toString(), QString("replaced"));
    QVERIFY(reg.remove("twice"));
    QVERIFY(!Expression::compile("Twice(NAME)", s, reg).isValid());
    // The global registry is separate from a local one.
    QVERIFY(!FunctionRegistry::global().find("Join3"));
  }

  void formatting_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("blankWhenZero");
    QTest::addColumn<QString>("expected");
    QTest::newRow("general real") << QVariant(33.3333) << "" << false << "33.3333";
    QTest::newRow("general integral real") << QVariant(100.0) << "" << false << "100";
    QTest::newRow("two decimals") << QVariant(39.995) << "0.00" << false << "40.00";
    QTest::newRow("thousands") << QVariant(-1234567.5) << "#,##0.00" << false << "-1,234,567.50";
    // The sign is decided after rounding: -0.001 rounds to 0.00 and must not print as "-0.00".
    QTest::newRow("small negative rounds to zero") << QVariant(-0.001) << "0.00" << false << "0.00";
    QTest::newRow("blank zero") << QVariant(0) << "0.00" << true << "";
    QTest::newRow("date default") << QVariant(QDate(2026, 3, 4)) << "" << false << "04/03/2026";
    QTest::newRow("date format") << QVariant(QDate(2026, 3, 4)) << "d MMM yyyy" << false << "4 Mar 2026";
    // Text that reads as a number takes the number format; "4A" in the next row does not, and is
    // returned unchanged.
    QTest::newRow("numeric text formatted") << QVariant("12.5") << "0.0" << false << "12.5";
    QTest::newRow("text kept") << QVariant("4A") << "0.0" << false << "4A";
  }
  void formatting() {
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(bool, blankWhenZero);
    QFETCH(QString, expected);
    QCOMPARE(FormatValue(value, format, blankWhenZero), expected);
  }

  // The number format's digit places: '0' always printed, '#' printed unless a zero at the start
  // of the whole part or at the end of the decimals; the last printed digit rounded half away
  // from zero.
  void numberFormat_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0.## whole") << 85.0 << "0.##" << "85";
    QTest::newRow("0.## one decimal") << 85.5 << "0.##" << "85.5";
    QTest::newRow("0.## rounded") << 85.256 << "0.##" << "85.26";
    QTest::newRow("0.## rounds to whole") << 84.996 << "0.##" << "85";
    QTest::newRow("0.## half away") << 39.995 << "0.##" << "40";
    QTest::newRow("0.## zero") << 0.0 << "0.##" << "0";
    QTest::newRow("0.## below one") << 0.25 << "0.##" << "0.25";
    QTest::newRow("0.## negative") << -2.5 << "0.##" << "-2.5";
    QTest::newRow("0.## tiny negative") << -0.001 << "0.##" << "0";
    QTest::newRow("0.### three") << 66.6667 << "0.###" << "66.667";
    QTest::newRow("0.### trailing zero") << 66.6 << "0.###" << "66.6";
    QTest::newRow("0.0# at least one") << 85.0 << "0.0#" << "85.0";
    QTest::newRow("0.0# two") << 85.25 << "0.0#" << "85.25";
    QTest::newRow("#,##0.00") << 1234.5 << "#,##0.00" << "1,234.50";
    QTest::newRow("#,##0.00 zero") << 0.0 << "#,##0.00" << "0.00";
    QTest::newRow("#,##0.00 millions") << -1234567.891 << "#,##0.00" << "-1,234,567.89";
    // Separators are placed after rounding: 999.5 becomes 1000, which has gained a digit and so
    // needs a comma.
    QTest::newRow("#,##0") << 999.5 << "#,##0" << "1,000";
    QTest::newRow("#,##0.## whole") << 1500.0 << "#,##0.##" << "1,500";
    QTest::newRow("# digit") << 7.0 << "#" << "7";
    QTest::newRow("# zero") << 0.0 << "#" << "";
    // With no '0' before the point the whole part may vanish, leaving ".5"; a zero value under the
    // same format prints nothing at all.
    QTest::newRow("#.## below one") << 0.5 << "#.##" << ".5";
    QTest::newRow("#.## zero") << 0.0 << "#.##" << "";
    QTest::newRow("0") << 85.5 << "0" << "86";
    QTest::newRow("0 zero") << 0.0 << "0" << "0";
    // 12.25 is exact in binary, so this is a true tie: half away from zero gives 12.3, where
    // rounding to even would give 12.2.
    QTest::newRow("0.0") << 12.25 << "0.0" << "12.3";
    QTest::newRow("0.00") << 85.0 << "0.00" << "85.00";
    QTest::newRow("0.000") << 1.5 << "0.000" << "1.500";
    QTest::newRow("000 pads") << 5.0 << "000" << "005";
    // The percent sign multiplies by 100 before the digit places apply: 0.856 becomes 85.6, and
    // "0.#" keeps the one decimal.
    QTest::newRow("percent") << 0.856 << "0.#%" << "85.6%";
    QTest::newRow("percent whole") << 0.85 << "0.##%" << "85%";
  }
  void numberFormat() {
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(FormatNumber(value, format), expected);
    // A field's value, its text read as a number, and the script function print alike.
    QCOMPARE(FormatValue(value, format), expected);
    // Fifteen significant digits give back the short decimal, 39.995 as "39.995"; seventeen could
    // bring out the binary remainder and change the text being tested.
    QCOMPARE(FormatValue(QString::number(value, 'g', 15), format), expected);
    MapScope s;
    // The format travels as a field value, so it needs no quoting inside the expression source.
    s.values = {{"V", value}, {"F", format}};
    const Expression e = Expression::compile(QStringLiteral("FormatFloat(F, V)"), s);
    QVERIFY2(e.isValid(), qPrintable(e.error()));
    QCOMPARE(e.evaluate(s).toString(), expected);
  }

  // The number formats of the factory layouts (item formats and FormatFloat's): those whose
  // decimals are '0' places print as they always did, the decimals fixed; those with '#'
  // decimals drop the zeros at their end, so a whole total prints as a whole number.
  void factoryLayoutNumberFormats() {
    const QDir dir(qvtest::SourceDir() + QStringLiteral("/reports"));
    const QStringList files = dir.entryList({"*.json"}, QDir::Files);
    // Guards against a wrong or empty directory, where the loops below would have nothing to
    // compare.
    QVERIFY(files.size() >= 5);
    // The character class admits number formats alone: a date format such as "dd/MM/yyyy" contains
    // letters and is passed over.
    static const QRegularExpression itemFormat(QStringLiteral("\"format\":\\s*\"([0#.,%]+)\""));
    static const QRegularExpression scriptFormat(QStringLiteral("FormatFloat\\('([0#.,%]+)'"));
    QSet<QString> formats;
    for (const QString& name : files) {
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(f.readAll());
      for (const QRegularExpression* re : {&itemFormat, &scriptFormat})
        for (auto it = re->globalMatch(text); it.hasNext();) formats << it.next().captured(1);
    }
    // Both kinds of format must occur, so that both branches of the comparison at the end are
    // used.
    QVERIFY(formats.contains(QStringLiteral("0.00")) && formats.contains(QStringLiteral("0.##")));
    // The fixed rule the '0' formats always had: the places after the point, rounded half away
    // from zero, thousands separated when asked.
    const auto fixed = [](double d, const QString& format) {
      const int dot = format.indexOf('.');
      const int decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
      // Works on the magnitude, since the sign is added at the end. 39.995 × 100 can land just
      // under 3999.5; the factor 1 + 1e-15 lifts it over the half, so it rounds to 4000 and prints
      // as 40.00.
      QString s = QLocale::c().toString(std::round(std::abs(d) * std::pow(10.0, decimals) * (1 + 1e-15)) / std::pow(10.0, decimals),
                                        'f', decimals);
      s.remove(',');
      if (format.contains(',')) {
        const qsizetype end = s.contains('.') ? s.indexOf('.') : s.size();
        // Commas go in from right to left so that the positions still to come don't shift:
        // 1234567.50 has its point at 7, and commas at 4 and then 1 give 1,234,567.50. Stopping
        // above 0 avoids a leading comma on 234.
        for (qsizetype i = end - 3; i > 0; i -= 3) s.insert(i, ',');
      }
      // A minus needs a nonzero digit to stand before, so a negative value rounded to 0.00 prints
      // without one.
      return d < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]"))) ? u'-' + s : s;
    };
    for (const QString& format : std::as_const(formats)) {
      const int dot = format.indexOf('.');
      // Only a '#' after the point counts: "#,##0.00" has fixed decimals, "#,##0.##" has trimmed
      // ones.
      const bool trimmed = dot >= 0 && format.mid(dot).contains('#');
      for (const double d : {0.0, 7.0, 85.0, 85.5, 85.256, 1234.5, -2.5, 39.995}) {
        const QString printed = FormatNumber(d, format);
        if (!trimmed) QCOMPARE(printed, fixed(d, format));
        else if (d == std::round(d)) QCOMPARE(printed, fixed(d, format.left(dot)));
      }
    }
  }

  // The group logic over tables of rows: each row's keys (outer, inner) and the level at which
  // groups change (0 opens all, 2 = no change for two levels).
  void groupTracker_data() {
    // Each row of a table is one sequence of feeds, so outer, inner and levels need the same
    // length. The first level is 0 because no earlier row exists to compare with.
    QTest::addColumn<QVariantList>("outer");
    QTest::addColumn<QVariantList>("inner");
    QTest::addColumn<QList<int>>("levels");
    QTest::newRow("one class")
        << QVariantList{"1A", "1A", "1A"} << QVariantList{"M", "M", "M"} << QList<int>{0, 2, 2};
    QTest::newRow("inner change only")
        << QVariantList{"1A", "1A", "1A"} << QVariantList{"F", "M", "M"} << QList<int>{0, 1, 2};
    // The second row keeps the inner key M but changes the outer key, and the outermost change
    // decides: 0, not 2.
    QTest::newRow("outer change reopens inner even with the same inner key")
        << QVariantList{"1A", "1B", "1B"} << QVariantList{"M", "M", "F"} << QList<int>{0, 0, 1};
    QTest::newRow("number and text of the same value are one group")
        << QVariantList{5, "5", 6} << QVariantList{"x", "x", "x"} << QList<int>{0, 2, 0};
    QTest::newRow("null and empty text are one group")
        << QVariantList{QVariant(), "", "A"} << QVariantList{1, 1, 1} << QList<int>{0, 2, 0};
  }
  void groupTracker() {
    QFETCH(QVariantList, outer);
    QFETCH(QVariantList, inner);
    QFETCH(QList<int>, levels);
    GroupTracker t(2);
    // The tracker remembers the row before, so the rows have to be fed in table order, with the
    // outer key first.
    for (int i = 0; i < outer.size(); ++i) QCOMPARE(t.feed({outer[i], inner[i]}), levels[i]);
    // The last row is fed again after the reset. Without it, equal keys would give 2, no change; 0
    // shows that the remembered row is gone.
    t.reset();
    QCOMPARE(t.feed({outer.last(), inner.last()}), 0);
  }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated .moc has to be included
// here, after the class definition, for the slots to be found and linked.
QV_REGISTER_TEST(ExpressionTest)
#include "ExpressionTest.moc"
