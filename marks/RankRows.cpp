/*
 * Turns a student's subject marks into ranking rows, one for each period and test in which he has
 * a figure. Add handles the periods and then the tests; both gather weighted figures subject by
 * subject and hand the sums to RowOf at the end. The same pass feeds the subject statistics and,
 * for some standards, the year grades. Rows, Stats and Grades keep growing from student to
 * student.
 */
#include "RankRows.h"

#include <algorithm>

#include "framework/General.h"
#include "framework/StdSettings.h"
#include "framework/kvMarkFuc.h"
#include "framework/kvStdStat.h"
#include "platform/data/Dataset.h"

namespace {
// What a student gathers for one period or test while his subjects are read.
struct TAccumulator {
  double total = 0;
  double count = 0;  // a weighted subject counts its weight, at most 1
  int fails = 0;     // top subjects below the pass level
  std::array<double, 5> prio{};
};

// A period or test figure as the ranking keeps it: four decimals (halves to even), then two
// (halves away from zero), on the fixed-point type.
double FigureOf(double value) { return RoundCurrency(Currency::FromDouble(value), 2).ToDouble(); }

// Both ranking passes use this test, so a subject it rejects adds nothing to the rows, the
// statistics or the grades.
bool RankedSubject(const TStdSubject& s) { return s.Calc == 1 && s.NoAnlys == 0; }

// Divides by the count, so callers must pass one above 0. A mark of 80 at 50 percent and a 70
// without a weight give (40 + 70) / 1.5 = 73.333.
TRankRow RowOf(const TRankStudent& student, const TStandardSettings& settings, const TAccumulator& acc) {
  TRankRow row;
  row.StuID = student.Code;
  row.Standard = student.Standard();
  row.Class = student.Class;
  row.SeqNo = student.SeqNo;
  row.Group = settings.TopSubj == 1 && acc.fails > 0 ? QStringLiteral("B") : QStringLiteral("A");
  row.Mark = RoundFloat(acc.total / acc.count, 3);
  row.Prio = acc.prio;
  return row;
}
}  // namespace

// Table numbers start at 0 for the periods and at kRankFirstTest for the tests, and each name
// series counts from 1.
QString RankTableName(int table) {
  return table < kRankFirstTest ? QStringLiteral("StuRank%1").arg(table + 1)
                                : QStringLiteral("StuTsRnk%1").arg(table - kRankFirstTest + 1);
}

QString RankGroupColumn(int table) {
  return QStringLiteral("Group%1").arg(table < kRankFirstTest ? table + 1 : table - kRankFirstTest + 1);
}

QString RankOmitColumn(int table) {
  return table < kRankFirstTest ? QStringLiteral("SmesNo%1").arg(table + 1)
                                : QStringLiteral("TestNo%1").arg(table - kRankFirstTest + 1);
}

// Closing the first semester shuts its own table and tests 1 to 3, whatever their flags say; tests
// 4 to 6 depend on their own flag alone.
bool TRankClosed::TableClosed(int table) const {
  if (table == 0) return Sm1;
  if (table < kRankFirstTest) return false;
  const int test = table - kRankFirstTest + 1;
  return (test <= 3 && Sm1) || Ts[std::size_t(test - 1)];
}

// AM is a running sum here, with TS the number of marks in it.
void TStatFigures::Add(double mark) {
  if (HM < mark) HM = mark;
  if (LM > mark) LM = mark;
  AM += mark;
  TS += 1;
}

TRankRowBuilder::TRankRowBuilder(Dataset& marks, TRankClosed closed, QHash<QString, int> classSubjectPercents)
    : marks_(marks), closed_(closed), percents_(std::move(classSubjectPercents)) {}

const TTestMarks& TRankRowBuilder::MarksOf(const QString& stuId, const QString& subject) const {
  return marks_.Of(stuId, subject).Marks;
}

// The tab keeps the two parts apart, so different pairs cannot run together into one key.
QString TRankRowBuilder::ClassSubjectKey(const QString& cls, const QString& subject) { return cls + u'\t' + subject; }

// A pair without a percentage gives 0, which the callers treat as unweighted and count as 1.
double TRankRowBuilder::Weight(const QString& cls, const QString& subject) const {
  return percents_.value(ClassSubjectKey(cls, subject), 0) / 100.0;
}

void TRankRowBuilder::Add(const TRankStudent& student, const TStandardSettings& settings) {
  AddPeriods(student, settings);
  AddTests(student, settings);
}

