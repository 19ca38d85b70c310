#include "HCGradeData.h"

#include <algorithm>

namespace {
constexpr int kSubjects = 7;
const char kLetters[] = "ABCDE";

// The combination of `high` grades of one letter among n with the rest of the next letter:
// "P<prefix><k><hi><n-k><lo>s", all of the higher "P<prefix><n><hi>s", none "P<prefix><n><lo>s".
QString Combination(const QString& prefix, int k, int n, QChar hi, QChar lo) {
  k = std::min(k, n);
  if (k == n) return QStringLiteral("P%1%2%3s").arg(prefix).arg(n).arg(hi);
  if (k == 0) return QStringLiteral("P%1%2%3s").arg(prefix).arg(n).arg(lo);
  return QStringLiteral("P%1%2%3%4%5s").arg(prefix).arg(k).arg(hi).arg(n - k).arg(lo);
}
}  // namespace

QStringList HCGradeClasses(const THCGradeCounts& c) {
  const auto [a, b, cc, d, e] = c;
  QStringList out;
  if (a + b + cc >= kSubjects) {
    out << QStringLiteral("PassAll");
    if (a >= kSubjects) {
      out << QStringLiteral("Pass7A");
    } else if (a > 0) {
      out << QStringLiteral("Pass%1A").arg(a) << Combination(QStringLiteral("%1A").arg(a), b, kSubjects - a, u'B', u'C');
    } else {
      out << Combination(QString(), b, kSubjects, u'B', u'C');
    }
  } else if (d + e >= kSubjects) {
    out << QStringLiteral("FailAll") << Combination(QString(), d, kSubjects, u'D', u'E');
  } else {
    out << QStringLiteral("PassFail");
    if (d + e >= 2) out << QStringLiteral("Fail2T6");
    if (d + e == 1) out << (d == 1 ? QStringLiteral("P1Ds") : QStringLiteral("P1Es"));
  }
  return out;
}

QString HCGradeDigits(const THCGradeCounts& c) {
  QString s;
  for (const int n : c) s += QString::number(n);
  return s;
}

QString HCGradeText(const THCGradeCounts& c) {
  QString s;
  for (int g = 0; g < 5; ++g)
    if (c[g] != 0) s += QString::number(c[g]) + QLatin1Char(kLetters[g]) + u' ';
  return s;
}

int HCGradePoints(const THCGradeCounts& c) {
  int points = 0;
  for (int g = 0; g < 5; ++g) points += c[g] * (5 - g);
  return points;
}
