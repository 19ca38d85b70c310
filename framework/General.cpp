#include "General.h"

#include "SysMems.h"
#include "platform/data/FilterExpr.h"

#include <QRegularExpression>
#include <array>
#include <cmath>


// ---------------------------------------------------------------------------------------------
// Currency

namespace {
// Integer division rounding halves to the even quotient.
std::int64_t DivRoundHalfEven(std::int64_t num, std::int64_t den) {
  std::int64_t q = num / den;
  std::int64_t r = num % den;
  if (r == 0) return q;
  // The sign comes from the operands because a quotient of 0 has lost it: -70 / 100 gives q = 0, r
  // = -70, and must step to -1.
  const bool neg = (num < 0) != (den < 0);
  const std::int64_t twice = 2 * (r < 0 ? -r : r);
  const std::int64_t absDen = den < 0 ? -den : den;
  // Comparing twice the remainder with the divisor avoids fractions. With den 100, 150 is a tie on
  // the odd quotient 1 and becomes 2, while 250 is a tie on the even 2 and stays.
  if (twice > absDen || (twice == absDen && (q % 2 != 0))) q += neg ? -1 : 1;
  return q;
}
}  // namespace

// nearbyint follows the current floating-point rounding mode, which by default sends ties to the
// even neighbour. The scaled value has to fit 64 bits.
Currency Currency::FromDouble(double v) { return FromRaw(std::int64_t(std::nearbyint(v * 10000.0))); }

Currency Currency::FromString(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
  const auto m = re.match(text);
  // Both digit groups are optional in the pattern, so "5." and ".5" are accepted; this check
  // refuses a blank text, a lone sign or a lone point.
  if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
    throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(text));
  std::int64_t whole = m.captured(2).isEmpty() ? 0 : m.captured(2).toLongLong();
  QString frac = m.captured(3);
  std::int64_t raw = whole * 10000;
  if (!frac.isEmpty()) {
    // Four decimals kept; the fifth rounds half to even, as a float conversion would.
    QString f4 = frac.left(4).leftJustified(4, u'0');
    // The fraction is padded to four digits before it is added, so "12.5" gives 120000 + 5000
    // rather than 120000 + 5.
    raw += f4.toLongLong();
    if (frac.size() > 4) {
      const QString rest = frac.mid(4);
      const int first = rest[0].digitValue();
      const bool more = rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
      // Only an exact half looks at whether raw is even: "1.00005" stays at 10000, "1.00015" goes
      // from 10001 to 10002, and "1.000051" rounds up because a nonzero digit follows the 5.
      if (first > 5 || (first == 5 && (more || (raw % 2) != 0))) raw += 1;
    }
  }
  // The sign is applied last, so rounding works on the magnitude and "-0.5", whose whole part is
  // 0, keeps its minus.
  return FromRaw(m.captured(1) == u"-" ? -raw : raw);
}

