/*
 * Turns stored test marks into period marks, sums and averages, and looks up grades, ranks and
 * reward levels, keeping no state between calls. The period arithmetic is written once, in
 * templates that ask a callable for test n's mark, so a detail-mark dataset and an array held by
 * the caller follow the same rules. TestCounts decides first whether a test takes part in the
 * period. The dataset variants search with Locate, so they move the cursor of the caller's
 * dataset. Table and column names placed in SQL text come from fixed lists or range-checked
 * numbers, while values are bound as parameters.
 */
#include "kvMarkFuc.h"

#include "framework/kvReadFuc.h"

#include <QSqlQuery>
#include <QStringList>
#include <cmath>

#include "General.h"
#include "platform/data/Dataset.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

namespace {
// The few calls that name a table take it from a fixed list.
QString CheckTable(const QString& table, std::initializer_list<const char*> allowed) {
  // The match ignores case but returns the list's own spelling, so the caller's text never reaches
  // the SQL. A table name cannot be bound as a parameter, which is why it needs this check.
  for (const char* a : allowed)
    if (table.compare(QLatin1String(a), Qt::CaseInsensitive) == 0) return QLatin1String(a);
  throw EQuorvelError(QStringLiteral("Unknown table: ") + table);
}

// Every function that reads a ranking table passes its name through here, so a new ranking table
// must be added to this list before it can be used.
QString RankTable(const QString& table) {
  return CheckTable(table, {"StuRank1", "StuRank2", "StuRank3", "StuTsRnk1", "StuTsRnk2", "StuTsRnk3", "StuTsRnk4",
                            "StuTsRnk5", "StuTsRnk6"});
}

// Positions the detail-mark dataset on (StuID, Subject, TestNo); the mark or nullopt.
std::optional<double> DetailMark(Dataset& marks, const QString& stuId, const QString& subject, int testNo) {
  // The search moves the dataset's cursor and does not put it back. A caller looping over the same
  // dataset would lose its place.
  if (!marks.Locate(QStringLiteral("StuID;Subject;TestNo"), QVariantList{stuId, subject, testNo})) return std::nullopt;
  const QVariant v = marks.FieldValue(QStringLiteral("Mark"));
  if (v.isNull()) return std::nullopt;
  return v.toDouble();
}

// Gives an empty string when the student has no row for the subject, so the caller cannot tell a
// missing row from an empty field.
QString MarkSheetField(Dataset& markSheet, const QString& stuId, const QString& subject, const QString& field) {
  if (!markSheet.Locate(QStringLiteral("StuID;Subject"), QVariantList{stuId, subject})) return {};
  return markSheet.FieldByName(field).AsString();
}

// The field name is inserted into the SQL text unchecked, so callers must pass only names they
// built themselves from a checked number. The year is bound as text.
QString MarkSheetQuery(DbConnection& db, const QString& field, const QString& stuId, const QString& subject, int year) {
  const QVariant v = db.Scalar(QStringLiteral("SELECT %1 FROM Marksheet WHERE StuID=? AND Subject=? AND SmesYear=?").arg(field),
                               {stuId, subject, QString::number(year)});
  return v.isNull() ? QString() : v.toString();
}

// The comparison is exact: a lower-case "m" is not a mark kind and so selects the grade column.
bool IsMarkKind(const QString& kind) { return kind == u"M" || kind == u"T"; }

// The query must select the lower and upper bound as its first two columns. Both are read as whole
// numbers, and the bands keep the query's row order.
int LevelOfBands(DbConnection& db, const QString& sql, const QVariantList& params, int value) {
  QSqlQuery q = db.Execute(sql, params);
  QList<QPair<int, int>> bands;
  while (q.next()) bands.append({q.value(0).toInt(), q.value(1).toInt()});
  return RewardLevelOf(bands, value);
}
}  // namespace

TResultDef TResultDef::FromDataset(const Dataset& resultDef) {
  TResultDef d;
  // With a closed or empty dataset the defaults stay. DefTest is then 0, so no test counts in any
  // period.
  if (resultDef.Active() && !resultDef.IsEmpty()) {
    d.DefTest = resultDef.FieldValue(QStringLiteral("DEFTEST")).toInt();
    d.AllTestP = resultDef.FieldValue(QStringLiteral("ALLTESTP")).toInt();
    d.SubjTyAvr = resultDef.FieldValue(QStringLiteral("SUBJTYAVR")).toInt();
  }
  return d;
}

