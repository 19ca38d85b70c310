#pragma once
// Small helpers the attendance and staff-time reports share: the English day names the layouts
// print, the bounds of a month, a count query's answer and a date read back from either a DATE
// or a TIMESTAMP column.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

class DbConnection;

// "Sunday", "Monday" ... "Saturday" by the weekday of the date ("" for no date).
QString EnglishDayName(const QDate& d);

// The first and the last day of a month.
struct TMonthSpan {
  QDate Start, End;
};
TMonthSpan MonthSpan(int month, int year);

// The first column of the first row of a count statement (0 for none); every value bound.
int CountOf(DbConnection& db, const QString& sql, const QVariantList& params = {});

// The class codes on file, in code order.
QStringList ClassCodes(DbConnection& db);

// The date of a DATE or TIMESTAMP value (null for none).
QDate DateValue(const QVariant& v);
