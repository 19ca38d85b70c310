#pragma once
// General text, date, number, bit and rounding functions every module calls. Positions in text
// are 1-based, as the system's rules are written.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <compare>
#include <cstdint>

#include "platform/core/Errors.h"
#include "platform/data/FieldType.h"

// ---------------------------------------------------------------------------------------------
// Currency: fixed point with four decimals (value x 10,000 in 64 bits), for marks and money.

class Currency {
 public:
  constexpr Currency() = default;
  static constexpr Currency FromRaw(std::int64_t raw) { Currency c; c.raw_ = raw; return c; }
  // Nearest four-decimal value (halves to even, as the run time converted floats).
  static Currency FromDouble(double v);
  static Currency FromInt(std::int64_t v) { return FromRaw(v * 10000); }
  // Exact decimal reading of "123.4567", "-0.5", "12"; throws EConvertError otherwise.
  static Currency FromString(const QString& s);

  constexpr std::int64_t Raw() const { return raw_; }
  double ToDouble() const { return double(raw_) / 10000.0; }
  std::int64_t Trunc() const { return raw_ / 10000; }  // toward zero
  // Shortest decimal text: "12.5", "40", "-0.0001".
  QString ToString() const;
  // Fixed number of decimals (0..4), without thousands separators.
  QString ToString(int decimals) const;

  friend constexpr Currency operator+(Currency a, Currency b) { return FromRaw(a.raw_ + b.raw_); }
  friend constexpr Currency operator-(Currency a, Currency b) { return FromRaw(a.raw_ - b.raw_); }
  friend constexpr Currency operator-(Currency a) { return FromRaw(-a.raw_); }
  friend Currency operator*(Currency a, Currency b);  // rounded to four decimals
  friend Currency operator/(Currency a, Currency b);  // rounded to four decimals
  friend constexpr Currency operator*(Currency a, std::int64_t n) { return FromRaw(a.raw_ * n); }
  Currency& operator+=(Currency b) { raw_ += b.raw_; return *this; }
  Currency& operator-=(Currency b) { raw_ -= b.raw_; return *this; }
  friend constexpr auto operator<=>(Currency a, Currency b) = default;

 private:
  std::int64_t raw_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Token splitter

class TToken {
 public:
  static constexpr QChar Separator = QChar(0x01);
  static constexpr QChar PastEnd = QChar(0x02);    // token asked for beyond the last
  static constexpr QChar BeforeStart = QChar(0x03);  // negative index

  TToken(const QString& text, const QString& delimiters) { SetText(text, delimiters); }
  void SetText(const QString& text, const QString& delimiters);
  int TokenCount() const { return count_; }
  // The Index-th piece (0-based); QString(PastEnd) past the end, QString(BeforeStart) below 0.
  QString GetToken(int index) const;
  // Resets the cursor and answers token 0 without advancing.
  QString First();
  bool AtEnd() const { return cursor_ > count_ - 1; }
  QString Next();

 private:
  QString text_;
  int cursor_ = 0;
  int count_ = 1;
};

// Carries a second text on a list line.
struct TStrObject {
  QString Text;
};

// ---------------------------------------------------------------------------------------------
// Dates. A null QDate/QDateTime is "no date".

int MonthOfDate(const QDate& d);
int DayOfDate(const QDate& d);
int YearOfDate(const QDate& d);
QDate LastDayOfMonth(const QDate& d);
QDateTime AddMonthsToDate(const QDateTime& date, int months, bool accurateEOM);
QDate AddMonthsToDate(const QDate& date, int months, bool accurateEOM);
// The Malay month names the attendance and reading reports print ("Januari" to "Disember"), and
// the name of month 1-12 ("" for any other number).
const QStringList& MalayMonthNames();
QString MalayMonthName(int month);

// "dd/mm/yyyy" reading and writing. The readers accept one- or two-digit day and month and a
// two-digit year (00-49 -> 20xx, 50-99 -> 19xx); they throw EConvertError on bad text.
QString DateToStr(const QDate& d);
QString DateTimeToStr(const QDateTime& d);
QDate StrToDate(const QString& s);
QTime StrToTime(const QString& s);
QDateTime StrToDateTime(const QString& s);
bool TryStrToDate(const QString& s, QDate& d);

// ---------------------------------------------------------------------------------------------
// Text pieces

QString MidPart(const QString& s, int start, int count);
QString LeftPart(const QString& s, int count);
QString RightPart(const QString& s, int count);
QString RestFrom(const QString& s, int start);
QString ReverseText(const QString& s);
int PosOf(const QString& sub, const QString& s);
int LastPosOf(const QString& sub, const QString& s);
QString RepeatText(const QString& s, int count);
QString PadRight(const QString& s, int width, const QString& fill);
QString PadLeft(const QString& s, int width, const QString& fill);
QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText);
// The first `shown` items joined with ", ", then " and N more" for the rest (a message's list).
QString FirstOfList(const QStringList& items, int shown);
int CountOf(const QString& sub, const QString& s);
bool IsNumericText(const QString& s);
QString ProperCase(const QString& s);
QString AddBackslash(const QString& s);

// ---------------------------------------------------------------------------------------------
// Conversions

QVariant TextToVariant(const QString& s, FieldType type);
int VarToIntOrZero(const QVariant& v);
double VarToFloatOrZero(const QVariant& v);
std::int64_t TruncFloat(long double x);
// The general float text: shortest form with up to 15 significant digits ("12.5", "1E20").
QString FloatToStrGeneral(double v);
// Reads a float written with "." as decimal point; throws EConvertError.
double StrToFloat(const QString& s);
int StrToInt(const QString& s);

QString NumberToWords(int n);  // 0..999
QString AmountInWords(Currency amount);

// ---------------------------------------------------------------------------------------------
// Bits (the per-form rights masks)

bool TestBit(int value, int bit);
int SetBit(int value, int bit);
int ClearBit(int value, int bit);
int ChangeBit(int value, int bit, bool state);

// ---------------------------------------------------------------------------------------------
// Rounding, choosing

Currency RoundCurrency(Currency value, int decimals = 2, bool flag = false);
double RoundFloat(double value, int decimals);
long double FloatMax(long double a, long double b);
long double FloatMin(long double a, long double b);
inline QString IfStr(bool c, const QString& t, const QString& f) { return c ? t : f; }
inline int IfInt(bool c, int t, int f) { return c ? t : f; }
inline double IfFloat(bool c, double t, double f) { return c ? t : f; }

// ---------------------------------------------------------------------------------------------
// Program title and start switches

// The program's title: its name and version, and the build when it is known ("Quorvel Version
// 2.2.1 (Build 2026/1216 1a2b3c4)").
QString ProgramTitle(const QString& build = {});
void SetAppTitle(const QString& title);
QString AppTitle();
QString AppTitleWithoutVersion();
QString AppTitleVersion();
QString AppTitleWithoutVersion(const QString& title);
QString AppTitleVersion(const QString& title);

// The fault of a report's code range, empty when it is valid: "Starting <caption> Cannot Be
// Blank !", "Ending <caption> Cannot Be Blank !", "Invalid Range For <caption>" (from after to).
// The criteria control (TCodeRange) and the report data builders check ranges with it.
QString CodeRangeError(const QVariant& from, const QVariant& to, const QString& caption);