TResultDef TResultDef::Load(DbConnection& db, const QString& standard) {
  TResultDef d;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT DEFTEST, ALLTESTP, SUBJTYAVR FROM RESULTDEF WHERE STANDARD=?"), {standard});
  // A standard without a RESULTDEF row gets the same all-zero defaults as FromDataset gives for an
  // empty dataset.
  if (q.next()) {
    d.DefTest = q.value(0).toInt();
    d.AllTestP = q.value(1).toInt();
    d.SubjTyAvr = q.value(2).toInt();
  }
  return d;
}

bool TestCounts(int defTest, int testNo, int period) {
  // Each period owns six bits of defTest. Test 2 is bit 1 in semester 1, bit 7 in semester 2 and
  // bit 13 in the year. Any period other than the two semesters is taken as the year. testNo must
  // be 1 to 6, or the bit falls into a neighbouring period: test 7 of semester 1 would read bit 6,
  // which is test 1 of semester 2.
  const int bit = period == perSem1 ? testNo - 1 : period == perSem2 ? testNo + 5 : testNo + 11;
  return TestBit(defTest, bit);
}

std::array<double, 6> LoadTestPercents(DbConnection& db, const QString& standard) {
  // The braces set all six weights to 0, so a test without a TestFile row counts as unweighted.
  std::array<double, 6> p{};
  QSqlQuery q = db.Execute(QStringLiteral("SELECT TestNo, Percent FROM TestFile WHERE Standard=?"), {standard});
  while (q.next()) {
    const int n = q.value(0).toInt();
    // Test numbers outside 1 to 6 are skipped, as they would index past the array.
    if (n >= 1 && n <= 6) p[std::size_t(n - 1)] = q.value(1).toDouble();
  }
  return p;
}

double LoadClassSubjectPercent(DbConnection& db, const QString& cls, const QString& subject) {
  return db.Scalar(QStringLiteral("SELECT Percent FROM ClassD WHERE Code=? AND Subject=?"), {cls, subject}).toDouble();
}

QString GetTestMarkOrGrade(const QString& stuId, const QString& subject, const QString& kind, Dataset& markSheet, int testNo) {
  return MarkSheetField(markSheet, stuId, subject, QStringLiteral("T%1").arg(testNo) + (IsMarkKind(kind) ? u'M' : u'G'));
}

QString QueryTestMarkOrGrade(DbConnection& db, const QString& stuId, const QString& subject, const QString& kind, int year, int testNo) {
  // The number becomes part of the column name, so one outside 1 to 6 returns an empty string
  // before any SQL is built.
  if (testNo < 1 || testNo > 6) return {};
  return MarkSheetQuery(db, QStringLiteral("T%1").arg(testNo) + (IsMarkKind(kind) ? u'M' : u'G'), stuId, subject, year);
}

QString GetSemMarkOrGrade(const QString& stuId, const QString& subject, const QString& kind, Dataset& markSheet, int n) {
  return MarkSheetField(markSheet, stuId, subject, QStringLiteral("S%1").arg(n) + (IsMarkKind(kind) ? u'M' : u'G'));
}

QString QuerySemMarkOrGrade(DbConnection& db, const QString& stuId, const QString& subject, const QString& kind, int year, int n) {
  // Only S1 to S3 are accepted, for the same reason as the test number in QueryTestMarkOrGrade.
  if (n < 1 || n > 3) return {};
  return MarkSheetQuery(db, QStringLiteral("S%1").arg(n) + (IsMarkKind(kind) ? u'M' : u'G'), stuId, subject, year);
}

double LookupStoredMark(DbConnection& db, const QString& stuId, const QString& subject, const QString& column, int year) {
  static const QStringList columns{"T1", "T2", "T3", "T4", "T5", "T6", "S1", "S2", "S3"};
  const QString col = column.toUpper();
  // The column goes into the SQL text, so only listed names pass. An unknown one gives -1, the
  // same answer as a missing mark.
  if (!columns.contains(col)) return -1;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT %1M FROM Marksheet WHERE StuID=? AND Subject=? AND SmesYear=?").arg(col),
                           {stuId, subject, QString::number(year)});
  if (!q.next()) return -1;
  QString text = q.value(0).toString().trimmed();
  if (text.isEmpty()) return -1;
  // One leading star is removed before the conversion. A star with nothing after it leaves empty
  // text, which fails to convert and raises the error below instead of giving -1.
  if (text.startsWith(u'*')) text = text.mid(1);
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid mark").arg(text));
  return v;
}

