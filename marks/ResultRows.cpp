#include "ResultRows.h"

#include <algorithm>
#include <cmath>

#include "framework/General.h"
#include "framework/ResultCalc.h"
#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "framework/kvMarkFuc.h"

namespace {
const QString kAttendance = QStringLiteral("HADIR");

// The class-subject weight: 0 for none, else Percent / 100.
double WeightOf(const TResultStudent& s, const QString& subject) {
  const int percent = s.ClassPercents.value(subject, 0);
  return percent != 0 ? percent / 100.0 : 0.0;
}

// The share a weighted subject counts for: its weight, at most a whole subject.
double CountOf(double weight) { return weight > 0 ? std::min(weight, 1.0) : 1.0; }

// A mark shows as itself, weighted only beyond a weight of 100.
TMarkAndGrade Shown(const TStandardSettings& settings, const TStdSubject& sub, double mark, double weight) {
  return FormatMarkAndGrade(settings, weight > 100 ? mark * weight : mark, sub.SubType);
}

QString AverageText(Currency sum, double count) { return FloatToStrGeneral(RoundFloat(sum.ToDouble() / count, 3)); }

TResultWrite Blank(TResultWrite::Columns set, const QString& subject) {
  const int n = set == TResultWrite::TestColumns ? 6 : 3;
  TResultWrite w;
  w.Set = set;
  w.Subject = subject;
  for (int i = 0; i < n; ++i) {
    w.Marks.append(QString());
    w.Grades.append(QString());
  }
  return w;
}

QString LastChar(const QString& s) { return s.isEmpty() ? QString() : s.right(1); }
}  // namespace

