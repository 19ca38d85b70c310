/*
 * Turns single stored values into the text the reports print; the functions share no state and can
 * be called in any order.
 */
#include "StuFormat.h"

#include "General.h"

QString Age1stJanText(const QDate& birth, const QDate& work) {
  if (!birth.isValid() || !work.isValid()) return {};
  // The day of birth plays no part: 1 March and 31 March 2015 both give "8-9" for 2024.
  return QString::number(work.year() - birth.year() - 1) + u'-' + QString::number(12 - birth.month());
}

QString DistanceText(const QVariant& km) {
  const Currency rounded = RoundCurrency(Currency::FromDouble(km.isNull() ? 0.0 : km.toDouble()), 2, false);
  return rounded.ToString() + QStringLiteral(" KM");
}

QString SexText(const QString& stored) {
  if (stored == u"M") return QStringLiteral("L");
  if (stored == u"F") return QStringLiteral("P");
  return {};
}

QString YesNoText(const QVariant& flag) {
  return !flag.isNull() && flag.toInt() == 1 ? QStringLiteral("Ya") : QStringLiteral("-");
}
