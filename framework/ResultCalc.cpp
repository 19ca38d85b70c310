#include "ResultCalc.h"

#include "framework/StdSettings.h"
#include "framework/kvMarkFuc.h"

Currency RoundResultMark(double mark) { return RoundCurrency(Currency::FromDouble(mark), 2); }

TMarkAndGrade FormatMarkAndGrade(const TStandardSettings& standard, double mark) {
  const Currency rounded = RoundResultMark(mark);
  const QString grade = GradeFromTable(standard.Grades, rounded.ToDouble());
  const QString text = rounded.ToString();
  if (Currency::FromInt(standard.PassLev) > rounded) return {u'*' + grade, u'*' + text};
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