namespace {
// The period arithmetic, over a source of test marks: mark(n) is test n's mark or nullopt.
template <class MarkOf>
double PeriodTestMark(const TResultDef& def, int testNo, MarkOf mark, int period) {
  // The period is checked before the mark is fetched, so a test that does not count gives -2 even
  // if it has a mark, and the dataset is not searched for it.
  if (!TestCounts(def.DefTest, testNo, period)) return -2;
  const std::optional<double> m = mark(testNo);
  return m && *m >= 0 ? *m : -1;
}

// Adds up the counted marks, scaled by the class-subject percentage when that applies. At 50
// percent a mark of 75 adds 37.5 to the sum and 0.5 to testCount, so dividing the two still gives
// 75.
template <class MarkOf>
double PeriodSum(const TResultDef& def, MarkOf mark, int period, double& testCount, double classSubjectPercent) {
  double sum = 0;
  // A weight of 0 means unweighted. A percentage of 0, which is also what a missing ClassD row
  // gives, therefore leaves marks whole instead of wiping them out.
  const double w = def.AllTestP == 1 && classSubjectPercent != 0 ? classSubjectPercent / 100.0 : 0.0;
  for (int n = 1; n <= 6; ++n) {
    if (!TestCounts(def.DefTest, n, period)) continue;
    double m = mark(n).value_or(-1);
    // A missing or negative mark adds neither to the sum nor to the count, so an absence does not
    // lower the result.
    if (m < 0) continue;
    if (w > 0) {
      // The count never grows by more than one for a test. At 120 percent a mark of 80 adds 96 to
      // the sum but only 1 to the count.
      testCount += std::min(1.0, w);
      // Each weighted mark is rounded to two decimals before it is added, so the total is a sum of
      // rounded values. Rounding only at the end could give a different total.
      m = RoundCurrency(Currency::FromDouble(m * w), 2).ToDouble();
    } else {
      testCount += 1;
    }
    sum += m;
  }
  return sum;
}

// Gathers the counted marks into two halves, tests 1 to 3 and 4 to 6, averages each half and then
// joins them. "HADIR" ignores the test weights, and its halves are added together rather than
// averaged.
template <class MarkOf>
double PeriodAverage(const TResultDef& def, const QString& subject, MarkOf mark, int period,
                     const std::array<double, 6>& testPercents) {
  const bool attendance = subject.compare(QStringLiteral("HADIR"), Qt::CaseInsensitive) == 0;
  struct Half {
    double sum = 0, weight = 0, plainSum = 0;
    int count = 0;
  } halves[2];
  bool weighted = false;
  for (int n = 1; n <= 6; ++n) {
    if (!TestCounts(def.DefTest, n, period)) continue;
    const std::optional<double> m = mark(n);
    if (!m || *m < 0) continue;
    const double d = attendance ? 0.0 : testPercents[std::size_t(n - 1)];
    weighted = d > 0;  // the last counted test decides
    Half& h = halves[n <= 3 ? 0 : 1];
    // A weighted mark adds its share. Marks 80 at 30 percent and 60 at 70 percent add 24 and 42,
    // which is 66 over a weight of 100. If only the first was sat, 24 * 100 / 30 gives back 80.
    h.sum += d == 0 ? *m : d * *m / 100.0;
    h.plainSum += *m;
    if (d > 0) h.weight += d;
    h.count += 1;
  }
  // This must stay ahead of the year's mean below, which divides by the two counts together.
  if (halves[0].count == 0 && halves[1].count == 0) return -1;
  double first = halves[0].sum, second = halves[1].sum;
  // For the year with SubjTyAvr 1 the halves stay as sums. "HADIR" then returns the year's total:
  // 20 and 22 in the first half and 18 in the second give 60, where the averaging path would give
  // 21 + 18 = 39.
  if (!(period == perYear && def.SubjTyAvr == 1)) {
    auto average = [&](const Half& h) {
      if (weighted) {
        // An empty half has a sum of 0 and a weight of 0. Returning the sum avoids dividing zero
        // by zero.
        if (h.count == 0) return h.sum;
        // A half whose counted tests carry no weight at all is averaged plainly rather than
        // divided by a zero weight total.
        return h.weight > 0 ? h.sum * 100.0 / h.weight : h.plainSum / h.count;
      }
      return h.count > 1 ? h.sum / h.count : h.sum;
    };
    first = average(halves[0]);
    second = average(halves[1]);
  }
  // The year as one mean over the counted tests: unweighted marks 80 and 60 in the first half and
  // 90 in the second give 230 / 3, about 76.67. Averaging by halves would give (70 + 90) / 2 = 80.
  if (period == perYear && def.SubjTyAvr != 0 && !attendance)
    return (halves[0].sum + halves[1].sum) / (halves[0].count + halves[1].count);
  // The halves are averaged only when both have marks. Otherwise the empty half is 0 and the
  // addition below returns the other half unchanged, so a student with one half is not marked
  // down.
  if (halves[0].count > 0 && halves[1].count > 0 && !attendance) return (first + second) / 2;
  return first + second;
}

// The returned callable refers to the caller's array and does not copy it, so it must not outlive
// the array. The index is not checked: n must be 1 to 6.
auto HeldMarks(const TTestMarks& marks) {
  return [&marks](int n) { return marks[std::size_t(n - 1)]; };
}
// The callable holds references to the dataset and to both keys, so it is meant to be used up
// within the calling expression. Each call moves the dataset's cursor.
auto DatasetMarks(Dataset& marks, const QString& stuId, const QString& subject) {
  return [&marks, &stuId, &subject](int n) { return DetailMark(marks, stuId, subject, n); };
}
}  // namespace