void TRankRowBuilder::AddPeriods(const TRankStudent& student, const TStandardSettings& settings) {
  const TResultDef& def = settings;
  const QString standard = student.Standard();
  const std::array<double, 6> testPercents = settings.TestPercents();
  const bool yearGrades = standard == u"4" || standard == u"5" || standard == u"6";
  std::array<TAccumulator, 3> acc{};
  for (const TStdSubject& subject : settings.Subjects) {
    if (!RankedSubject(subject)) continue;
    const double w = Weight(student.Class, subject.Subject);
    const int classPercent = percents_.value(ClassSubjectKey(student.Class, subject.Subject), 0);
    const TTestMarks& marks = MarksOf(student.Code, subject.Subject);
    for (int p = perSem1; p <= perYear; ++p) {
      // The year and the semesters each have their own switch between summing the tests and
      // averaging them.
      const bool sumMode = (p == perYear ? settings.AllTest : settings.AllTestS) == 1;
      double tests = 0;
      double f = sumMode ? SumPeriodMarks(def, marks, p, tests, classPercent)
                         : CalcPeriodAverage(def, subject.Subject, marks, p, testPercents);
      // A negative figure means there is none. Skipping it before the count is raised keeps it
      // from pulling the average down.
      if (f < 0) continue;
      // Kept for the grade below, which is looked up on the figure before the weight shrinks it.
      const double unweighted = f;
      TAccumulator& a = acc[std::size_t(p)];
      if (sumMode) {
        a.count += tests;
      } else {
        if (w > 0) {
          f *= w;
          // A weight above 100 percent raises the figure but still counts as one subject.
          a.count += std::min(1.0, w);
        } else {
          a.count += 1;
        }
        f = FigureOf(f);
      }
      a.total += f;
      if (subject.TopSubj == 1) {
        // A sum over several tests is brought back to one test before it is held against the pass
        // level: 150 over 3 tests is judged as 50.
        const double pass = sumMode && tests > 0 ? RoundFloat(f / tests, 3) : f;
        if (settings.PassLev > pass) a.fails += 1;
      }
      if (settings.PrioSubj == 1 && subject.PrioOrd >= 1 && subject.PrioOrd <= 5) a.prio[std::size_t(subject.PrioOrd - 1)] = f;
      // The period is added to the first semester's index, so the three period entries of TStdStat
      // must stay consecutive.
      if (settings.SubjHLM == 1)
        Stats[standard][subject.Subject][std::size_t(TStdStat::Smes1) + std::size_t(p)].Add(f);
      // The column joins the subject's last digit and the standard: MA04 in standard 5 gives
      // "M4Gred5".
      if (p == perYear && yearGrades && (subject.Subject == u"MA01" || subject.Subject == u"MA04"))
        Grades.push_back({student.Code, QStringLiteral("M%1Gred%2").arg(subject.Subject.right(1), standard),
                          GradeFromTable(settings.Grades, unweighted)});
    }
  }
  // Done after the loop: a closed first semester gets no row, yet its figures are already in the
  // statistics.
  if (closed_.Sm1) acc[0].count = 0;
  for (int p = 0; p < 3; ++p)
    if (acc[std::size_t(p)].count > 0) Rows[std::size_t(p)].push_back(RowOf(student, settings, acc[std::size_t(p)]));
}

void TRankRowBuilder::AddTests(const TRankStudent& student, const TStandardSettings& settings) {
  const TResultDef& def = settings;
  const QString standard = student.Standard();
  std::array<TAccumulator, 6> acc{};
  for (const TStdSubject& subject : settings.Subjects) {
    if (!RankedSubject(subject)) continue;
    const double w = Weight(student.Class, subject.Subject);
    const TTestMarks& marks = MarksOf(student.Code, subject.Subject);
    for (int t = 1; t <= 6; ++t) {
      // Tests 1 to 3 are read as part of the first semester, 4 to 6 as part of the second.
      double m = GetPeriodTestMark(def, t, marks, t <= 3 ? perSem1 : perSem2);
      if (m < 0) continue;
      TAccumulator& a = acc[std::size_t(t - 1)];
      if (w > 0) {
        m *= w;
        a.count += std::min(1.0, w);
      } else {
        a.count += 1;
      }
      m = FigureOf(m);
      a.total += m;
      if (subject.TopSubj == 1 && settings.PassLev > m) a.fails += 1;
      if (settings.PrioSubj == 1 && subject.PrioOrd >= 1 && subject.PrioOrd <= 5) a.prio[std::size_t(subject.PrioOrd - 1)] = m;
      if (settings.SubjHLM == 1) Stats[standard][subject.Subject][std::size_t(StdStatOfTest(t))].Add(m);
    }
  }
  for (int t = 1; t <= 6; ++t) {
    const int table = kRankFirstTest + t - 1;
    // A zero count is skipped because RowOf would divide by it. As with the periods, a closed test
    // loses only its row, not its statistics.
    if (closed_.TableClosed(table) || acc[std::size_t(t - 1)].count <= 0) continue;
    Rows[std::size_t(table)].push_back(RowOf(student, settings, acc[std::size_t(t - 1)]));
  }
}