QList<TResultWrite> BuildResultWrites(const TStandardSettings& settings, const TYearMarkIndex& marks,
                                      const TResultStudent& student, int period) {
  const bool wholeYear = period == 2;
  const QString& key = student.Key;
  QList<TResultWrite> writes;
  auto add = [&writes](TResultWrite w) {
    writes.removeIf([&w](const TResultWrite& e) { return e.Set == w.Set && e.Subject == w.Subject; });
    writes.append(std::move(w));
  };

  // Test columns of the subjects; counts and sums of the counted marks per test.
  std::array<double, 6> testCount{};
  std::array<Currency, 6> testSum{};
  for (const TStdSubject& sub : settings.Subjects) {
    if (sub.Subject == kAttendance) continue;
    TResultWrite w = Blank(TResultWrite::TestColumns, sub.Subject);
    const THeldTestMarks& held = marks.Of(key, sub.Subject);
    const double weight = WeightOf(student, sub.Subject);
    const int lastTest = wholeYear ? 6 : 3;
    for (int n = 1; n <= lastTest; ++n) {
      const int half = n <= 3 ? perSem1 : perSem2;
      const auto i = std::size_t(n - 1);
      if (sub.SubType != u"M" && sub.SubType != u"T") {  // a TP level is kept as a mark is
        w.Grades[n - 1] = LastChar(GetPeriodTestGrade(settings, n, held.Grades, half));
        continue;
      }
      double m = GetPeriodTestMark(settings, n, held.Marks, half);
      if (m < 0) continue;
      const TMarkAndGrade shown = Shown(settings, sub, m, weight);
      w.Marks[n - 1] = shown.MarkText;
      w.Grades[n - 1] = shown.StoredGrade();
      if (weight > 0) m *= weight;
      if (sub.Calc == 1) {
        testCount[i] += CountOf(weight);
        testSum[i] += RoundResultMark(m);
      }
    }
    add(std::move(w));
  }

  // Test columns of the reserved rows: empty for a test nothing counted in.
  for (int r = 0; r < 4; ++r) {
    TResultWrite w = Blank(TResultWrite::TestColumns, ResultReservedRows[r]);
    for (std::size_t i = 0; i < 6; ++i) {
      if (testCount[i] <= 0) continue;
      const TRankPosition& rank = student.TestRanks[i];
      switch (r) {
        case 0: w.Marks[qsizetype(i)] = testSum[i].ToString(); break;
        case 1: w.Marks[qsizetype(i)] = AverageText(testSum[i], testCount[i]); break;
        case 2: w.Marks[qsizetype(i)] = QString::number(rank.ClsRank); break;
        default: w.Marks[qsizetype(i)] = QString::number(rank.StdRank); break;
      }
    }
    add(std::move(w));
  }

  // Period columns of the subjects; counts and sums per period; days present from "HADIR".
  std::array<double, 3> periodCount{};
  std::array<Currency, 3> periodSum{};
  std::array<int, 3> present{-1, -1, -1};
  const std::array<double, 6> testPercents = settings.TestPercents();
  const int lastPeriod = wholeYear ? perYear : perSem1;
  for (const TStdSubject& sub : settings.Subjects) {
    const bool attendance = sub.Subject == kAttendance;
    TResultWrite w = Blank(TResultWrite::PeriodColumns, sub.Subject);
    const THeldTestMarks& held = marks.Of(key, sub.Subject);
    const double weight = WeightOf(student, sub.Subject);
    for (int p = perSem1; p <= lastPeriod; ++p) {
      const auto i = std::size_t(p);
      if (sub.SubType != u"M" && sub.SubType != u"T") {  // a TP level is kept as a mark is
        w.Grades[p] = LastChar(LatestTestGrade(settings, held.Grades, p));
        continue;
      }
      const bool sumMode = (p == perYear ? settings.AllTest : settings.AllTestS) == 1;
      double figure = CalcPeriodAverage(settings, sub.Subject, held.Marks, p, testPercents);
      double testMarks = 0;
      if (sumMode && !attendance && sub.Calc == 1)
        testMarks = SumPeriodMarks(settings, held.Marks, p, periodCount[i], student.ClassPercents.value(sub.Subject));
      if (figure < 0) continue;
      if (attendance) {
        present[i] = int(std::trunc(figure));
        continue;
      }
      const TMarkAndGrade shown = Shown(settings, sub, figure, weight);
      w.Marks[p] = shown.MarkText;
      w.Grades[p] = shown.StoredGrade();
      if (weight > 0) figure *= weight;
      if (sub.Calc != 1) continue;
      if (sumMode) {
        periodSum[i] += Currency::FromDouble(testMarks);
      } else {
        periodCount[i] += CountOf(weight);
        periodSum[i] += RoundResultMark(figure);
      }
    }
    add(std::move(w));
  }

  // Period columns of the reserved rows; the positions "/" the group's size under the period's
  // class and standard ranking switches.
  for (int r = 0; r < 4; ++r) {
    TResultWrite w = Blank(TResultWrite::PeriodColumns, ResultReservedRows[r]);
    for (std::size_t i = 0; i < 3; ++i) {
      if (periodCount[i] <= 0) continue;
      const TRankPosition& rank = student.PeriodRanks[i];
      const int bit = 18 + 2 * int(i);
      switch (r) {
        case 0: w.Marks[qsizetype(i)] = periodSum[i].ToString(); break;
        case 1: w.Marks[qsizetype(i)] = AverageText(periodSum[i], periodCount[i]); break;
        case 2:
          if (TestBit(settings.DefTest, bit))
            w.Marks[qsizetype(i)] = QString::number(rank.ClsRank) + u'/' + QString::number(student.ClassSizes[i]);
          break;
        default:
          if (TestBit(settings.DefTest, bit + 1))
            w.Marks[qsizetype(i)] = QString::number(rank.StdRank) + u'/' + QString::number(student.StandardSizes[i]);
          break;
      }
    }
    add(std::move(w));
  }

  // Attendance: days present from the "HADIR" marks where they exist, else from the register.
  std::array<int, 3> days{};
  for (std::size_t s = 0; s < 2; ++s) {
    if (present[s] < 0) present[s] = student.PresentDays[s];
    days[s] = student.SchoolDays[s];
  }
  if (present[2] < 0) present[2] = present[0] + present[1];
  days[2] = days[0] + days[1];
  TResultWrite hadir = Blank(TResultWrite::PeriodColumns, kAttendance);
  // A period with a semester that has no dates keeps no figure.
  const std::array<bool, 3> dated{student.Dated[0], student.Dated[1], student.Dated[0] && student.Dated[1]};
  for (std::size_t i = 0; i < 3; ++i)
    if (dated[i]) hadir.Marks[qsizetype(i)] = QString::number(present[i]) + u'/' + QString::number(days[i]);
  add(std::move(hadir));

  // Growth: semester 1, semester 2, and semester 2 again for the year.
  const auto growth = [&](const QString& subject, const std::array<double, 2>& v) {
    TResultWrite w = Blank(TResultWrite::PeriodColumns, subject);
    w.Marks = {FloatToStrGeneral(v[0]), FloatToStrGeneral(v[1]), FloatToStrGeneral(v[1])};
    add(std::move(w));
  };
  growth(QStringLiteral("HEIGHT"), student.Height);
  growth(QStringLiteral("WEIGHT"), student.Weight);
  return writes;
}