double GetPeriodTestMark(const TResultDef& def, int testNo, const QString& stuId, const QString& subject, Dataset& marks, int period) {
  return PeriodTestMark(def, testNo, DatasetMarks(marks, stuId, subject), period);
}

double GetPeriodTestMark(const TResultDef& def, int testNo, const TTestMarks& marks, int period) {
  return PeriodTestMark(def, testNo, HeldMarks(marks), period);
}

QString GetPeriodTestGrade(const TResultDef& def, int testNo, const QString& stuId, const QString& subject, Dataset& marks, int period) {
  if (!TestCounts(def.DefTest, testNo, period)) return {};
  if (!marks.Locate(QStringLiteral("StuID;Subject;TestNo"), QVariantList{stuId, subject, testNo})) return {};
  return marks.FieldByName(QStringLiteral("Grade")).AsString();
}

QString GetPeriodTestGrade(const TResultDef& def, int testNo, const TTestGrades& grades, int period) {
  // The range test protects the array index. TestCounts alone does not, because a number outside 1
  // to 6 can land on a bit that belongs to another period.
  if (testNo < 1 || testNo > 6 || !TestCounts(def.DefTest, testNo, period)) return {};
  return grades[std::size_t(testNo - 1)];
}

QString LatestTestGrade(const TResultDef& def, const TTestGrades& grades, int period) {
  QString latest;
  for (int n = 1; n <= 6; ++n) {
    const QString g = GetPeriodTestGrade(def, n, grades, period);
    // Later tests overwrite earlier ones, but an empty grade does not. Grades B, empty, C, empty
    // give C when all four tests count.
    if (!g.isEmpty()) latest = g;
  }
  return latest;
}

QString LatestTestGrade(const TResultDef& def, const QString& stuId, const QString& subject, Dataset& marks, int period) {
  QString latest;
  for (int n = 1; n <= 6; ++n) {
    const QString g = GetPeriodTestGrade(def, n, stuId, subject, marks, period);
    if (!g.isEmpty()) latest = g;
  }
  return latest;
}

QString LatestTestGradeByQuery(const TResultDef& def, const QString& stuId, const QString& subject, int year, SqlQuery& query,
                               int period) {
  QString latest;
  for (int n = 1; n <= 6; ++n) {
    // Tests that do not count are skipped before the query is touched, which saves opening it for
    // them.
    if (!TestCounts(def.DefTest, n, period)) continue;
    // The query is closed first so that Open runs again with the new test's parameters. After the
    // loop it stays open on the last counted test.
    query.Close();
    query.SetParam(QStringLiteral("sSubject"), subject);
    query.SetParam(QStringLiteral("iTestYear"), year);
    query.SetParam(QStringLiteral("iTestNo"), n);
    query.SetParam(QStringLiteral("sStuID"), stuId);
    query.Open();
    const QString g = query.IsEmpty() ? QString() : query.FieldByName(QStringLiteral("Grade")).AsString();
    if (!g.isEmpty()) latest = g;
  }
  return latest;
}

double SumPeriodMarks(const TResultDef& def, const QString& stuId, const QString& subject, Dataset& marks, int period,
                      double& testCount, double classSubjectPercent) {
  return PeriodSum(def, DatasetMarks(marks, stuId, subject), period, testCount, classSubjectPercent);
}

