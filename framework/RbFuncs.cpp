/*
 * Implements the report functions: two look-ups in "Name=value" texts and thin wrappers around the
 * amount, date and text helpers. Both look-ups split the text with SplitLines and read values
 * through ValueOf, so for both the first line of a name decides. RbFunctionList describes the
 * functions in the order by which RegisterReportFunctions numbers them.
 */
#include "RbFuncs.h"

#include <QStringList>

#include "platform/report/Expression.h"

namespace {
QStringList SplitLines(const QString& text) {
  QString t = text;
  // The pairs go first; otherwise each CR LF would become two line ends with an empty line
  // between.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  return t.split(u'\n');
}

// The value of the first line named `name`, as a string list's Values[] gives it.
bool ValueOf(const QStringList& lines, const QString& name, QString& value) {
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
      value = line.mid(eq + 1);
      return true;
    }
  }
  return false;
}
}  // namespace

QString RbGetValue(const QString& stringList, const QString& name) {
  QString v;
  return ValueOf(SplitLines(stringList), name, v) ? v : QString();
}

QString RbGetName(const QString& stringList, const QString& value) {
  const QStringList lines = SplitLines(stringList);
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(u'=');
    const QString name = eq < 0 ? line : line.left(eq);
    QString v;
    // Looked up by name, not taken from this line: in "A=1", "A=2" a search for "2" finds nothing,
    // as both lines give "1".
    ValueOf(lines, name, v);
    if (v.compare(value, Qt::CaseInsensitive) == 0) return name;
  }
  return {};
}

QString RbCurrToWord(Currency amount) { return AmountInWords(amount); }

QDateTime RbAddMonth(const QDateTime& date, int months, bool accurateEOM) {
  return AddMonthsToDate(date, months, accurateEOM);
}

QString RbReplicate(const QString& s, int count) {
  // Multiplied in 64 bits, as the product can exceed an int, and checked before the text is built.
  if (count > 0)
    qv::report::CheckTextLength(qint64(s.size()) * count, QStringLiteral("Replicate(%1 characters, %2)").arg(s.size()).arg(count));
  return RepeatText(s, count);
}

const TRbFunctionInfo* RbFunctionList(int* count) {
  static const TRbFunctionInfo list[] = {
      {"GetValue", "StringList", "function GetValue(sStringList, sName: string): string;"},
      {"GetName", "StringList", "function GetName(sStringList, sValue: string): string;"},
      {"CurrToWord", "Conversion", "function CurrToWord(fAmt: Currency): string;"},
      {"AddMonth", "DateTime",
       "function AddMonth(dDate: TDateTime; iNumOfMonth: Integer; bAccurateEOM: Boolean): TDateTime;"},
      {"Replicate", "String", "function Replicate(s: string; iLen: Integer): string;"},
  };
  if (count) *count = int(std::size(list));
  return list;
}
