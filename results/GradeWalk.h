#pragma once
// TGradeWalk, the grading of the mark analysis by grade: the lower bounds of a standard's first
// six grade bands, walked from band 1 down while the band starts above the mark; a band starting
// at 0 or below ends the walk there. Bands are numbered 1..6 ("A" to "F"); 0 is no band, counted
// nowhere: a negative (absent) mark, a mark below all six bands, a standard without bands or
// outside 1..6. TP levels grade as 7 - Trunc(level) (6 is "A", 1 is "F"), levels outside 1..6 as
// no band; grade letters by their place in "ABCDEF".
#include <QMap>
#include <QString>
#include <array>

struct TStandardSettings;

class TGradeWalk {
 public:
  TGradeWalk() = default;
  // The bands of every standard 1..6 from its settings (GradeTbl in grade order).
  explicit TGradeWalk(const QMap<QString, TStandardSettings>& standards);
  // The lower bounds of a standard's bands in grade order (the first six are kept).
  void SetBands(int standard, const QList<double>& markFrom);

  int MarkBand(const QString& standard, double mark) const;
  static int TPBand(double level);
  // The position of a TP level as the test analyses count it: 7 - Trunc(level) for a level above
  // -1 (a level whose whole part is 0 is position 7: no letter, but counted and failed), 0 for an
  // absent student (-1 or below) and for a level past the table (7 and above).
  static int TPPosition(double level);
  static int LetterBand(const QString& grade);
  // "A".."F" for bands 1..6, "" otherwise.
  static QString Letter(int band);

 private:
  // [standard - 1][band - 1]; a standard without rows has none.
  std::array<std::array<double, 6>, 6> from_{};
  std::array<int, 6> count_{};
};