double SumPeriodMarks(const TResultDef& def, const TTestMarks& marks, int period, double& testCount, double classSubjectPercent) {
  return PeriodSum(def, HeldMarks(marks), period, testCount, classSubjectPercent);
}

double CalcPeriodAverage(const TResultDef& def, const QString& stuId, const QString& subject, Dataset& marks, int period,
                         const std::array<double, 6>& testPercents) {
  return PeriodAverage(def, subject, DatasetMarks(marks, stuId, subject), period, testPercents);
}

double CalcPeriodAverage(const TResultDef& def, const QString& subject, const TTestMarks& marks, int period,
                         const std::array<double, 6>& testPercents) {
  return PeriodAverage(def, subject, HeldMarks(marks), period, testPercents);
}

QList<TGradeBand> LoadGradeBands(DbConnection& db, const QString& table, const QString& standard) {
  // This is the one loader for all three band tables. Some of its callers narrow the list further
  // before they reach it.
  const QString t = CheckTable(table, {"GradeTbl", "TPGradeTbl", "GrdTblCc"});
  QList<TGradeBand> bands;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Grade, MarkFrom, MarkTo FROM %1 WHERE Standard=? ORDER BY Grade").arg(t), {standard});
  while (q.next()) bands.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble()});
  return bands;
}

QString GradeFromTable(const QList<TGradeBand>& bands, double mark) {
  // The fraction is cut off so that a mark cannot fall between whole-number bands. With bands 60
  // to 79 and 80 to 100, a mark of 79.6 is looked up as 79 instead of matching neither. Where
  // bands overlap, the first in the list wins.
  const int value = int(std::trunc(mark));
  for (const TGradeBand& b : bands)
    if (b.MarkFrom <= value && value <= b.MarkTo) return b.Grade;
  return {};
}

// The comparison is exact, so "a" is not found in a table that holds "A" and gives 0. The position
// depends on the order of the list, which LoadGradeBands sorts by grade.
int GradeOrdinal(const QList<TGradeBand>& bands, const QString& grade) {
  for (qsizetype i = 0; i < bands.size(); ++i)
    if (bands.at(i).Grade == grade) return int(i) + 1;
  return 0;
}

QString GradeFromTable(DbConnection& db, const QString& table, const QString& standard, double mark) {
  // The shorter list refuses GrdTblCc here although LoadGradeBands accepts it. That table is
  // reached through CcGradeFromTable and CcGradeOrdinal.
  return GradeFromTable(LoadGradeBands(db, CheckTable(table, {"GradeTbl", "TPGradeTbl"}), standard), mark);
}

int GradeOrdinal(DbConnection& db, const QString& table, const QString& grade, const QString& standard) {
  return GradeOrdinal(LoadGradeBands(db, CheckTable(table, {"GradeTbl", "TPGradeTbl"}), standard), grade);
}

QString CcGradeFromTable(DbConnection& db, const QString& standard, double mark) {
  return GradeFromTable(LoadGradeBands(db, QStringLiteral("GrdTblCc"), standard), mark);
}

int CcGradeOrdinal(DbConnection& db, const QString& grade, const QString& standard) {
  return GradeOrdinal(LoadGradeBands(db, QStringLiteral("GrdTblCc"), standard), grade);
}

QString SegakGradeFromTable(DbConnection& db, int score, const QString& testType, const QString& standard, const QString& sex) {
  const bool male = sex == u"L";
  QSqlQuery q = db.Execute(
      QStringLiteral("SELECT MFrom, MTo, FFrom, FTo, Grade FROM SegakGrd WHERE SG_Typ=? AND Standard=? ORDER BY Grade"),
      {testType, standard});
  while (q.next()) {
    // Columns 0 and 1 hold the boys' range, 2 and 3 the girls'. Changing the order of the SELECT
    // list would silently swap them.
    const double from = q.value(male ? 0 : 2).toDouble(), to = q.value(male ? 1 : 3).toDouble();
    if (from <= score && score <= to) return q.value(4).toString();
  }
  return {};
}

int NilamLevelByBooks(DbConnection& db, const QString& table, int books, const QString& standard) {
  const QString t = CheckTable(table, {"NilamRew", "Nilam2020Rew"});
  // JFrom and JTo bound the number of books. NilamLevelByMarks works the same way on RFrom and
  // RTo.
  return LevelOfBands(db, QStringLiteral("SELECT JFrom, JTo FROM %1 WHERE Standard=? ORDER BY Prize").arg(t), {standard}, books);
}

