#pragma once
// The program's own report functions, callable from the expressions of report layouts.
#include <QDateTime>
#include <QString>

#include "General.h"

// The value of the line "Name=value" of a multi-line text (name compared without case); "" if none.
QString RbGetValue(const QString& stringList, const QString& name);
// The name of the first line whose value (the value of the first line with that name) equals
// value, compared without case; "" if none.
QString RbGetName(const QString& stringList, const QString& value);
// The amount in words.
QString RbCurrToWord(Currency amount);
// The date moved by a number of months.
QDateTime RbAddMonth(const QDateTime& date, int months, bool accurateEOM);
// s repeated count times; "" for a count of 0 or less. A result longer than the report engine's
// text limit (qv::report::kMaxExpressionText) throws qv::report::ExpressionLimitError.
QString RbReplicate(const QString& s, int count);

// One registered function as a report layout's expression language shows it.
struct TRbFunctionInfo {
  const char* Name;
  const char* Category;
  const char* Signature;
};
// The five functions in their order of registration.
const TRbFunctionInfo* RbFunctionList(int* count);
