#pragma once
// A time of day as a clerk types it: "0745", "745", "7:45", "07:45:00", "07:45:00 AM", "7.45 pm",
// "19:30". Hour, minutes and seconds, each after ":" or "." or straight on, then AM or PM (with or
// without the "M", dots or a blank); with AM or PM the hour runs from 1 to 12, without it from 0
// to 23.
#include <QRegularExpression>
#include <QString>
#include <QTime>

namespace qv {

// The time of a typed text, or an invalid time when it reads as none.
inline QTime ReadTypedTime(const QString& text) {
  static const QRegularExpression re(
      QStringLiteral("^(\\d{1,2})(?:[:.]?(\\d{2}))?(?:[:.]?(\\d{2}))?\\s*(?:([AP])\\.?\\s*(?:M\\.?)?)?$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(text.trimmed());
  if (!m.hasMatch()) return {};
  int hour = m.captured(1).toInt();
  const int minute = m.captured(2).toInt(), second = m.captured(3).toInt();
  if (const QString ap = m.captured(4).toUpper(); !ap.isEmpty()) {
    if (hour < 1 || hour > 12) return {};
    hour = hour % 12 + (ap == u"P" ? 12 : 0);
  }
  if (hour > 23 || minute > 59 || second > 59) return {};
  return QTime(hour, minute, second);
}

}  // namespace qv