int NilamLevelByMarks(DbConnection& db, const QString& table, int marks, const QString& standard) {
  const QString t = CheckTable(table, {"NilamRew", "Nilam2020Rew"});
  return LevelOfBands(db, QStringLiteral("SELECT RFrom, RTo FROM %1 WHERE Standard=? ORDER BY Prize").arg(t), {standard}, marks);
}

int GetStudentRank(DbConnection& db, const QString& table, const QString& stuId, const QString& kind) {
  QSqlQuery q = db.Execute(QStringLiteral("SELECT ClsRank, StdRank FROM %1 WHERE StuID=?").arg(RankTable(table)), {stuId});
  // The result 0 stands for an unranked student, so callers must not treat it as a place ahead of
  // rank 1.
  if (!q.next()) return 0;
  return q.value(kind == u"C" ? 0 : 1).toInt();
}

double GetRankTableMark(DbConnection& db, const QString& table, const QString& stuId) {
  // A student without a row also gives 0, since an empty result converts to 0. It cannot be told
  // apart from a stored mark of 0.
  return db.Scalar(QStringLiteral("SELECT Mark FROM %1 WHERE StuID=?").arg(RankTable(table)), {stuId}).toDouble();
}

double MarkAtClassRankEnd(DbConnection& db, const QString& table, const QString& cls, const QString& direction) {
  // Rank 1 is the best, so ascending order puts the top student first and "D" puts the largest
  // rank number first. A class with no rows gives 0.
  const QString order = direction == u"D" ? QStringLiteral(" DESC") : QString();
  return db.Scalar(QStringLiteral("SELECT FIRST 1 Mark FROM %1 WHERE Class=? ORDER BY ClsRank%2").arg(RankTable(table), order), {cls})
      .toDouble();
}

double MarkAtStandardRankEnd(DbConnection& db, const QString& table, const QString& standard, const QString& direction) {
  const QString order = direction == u"D" ? QStringLiteral(" DESC") : QString();
  return db.Scalar(QStringLiteral("SELECT FIRST 1 Mark FROM %1 WHERE Standard=? ORDER BY StdRank%2").arg(RankTable(table), order),
                   {standard})
      .toDouble();
}

QString MarkRangeFault(const QString& subType, const QString& subject, double mark) {
  // The finite checks come first because the "HADIR" rule below accepts a number of any size and
  // would otherwise let these values through.
  if (std::isnan(mark)) return QStringLiteral("Mark is not a number !");
  if (!std::isfinite(mark)) return QStringLiteral("Mark is not a finite number !");
  if (subType.trimmed().toUpper() == QLatin1String("T")) {
    // Level 0 and fractions such as 3.5 are refused. The type is tested before the subject, so
    // this rule also holds for a "HADIR" subject of type "T".
    if (mark == -1 || (mark >= 1 && mark <= 6 && mark == std::floor(mark))) return {};
    return QStringLiteral("TP Marks should be in the range from -1 or 1 to 6 only !");
  }
  if (subject.trimmed() == QLatin1String("HADIR") || (mark >= -1 && mark <= 100)) return {};
  return QStringLiteral("Marks should be in the range from -1 to 100 only !");
}

bool IsGradeSubjectType(const QString& subType) {
  const QString t = subType.trimmed().toUpper();
  // An empty or unknown type is also neither "M" nor "T", so such a subject is treated as graded
  // by letter.
  return t != QLatin1String("M") && t != QLatin1String("T");
}

QVariant StoredGrade(const QString& grade) {
  // Trimming is used only for the test. A grade that has letters is stored exactly as given, so
  // blanks must be removed beforehand with GradeAsTyped.
  return grade.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(grade);
}

QString GradeAsTyped(const QString& grade) { return grade.trimmed().toUpper(); }

QStringList GradeLineFaults(const std::optional<double>& mark, const QString& grade) {
  QStringList faults;
  if (mark && *mark != 0 && *mark != -1) faults << QStringLiteral("The subject should not have Mark !");
  // The length test is needed because contains looks for a substring: "BC" would otherwise pass.
  // Lower case and surrounding blanks are faults here, so imported grades go through GradeAsTyped
  // first. Both faults can be reported for one line.
  if (!grade.isEmpty() && !(grade.size() == 1 && QStringLiteral("ABCDEF").contains(grade)))
    faults << QStringLiteral("Grade should be A, B, C, D, E or F only !");
  return faults;
}
