#include "ResultCalc.h"

#include <cmath>

#include "framework/StdSettings.h"
#include "framework/kvMarkFuc.h"

Currency RoundResultMark(double mark) { return RoundCurrency(Currency::FromDouble(mark), 2); }

TMarkAndGrade FormatMarkAndGrade(const TStandardSettings& standard, double mark, const QString& subType) {
  const Currency rounded = RoundResultMark(mark);
  const bool level = subType == u"T";
  QString grade = GradeFromTable(level ? standard.TPGrades : standard.Grades, rounded.ToDouble());
  // A level no TP band of the standard holds (a new school's bands are all 0 to 0) takes the
  // letter the test analyses count it as: level 6 A down to level 1 F.
  if (level && grade.isEmpty() && rounded.ToDouble() >= 1 && rounded.ToDouble() < 7)
    grade = QString(QStringLiteral("FEDCBA").at(int(std::trunc(rounded.ToDouble())) - 1));
  const QString text = rounded.ToString();
  if (Currency::FromInt(level ? standard.PassLevTP : standard.PassLev) > rounded) return {u'*' + grade, u'*' + text};
  return {grade, text};
}

namespace {
TResultCalculator& calculator() {
  static TResultCalculator c;
  return c;
}
}  // namespace

void SetResultCalculator(TResultCalculator c) { calculator() = std::move(c); }

bool HasResultCalculator() { return bool(calculator()); }

TResultRun CalculateResults(TdmMain& main, const QString& fromClass, const QString& toClass, int year, int period,
                            const TProgressFn& progress) {
  if (!calculator()) throw EQuorvelError(QStringLiteral("The result calculation is not available."));
  return calculator()(main, fromClass, toClass, year, period, progress);
}
