#pragma once
// How the student reports print a few stored values: the age on 1 January, the distance to
// school, the sex letter and the yes/no flags. Every student listing, the card and the intake
// listing print them through these, so the same value prints the same everywhere.
#include <QDate>
#include <QString>
#include <QVariant>

// The age on 1 January of the work date's year as "<years>-<months>", the birth month counted as
// not yet complete: born March 2015, "8-9" in 2024; born December 2015, "8-0". Empty without a
// birth date.
QString Age1stJanText(const QDate& birth, const QDate& work);
// A distance in kilometres as "0.## KM": at most two decimals, halves away from zero on the
// four-decimal value (2.345 gives "2.35 KM"), no trailing zeros ("1.5 KM", "0 KM"). A null
// distance prints as "0 KM".
QString DistanceText(const QVariant& km);
// The printed sex letter: "L" for "M", "P" for "F", empty for anything else.
QString SexText(const QString& stored);
// A stored yes/no flag: "Ya" for 1, "-" for anything else (null included).
QString YesNoText(const QVariant& flag);
