/*
 * Stateless helpers for attendance reports: day names, month bounds, counts, class codes and dates
 * read from query values.
 */
#include "AttRepFuc.h"

#include <QDateTime>
#include <QSqlQuery>

#include "framework/General.h"
#include "platform/db/Connection.h"

QString EnglishDayName(const QDate& d) {
  static const char* const kNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  if (!d.isValid()) return {};
  // Qt numbers weekdays from Monday = 1 to Sunday = 7, hence the list's order and the - 1.
  return QString::fromLatin1(kNames[d.dayOfWeek() - 1]);
}

TMonthSpan MonthSpan(int month, int year) {
  const QDate start(year, month, 1);
  // The day before the next month's first, so February 2024 ends on the 29th.
  return {start, AddMonthsToDate(start, 1, false).addDays(-1)};
}

int CountOf(DbConnection& db, const QString& sql, const QVariantList& params) { return db.Scalar(sql, params).toInt(); }

QStringList ClassCodes(DbConnection& db) {
  QStringList out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
  while (q.next()) out << q.value(0).toString().trimmed();
  return out;
}

QDate DateValue(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return {};
  if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
  return v.toDate();
}