namespace {
// The text of a four-decimal raw value at `decimals` (0..4) decimals, rounded half away from
// zero, written into buf (room for 24 characters); its length. Trimmed: without trailing zeros
// after the point, nor the point itself when nothing follows it.
int FormatCurrency(std::int64_t r, int decimals, bool trimmed, char* buf) {
  static constexpr std::array<std::int64_t, 5> pow10{1, 10, 100, 1000, 10000};
  // One unit is the raw size of the last decimal shown. For 12.345 at two decimals, raw 123450
  // over unit 100 gives q = 1234 with rem 50, a tie that moves to 1235 and prints "12.35".
  const std::int64_t unit = pow10[std::size_t(4 - decimals)];
  std::int64_t q = r / unit, rem = r % unit;
  if (2 * (rem < 0 ? -rem : rem) >= unit && unit > 1) q += r < 0 ? -1 : 1;
  // Taken after rounding, so -0.001 at two decimals prints "0.00" without a minus.
  const bool neg = q < 0;
  // Negating in unsigned arithmetic also gives the magnitude of the smallest 64-bit value, which
  // has no positive signed counterpart.
  const std::uint64_t a = neg ? std::uint64_t(0) - std::uint64_t(q) : std::uint64_t(q);
  const auto p = std::uint64_t(pow10[std::size_t(decimals)]);
  char digits[24];
  int n = 0;
  std::uint64_t whole = a / p;
  // Digits come out lowest first and are copied back in reverse. The do-while runs at least once,
  // so values below 1 still get their leading 0.
  do {
    digits[n++] = char('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  int len = 0;
  if (neg) buf[len++] = '-';
  while (n > 0) buf[len++] = digits[--n];
  if (decimals > 0) {
    std::uint64_t frac = a % p;
    int shown = decimals;
    if (trimmed)
      while (shown > 0 && frac % 10 == 0) {
        frac /= 10;
        --shown;
      }
    if (shown > 0) {
      buf[len++] = '.';
      // Filling from the right keeps the zeros after the point: 1.05 trimmed leaves frac = 5 with
      // shown = 2, written as "05".
      for (int i = shown - 1; i >= 0; --i) {
        buf[len + i] = char('0' + frac % 10);
        frac /= 10;
      }
      len += shown;
    }
  }
  return len;
}
}  // namespace

QString Currency::ToString() const {
  char buf[24];
  // The buffer has no terminating zero, so the returned length is what bounds the text.
  return QString::fromLatin1(buf, FormatCurrency(raw_, 4, true, buf));
}

QString Currency::ToString(int decimals) const {
  char buf[24];
  // A count of decimals outside 0 to 4 is pulled to the nearer limit, since FormatCurrency uses it
  // as a table index.
  return QString::fromLatin1(buf, FormatCurrency(raw_, std::clamp(decimals, 0, 4), false, buf));
}

// The product of two raw values carries the scale twice, so one factor of 10000 is divided out:
// 1.5 x 2.5 is 15000 x 25000 / 10000 = 37500, or 3.75. The 128-bit product keeps large factors
// from overflowing before that division. Ties go to the even quotient.
Currency operator*(Currency a, Currency b) {
  const __int128 prod = (__int128)a.raw_ * b.raw_;
  __int128 q = prod / 10000, r = prod % 10000;
  if (r != 0) {
    const __int128 twice = 2 * (r < 0 ? -r : r);
    if (twice > 10000 || (twice == 10000 && (q % 2 != 0))) q += prod < 0 ? -1 : 1;
  }
  return Currency::FromRaw(std::int64_t(q));
}

// The dividend is scaled by another 10000 first, because dividing two raw values would cancel the
// scale: 1 / 3 is 100000000 / 30000, giving 3333, or 0.3333. Ties go to the even quotient, and a
// zero divisor throws.
Currency operator/(Currency a, Currency b) {
  if (b.raw_ == 0) throw EQuorvelError(QStringLiteral("Division by zero"));
  const __int128 num = (__int128)a.raw_ * 10000;
  __int128 q = num / b.raw_, r = num % b.raw_;
  if (r != 0) {
    const __int128 twice = 2 * (r < 0 ? -r : r);
    // Widened before the negation, so that the smallest 64-bit divisor also has a magnitude.
    const __int128 den = b.raw_ < 0 ? -(__int128)b.raw_ : b.raw_;
    if (twice > den || (twice == den && (q % 2 != 0))) q += ((num < 0) != (b.raw_ < 0)) ? -1 : 1;
  }
  return Currency::FromRaw(std::int64_t(q));
}

// ---------------------------------------------------------------------------------------------
// TToken

void TToken::SetText(const QString& text, const QString& delimiters) {
  cursor_ = 0;
  text_ = text;
  // Each character of delimiters separates on its own; all of them become the one Separator that
  // GetToken cuts at.
  for (QChar d : delimiters) text_ = ReplaceAll(text_, QString(d), QString(Separator));
  // One more piece than there are separators, so empty text counts as one empty token and
  // neighbouring delimiters have an empty token between them.
  count_ = int(text_.count(Separator)) + 1;
}

QString TToken::GetToken(int index) const {
  if (index > count_ - 1) return QString(PastEnd);
  if (index < 0) return QString(BeforeStart);
  return text_.section(Separator, index, index);
}

QString TToken::First() {
  cursor_ = 0;
  return GetToken(0);
}

// Answers the token under the cursor and then steps on. As First does not step, a Next straight
// after it answers token 0 again; a loop over all tokens needs only AtEnd and Next.
QString TToken::Next() {
  if (AtEnd()) return QString(PastEnd);
  return GetToken(cursor_++);
}

// ---------------------------------------------------------------------------------------------
// Dates

int MonthOfDate(const QDate& d) { return d.month(); }
int DayOfDate(const QDate& d) { return d.day(); }
int YearOfDate(const QDate& d) { return d.year(); }

QDate LastDayOfMonth(const QDate& d) {
  if (!d.isValid()) return {};
  // Going through the first of the next month leaves month lengths and leap years to QDate.
  return QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1);
}

// Counts month by month, carrying the year, and then fits the day to the target month. With
// accurateEOM, a date on the last day of its month lands on the last day of the target: 30 April
// plus one month gives 31 May, and 30 May without it.
QDate AddMonthsToDate(const QDate& date, int months, bool accurateEOM) {
  if (months == 0 || !date.isValid()) return date;
  int y = date.year(), m = date.month(), d = date.day();
  if (months > 0) {
    for (int i = 0; i < months; ++i)
      if (++m == 13) { m = 1; ++y; }
  } else {
    for (int i = 0; i < -months; ++i)
      if (--m == 0) { m = 12; --y; }
  }
  // February is fitted before a date is built, as day 29 or 30 may not exist there: 30 January
  // 2023 plus one month gives 28 February.
  if (m == 2 && d > 28) d = QDate::isLeapYear(y) ? 29 : 28;
  const QDate first(y, m, 1);
  // Day 31 goes to the end of the target month whatever the flag says, so 31 March plus one month
  // is 30 April.
  if (d == 31 || (accurateEOM && date == LastDayOfMonth(date))) return LastDayOfMonth(first);
  d = std::min(d, first.daysInMonth());  // e.g. 31 -> handled above; 30 in a 30-day month stays
  return QDate(y, m, d);
}

const QStringList& MalayMonthNames() {
  static const QStringList names{QStringLiteral("Januari"), QStringLiteral("Februari"), QStringLiteral("Mac"),
                                 QStringLiteral("April"),   QStringLiteral("Mei"),      QStringLiteral("Jun"),
                                 QStringLiteral("Julai"),   QStringLiteral("Ogos"),     QStringLiteral("September"),
                                 QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Disember")};
  return names;
}

QString MalayMonthName(int month) { return month >= 1 && month <= 12 ? MalayMonthNames().at(month - 1) : QString(); }

QDateTime AddMonthsToDate(const QDateTime& date, int months, bool accurateEOM) {
  if (months == 0 || !date.isValid()) return date;
  // A shifted date comes back at midnight; the early return above keeps the time of day when
  // months is 0.
  return QDateTime(AddMonthsToDate(date.date(), months, accurateEOM), QTime(0, 0));
}

QString DateToStr(const QDate& d) { return d.isValid() ? d.toString(ShortDateFormat) : QString(); }
QString DateTimeToStr(const QDateTime& d) {
  if (!d.isValid()) return {};
  // Midnight counts as "no time" and prints the date alone, the counterpart of StrToDateTime
  // reading a lone date as midnight.
  return d.time() == QTime(0, 0) ? DateToStr(d.date()) : d.toString(ShortDateTimeFormat);
}

namespace {
// Leaves out untouched unless it answers true, which TryStrToDate passes on to its callers.
bool ParseDate(const QString& text, QDate& out) {
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  int y = m.captured(3).toInt();
  // The century is chosen by the number of digits typed, not by the value: "49" becomes 2049,
  // while "0049" stays year 49.
  if (m.captured(3).size() == 2) y += y < 50 ? 2000 : 1900;
  const QDate d(y, m.captured(2).toInt(), m.captured(1).toInt());
  // The pattern checks only the shape; 31/02/2024 gets this far and is refused here.
  if (!d.isValid()) return false;
  out = d;
  return true;
}
bool ParseTime(const QString& text, QTime& out) {
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  // Missing seconds count as 0. Values out of range, such as hour 25, pass the pattern and fail
  // the validity test below.
  const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
  if (!t.isValid()) return false;
  out = t;
  return true;
}
}  // namespace

bool TryStrToDate(const QString& s, QDate& d) { return ParseDate(s, d); }

QDate StrToDate(const QString& s) {
  QDate d;
  if (!ParseDate(s, d)) throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
  return d;
}

QTime StrToTime(const QString& s) {
  QTime t;
  if (!ParseTime(s, t)) throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(s));
  return t;
}

// Splits at the first space after trimming. Without a space the text must be a date, and a bad one
// raises StrToDate's message; extra spaces before the time are tolerated by the time pattern.
QDateTime StrToDateTime(const QString& s) {
  const QString t = s.trimmed();
  const int blank = int(t.indexOf(u' '));
  if (blank < 0) return QDateTime(StrToDate(t), QTime(0, 0));
  QDate d;
  QTime tm;
  if (!ParseDate(t.left(blank), d) || !ParseTime(t.mid(blank + 1), tm))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
  return QDateTime(d, tm);
}

// ---------------------------------------------------------------------------------------------
// Text pieces

QString MidPart(const QString& s, int start, int count) {
  // A start before the text moves to 1 without shortening count, so start -1 and count 2 on "abcd"
  // gives "ab".
  if (start < 1) start = 1;
  if (count <= 0 || start > s.size()) return {};
  return s.mid(start - 1, count);
}

QString LeftPart(const QString& s, int count) { return MidPart(s, 1, count); }
QString RightPart(const QString& s, int count) {
  if (count <= 0) return {};
  // A count longer than the text makes the start fall below 1, which MidPart raises to 1, so the
  // whole text comes back.
  return MidPart(s, int(s.size()) - count + 1, count);
}
QString RestFrom(const QString& s, int start) { return MidPart(s, start, int(s.size()) - start + 1); }

QString ReverseText(const QString& s) {
  QString r = s;
  std::reverse(r.begin(), r.end());
  return r;
}

int PosOf(const QString& sub, const QString& s) {
  // Empty sub means "not found" here, where indexOf would report a match at the start. The + 1
  // below turns a 0-based index into a position and -1 into 0.
  if (sub.isEmpty()) return 0;
  return int(s.indexOf(sub, 0, Qt::CaseSensitive)) + 1;
}

int LastPosOf(const QString& sub, const QString& s) {
  if (sub.isEmpty()) return 0;
  return int(s.lastIndexOf(sub, -1, Qt::CaseSensitive)) + 1;
}

QString RepeatText(const QString& s, int count) { return count <= 0 ? QString() : s.repeated(count); }

// Text longer than width is cut to its left part. The fill is repeated once per missing place, so
// the result has exactly the asked width only when fill is one character.
QString PadRight(const QString& s, int width, const QString& fill) {
  if (width < s.size()) return LeftPart(s, width);
  return s + RepeatText(fill, width - int(s.size()));
}

QString PadLeft(const QString& s, int width, const QString& fill) {
  // Also cuts from the right: "12345" at width 3 gives "123", not the last digits.
  if (width < s.size()) return LeftPart(s, width);
  return RepeatText(fill, width - int(s.size())) + s;
}

QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText) {
  // QString's own replace would insert newText around every character if oldText were empty.
  if (oldText.isEmpty()) return s;
  QString r = s;
  return r.replace(oldText, newText, Qt::CaseSensitive);
}

