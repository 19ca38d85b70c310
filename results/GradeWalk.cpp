/*
 * Turns a mark, a TP level or a grade letter into a band number, and a band number back into its
 * letter. Only marks need state: SetBands must have stored a standard's lower bounds before
 * MarkBand can grade by them. Input that fits nowhere gives 0 or an empty string.
 */
#include "GradeWalk.h"

#include <cmath>

#include "framework/StdSettings.h"

namespace {
const QString kLetters = QStringLiteral("ABCDEF");
}

TGradeWalk::TGradeWalk(const QMap<QString, TStandardSettings>& standards) {
  for (int s = 1; s <= 6; ++s) {
    QList<double> froms;
    for (const TGradeBand& b : standards.value(QString::number(s)).Grades) froms << b.MarkFrom;
    SetBands(s, froms);
  }
}

void TGradeWalk::SetBands(int standard, const QList<double>& markFrom) {
  if (standard < 1 || standard > 6) return;
  auto& row = from_[standard - 1];
  row.fill(0);
  const int n = std::min<int>(6, markFrom.size());
  for (int i = 0; i < n; ++i) row[i] = markFrom[i];
  count_[standard - 1] = n;
}

// With the bounds 80, 65, 50, 40, 20, 0 a mark of 45 passes three bands and stops at 40, which is
// band 4 ("D").
int TGradeWalk::MarkBand(const QString& standard, double mark) const {
  bool ok = false;
  const int s = standard.toInt(&ok);
  if (!ok || s < 1 || s > 6 || count_[s - 1] == 0 || mark < 0) return 0;
  const auto& row = from_[s - 1];
  int i = 0;  // 0-based band
  while (row[i] > mark) {
    ++i;
    // Has to come before the next read of row[i], as the row has six entries.
    if (i >= 6) return 0;  // below every band
    if (row[i] <= 0) break;
  }
  return i + 1;
}

int TGradeWalk::TPBand(double level) {
  if (level < 1 || level >= 7) return 0;
  return 7 - static_cast<int>(std::trunc(level));
}

// Level 2.5 gives 5, 0.4 gives 7 and 7.2 gives 0.
int TGradeWalk::TPPosition(double level) {
  if (level <= -1) return 0;
  const int p = 7 - static_cast<int>(std::trunc(level));
  return p >= 1 && p <= 7 ? p : 0;
}

int TGradeWalk::LetterBand(const QString& grade) {
  const QString g = grade.trimmed();
  if (g.size() != 1) return 0;
  return kLetters.indexOf(g) + 1;
}

QString TGradeWalk::Letter(int band) { return band >= 1 && band <= 6 ? QString(kLetters[band - 1]) : QString(); }