QString FirstOfList(const QStringList& items, int shown) {
  QString text = items.mid(0, shown).join(QStringLiteral(", "));
  if (items.size() > shown) text += QStringLiteral(" and %1 more").arg(items.size() - shown);
  return text;
}

int CountOf(const QString& sub, const QString& s) {
  if (sub.isEmpty()) return 0;
  // Counts by the length lost when each match is removed, so overlaps count once: "aaa" holds "aa"
  // 3 - 1 = 2 characters, one time.
  return int(s.size() - ReplaceAll(s, sub, QString()).size()) / int(sub.size());
}

// Tests characters, not the form of a number: empty text and "1.2.3" pass, while a sign or a space
// fails.
bool IsNumericText(const QString& s) {
  for (QChar c : s)
    if (!((c >= u'0' && c <= u'9') || c == u'.')) return false;
  return true;
}

QString ProperCase(const QString& s) {
  // A letter after one of these is raised and the rest are lowered. The apostrophe is not among
  // them, so "O'NEIL" becomes "O'neil".
  static const QString breaks = QStringLiteral(" ,.;:-!?/{([<");
  QString r = s;
  for (qsizetype i = 0; i < r.size(); ++i) {
    if (i == 0 || breaks.contains(r[i - 1]))
      r[i] = r[i].toUpper();
    else
      r[i] = r[i].toLower();
  }
  return r;
}

QString AddBackslash(const QString& s) {
  // Trimming serves only the test; the text comes back with its own spaces, and empty text becomes
  // a lone backslash.
  const QString t = s.trimmed();
  if (!t.isEmpty() && t.back() == u'\\') return s;
  return s + u'\\';
}

// ---------------------------------------------------------------------------------------------
// Conversions

QString FloatToStrGeneral(double v) {
  // Catches negative zero as well, which would otherwise print as "-0".
  if (v == 0) return QStringLiteral("0");
  QString s = QString::number(v, 'g', 15);
  const qsizetype e = s.indexOf(u'e');
  if (e >= 0) {
    // Rewrites the exponent without plus sign or leading zeros: "1e+20" becomes "1E20" and "1e-07"
    // becomes "1E-7".
    QString mant = s.left(e), exp = s.mid(e + 1);
    bool neg = exp.startsWith(u'-');
    if (exp.startsWith(u'+') || neg) exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(u'0')) exp.remove(0, 1);
    s = mant + u'E' + (neg ? QStringLiteral("-") : QString()) + exp;
  }
  return s;
}

double StrToFloat(const QString& s) {
  bool ok = false;
  const double v = s.trimmed().toDouble(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
  return v;
}

int StrToInt(const QString& s) {
  bool ok = false;
  const int v = s.trimmed().toInt(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
  return v;
}

// Converts typed text to the value its field type holds. Blank text counts as 0 for numbers and
// false for booleans, but throws for dates and times.
QVariant TextToVariant(const QString& s, FieldType type) {
  switch (type) {
    case FieldType::String: case FieldType::Memo: case FieldType::FmtMemo:
    case FieldType::FixedChar: case FieldType::WideString:
      return s;
    case FieldType::Smallint: case FieldType::Integer: case FieldType::Word:
    case FieldType::AutoInc: case FieldType::Largeint:
      return StrToInt(s.trimmed().isEmpty() ? QStringLiteral("0") : s);
    case FieldType::Boolean:
      // Only the first character decides, so "Yes" and "true" are true and a leading space makes
      // the answer false.
      return !s.isEmpty() && QStringLiteral("TtYy").contains(s[0]);
    case FieldType::Float: case FieldType::Currency: case FieldType::BCD: case FieldType::FMTBcd:
      return StrToFloat(s.trimmed().isEmpty() ? QStringLiteral("0.00") : s);
    case FieldType::Date:
      return StrToDate(s);
    case FieldType::Time:
      return StrToTime(s);
    case FieldType::DateTime:
      return StrToDateTime(s);
    default:
      // Types not listed above give an invalid QVariant rather than an error.
      return {};
  }
}

int VarToIntOrZero(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return 0;
  bool ok = false;
  const int i = v.toInt(&ok);
  if (ok) return i;
  // Text such as "12.5" fails as an integer and is read as a float, then rounded half away from
  // zero to 13. Text that is no number at all throws.
  const double d = v.toDouble(&ok);
  if (ok) return int(std::lround(d));
  throw EConvertError(QStringLiteral("Could not convert variant to integer"));
}

double VarToFloatOrZero(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return 0.0;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok) throw EConvertError(QStringLiteral("Could not convert variant to float"));
  return d;
}

std::int64_t TruncFloat(long double x) { return std::int64_t(x); }

namespace {
// Indexes 1 to 19 are the numbers themselves and 20 to 27 are the tens from twenty to ninety. Each
// word ends in a space, so pieces can simply be joined.
const std::array<const char*, 28> kWords{
    "",        "One ",     "Two ",      "Three ",    "Four ",     "Five ",    "Six ",
    "Seven ",  "Eight ",   "Nine ",     "Ten ",      "Eleven ",   "Twelve ",  "Thirteen ",
    "Fourteen ", "Fifteen ", "Sixteen ", "Seventeen ", "Eighteen ", "Nineteen ", "Twenty ",
    "Thirty ", "Forty ",   "Fifty ",    "Sixty ",    "Seventy ",  "Eighty ",  "Ninety "};

// Words of a whole number of any size, grouped in thousands (for the billions of very large
// amounts, where one group would pass 999).
QString WholeToWords(std::int64_t n) {
  static constexpr std::array<std::pair<std::int64_t, const char*>, 4> groups{
      {{1000000000LL, "Billion "}, {1000000LL, "Million "}, {1000LL, "Thousand "}, {1LL, ""}}};
  QString out;
  for (auto [size, name] : groups) {
    if (n >= size) {
      const std::int64_t q = n / size;
      // Only the billions can pass 999, since each larger group has already taken its share of n.
      // Their count is then spelled by the same function, giving "One Thousand Billion ".
      out += q > 999 ? WholeToWords(q) : NumberToWords(int(q));
      out += QLatin1String(name);
      n -= q * size;
    }
  }
  return out;
}
}  // namespace

QString NumberToWords(int n) {
  QString out;
  if (n < 0 || n > 999) return out;
  if (n > 99) {
    out += QLatin1String(kWords[std::size_t(n / 100)]) + QStringLiteral("Hundred ");
    n %= 100;
  }
  if (n >= 1 && n <= 19) {
    out += QLatin1String(kWords[std::size_t(n)]);
  } else if (n >= 20) {
    // The tens start at index 20, hence the offset: 42 gives 4 + 18 = 22, "Forty ". The chop below
    // removes its space so that the hyphen joins "Forty-Two ".
    out += QLatin1String(kWords[std::size_t(n / 10 + 18)]);
    if (n % 10 != 0) {
      out.chop(1);
      out += u'-' + QLatin1String(kWords[std::size_t(n % 10)]);
    }
  }
  return out;
}

QString AmountInWords(Currency amount) {
  if (amount.Raw() <= 0) return {};
  // Whole cents, halves to even; 99.5 cents and more carry into the whole amount.
  const std::int64_t totalCents = DivRoundHalfEven(amount.Raw(), 100);
  const std::int64_t whole = totalCents / 100;
  const int cents = int(totalCents % 100);
  // 12.34 gives "Twelve and Cents Thirty-Four Only."; with no whole part the word order turns, and
  // 0.50 gives "Fifty Cents Only."
  QString out = WholeToWords(whole);
  if (cents > 0) {
    if (!out.isEmpty())
      out += cents == 1 ? QStringLiteral("and Cent One ") : QStringLiteral("and Cents ") + NumberToWords(cents);
    else
      out = cents == 1 ? QStringLiteral("One Cent ") : NumberToWords(cents) + QStringLiteral("Cents ");
  }
  return out + QStringLiteral("Only.");
}

// ---------------------------------------------------------------------------------------------
// Bits

bool TestBit(int value, int bit) { return (std::uint32_t(value) >> (unsigned(bit) % 32u)) & 1u; }
// The bit number wraps modulo 32, as in TestBit and ClearBit, because a shift by 32 or more is
// undefined: bit 32 means bit 0, and -1 means bit 31. Unsigned arithmetic lets bit 31 be used like
// the others.
int SetBit(int value, int bit) { return int(std::uint32_t(value) | (1u << (unsigned(bit) % 32u))); }
int ClearBit(int value, int bit) { return int(std::uint32_t(value) & ~(1u << (unsigned(bit) % 32u))); }
int ChangeBit(int value, int bit, bool state) { return state ? SetBit(value, bit) : ClearBit(value, bit); }

// ---------------------------------------------------------------------------------------------
// Rounding

Currency RoundCurrency(Currency value, int decimals, bool flag) {
  if (decimals >= 4) return value;
  if (decimals < 0) decimals = 0;
  std::int64_t unit = 1;
  for (int i = decimals; i < 4; ++i) unit *= 10;
  const std::int64_t raw = value.Raw();
  const std::int64_t t = raw / unit * unit;  // truncated toward zero
  const std::int64_t r = raw - t;
  // By default halves round away from zero. With flag set a negative value has r at or below 0, so
  // it is cut toward zero: -1.236 at two decimals gives -1.23, against -1.24 without it.
  if (raw >= 0 || flag) return Currency::FromRaw(2 * r >= unit ? t + unit : t);
  return Currency::FromRaw(2 * r <= -unit ? t - unit : t);
}

// Scales, adds half a unit away from zero and cuts. Negative decimals round left of the point:
// 1234 at -2 gives 1200.
double RoundFloat(double value, int decimals) {
  const double s = std::pow(10.0, decimals);
  const double v = value * s;
  double r = 0;
  if (v > 0)
    r = std::trunc(v + 0.5);
  else if (v < 0)
    r = std::trunc(v - 0.5);
  // r is a whole number here, so this catches only zero and turns a negative zero, as from -0.3 at
  // 0 decimals, into plain 0.
  if (std::fabs(r) < 0.001) return 0.0;
  return r / s;
}

// A NaN on either side makes the comparison false, so b is returned, as in FloatMin.
long double FloatMax(long double a, long double b) { return a > b ? a : b; }
long double FloatMin(long double a, long double b) { return a < b ? a : b; }

// ---------------------------------------------------------------------------------------------
// Title and switches

namespace {
// Hands out a reference to the one stored title, built on first use, so SetAppTitle can assign
// through it and AppTitle copies it.
QString& appTitle() {
  static QString t = ProgramTitle();
  return t;
}
}  // namespace

QString ProgramTitle(const QString& build) {
  QString title = QStringLiteral("Quorvel Version ") + QStringLiteral(QUORVEL_VERSION);
  if (!build.isEmpty()) title += QStringLiteral(" (Build ") + build + u')';
  return title;
}

void SetAppTitle(const QString& title) { appTitle() = title; }
QString AppTitle() { return appTitle(); }

// Searches the upper-cased title for the last "VERSION", so case does not matter. In "Quorvel
// Version 2" it stands at position 9, and keeping 9 - 2 = 7 characters drops the space before it
// too.
QString AppTitleWithoutVersion(const QString& title) {
  const int p = LastPosOf(QStringLiteral("VERSION"), title.toUpper());
  return p > 0 ? LeftPart(title, p - 2) : title;
}

QString AppTitleVersion(const QString& title) {
  const int p = LastPosOf(QStringLiteral("VERSION"), title.toUpper());
  return p > 0 ? RestFrom(title, p) : QStringLiteral("Version Unknow...");
}

QString AppTitleWithoutVersion() { return AppTitleWithoutVersion(AppTitle()); }
QString AppTitleVersion() { return AppTitleVersion(AppTitle()); }

// Blanks are checked before the order, so CompareValues gets two values that have text, and only
// the first fault is reported. Equal ends are a valid range.
QString CodeRangeError(const QVariant& from, const QVariant& to, const QString& caption) {
  if (from.toString().isEmpty()) return QStringLiteral("Starting ") + caption + QStringLiteral(" Cannot Be Blank !");
  if (to.toString().isEmpty()) return QStringLiteral("Ending ") + caption + QStringLiteral(" Cannot Be Blank !");
  if (CompareValues(from, to) > 0) return QStringLiteral("Invalid Range For ") + caption;
  return {};
}
