/*
 * Turns mark, UPSR and student rows into chart groups. The public functions build a WHERE
 * condition and add the class limit; CountMarks and CountUpsr then run the query and fold its
 * rows, while the student counts do this themselves. Rows arrive ordered by class and a new group
 * opens when the label differs from the last one's, so the ORDER BY is part of the algorithm. The
 * optional out parameters give the number of rows or students read, which can exceed the sum of
 * the counts.
 */
#include "ChartCounts.h"

#include <QMap>
#include <QSqlQuery>

#include "framework/ResultCalc.h"
#include "framework/StdSettings.h"
#include "framework/UpsrPapers.h"
#include "framework/kvMarkFuc.h"
#include "platform/db/Connection.h"

namespace chartcounts {

namespace {

// The position 1..6 of a mark line's grade; 0 when it counts nowhere.
int MarkPosition(const TStandardSettings& settings, const QString& subject, const QVariant& mark, const QString& grade) {
  const TStdSubject* ss = settings.FindSubject(subject);
  if (!ss) return 0;
  // Graded afresh from the mark, whatever letter is stored. A null mark goes in as -1 to keep it
  // apart from a real mark of 0.
  if (ss->SubType == u"M") return GradeOrdinal(settings.Grades, GradeFromTable(settings.Grades, mark.isNull() ? -1 : mark.toDouble()));
  if (ss->SubType == u"T") {
    // A TP level is graded as every card and sheet grades it.
    const double level = mark.isNull() ? -1 : mark.toDouble();
    // A null or negative level stops here with 0, so it is never given a grade.
    return level < 0 ? 0 : GradeOrdinal(settings.TPGrades, FormatMarkAndGrade(settings, level, ss->SubType).StoredGrade());
  }
  return GradeOrdinal(settings.Grades, grade);
}

// Mark lines (Class, Mark, Grade) grouped by class, or all together (label empty).
QList<TChartGroup> CountMarks(DbConnection& db, const QString& where, QVariantList params, const QString& subject,
                              bool perClass, int* rows, const TClassLimit& limit) {
  // Loaded for all standards at once, because a class range may run from one standard into
  // another.
  const QMap<QString, TStandardSettings> standards = TStandardSettings::LoadAll(db);
  // Must come before Execute: And is handed params, and its condition stands last in the WHERE, so
  // any values it adds have to follow those of `where`.
  const QString mine = limit.And(QStringLiteral("Class"), params);
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, Mark, Grade FROM MarkShD WHERE ") + where + mine +
                               QStringLiteral(" ORDER BY Class, StuID"),
                           params);
  QList<TChartGroup> out;
  int n = 0;
  while (q.next()) {
    // Counts each row read, also one whose grade counts nowhere.
    ++n;
    const QString cls = q.value(0).toString().trimmed();
    const QString label = perClass ? cls : QString();
    // Rows of 3A, 3A, 3B open two groups; with perClass false the label stays empty and one group
    // takes them all. A class whose lines count nowhere still gets its group of zeros.
    if (out.isEmpty() || out.last().Label != label) out.append({label, QList<int>(6, 0)});
    // The first character of the class code is its standard: "3B" is graded by the settings of
    // "3".
    const int p = MarkPosition(standards.value(cls.left(1)), subject, q.value(1), q.value(2).toString());
    // Positions 1..6 become indexes 0..5; the 0 of an uncounted line must not reach the list.
    if (p >= 1 && p <= 6) ++out.last().Counts[p - 1];
  }
  if (rows) *rows = n;
  return out;
}

// A column name cannot be a bound parameter, so an unknown field falls back to a known column
// instead of going into the SQL text.
QString PaperColumn(const QString& paperField) {
  const TUpsrPaper* p = FindUpsrPaper(paperField);
  return p ? p->Field : QStringLiteral("UPSRB1");  // the column always comes from the fixed table
}

QList<TChartGroup> CountUpsr(DbConnection& db, const QString& where, QVariantList params, const QString& paperField,
                             bool perClass, const QString& label, int* rows, const TClassLimit& limit) {
  const QString mine = limit.And(QStringLiteral("Class"), params);
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, ") + PaperColumn(paperField) + QStringLiteral(" FROM Student WHERE ") +
                               where + mine + QStringLiteral(" ORDER BY Class, Code"),
                           params);
  // The place of a letter here is used directly as the index into the seven counts, so the letters
  // must stand in the order of UpsrGradeSeries and be no more than seven.
  const QString letters = UpsrGradeLetters();
  QList<TChartGroup> out;
  int n = 0;
  while (q.next()) {
    ++n;
    const QString key = perClass ? q.value(0).toString().trimmed() : label;
    if (out.isEmpty() || out.last().Label != key) out.append({key, QList<int>(7, 0)});
    const QString g = q.value(1).toString();
    // The length check is needed because indexOf finds an empty string at 0, which would count a
    // pupil without a grade as an A.
    if (g.size() == 1)
      if (const int i = letters.indexOf(g); i >= 0) ++out.last().Counts[i];
  }
  if (rows) *rows = n;
  return out;
}

}  // namespace

QStringList MarkGradeLetters() { return {"A", "B", "C", "D", "E", "F"}; }
QStringList UpsrGradeSeries() { return {"A", "B", "C", "D", "E", "T", "R"}; }

QList<TChartGroup> MarkGradeByClass(DbConnection& db, const QString& standard, int year, int testNo, const QString& subject,
                                    const TClassLimit& limit) {
  return CountMarks(db, QStringLiteral("TestYear=? AND TestNo=? AND Subject=? AND Class LIKE ?"),
                    {year, testNo, subject, standard + u'%'}, subject, true, nullptr, limit);
}

TChartGroup MarkGradeTotal(DbConnection& db, const QString& fromClass, const QString& toClass, int year, int testNo,
                           const QString& subject, int* rows, const TClassLimit& limit) {
  const QList<TChartGroup> g = CountMarks(db, QStringLiteral("Class >= ? AND Class <= ? AND TestYear=? AND TestNo=? AND Subject=?"),
                                          {fromClass, toClass, year, testNo, subject}, subject, false, rows, limit);
  // With no rows there is no group, so a group of six zeros stands in and the caller can always
  // index the counts.
  return g.isEmpty() ? TChartGroup{QString(), QList<int>(6, 0)} : g.first();
}

QList<TChartGroup> UpsrGradeByClass(DbConnection& db, const QString& fromClass, const QString& toClass, int year,
                                    const QString& paperField, const TClassLimit& limit) {
  return CountUpsr(db, QStringLiteral("Class >= ? AND Class <= ? AND UPSRYear=?"), {fromClass, toClass, year}, paperField, true, {},
                   nullptr, limit);
}

TChartGroup UpsrGradeTotal(DbConnection& db, const QString& fromClass, const QString& toClass, int year,
                           const QString& paperField, int* rows, const TClassLimit& limit) {
  const QList<TChartGroup> g = CountUpsr(db, QStringLiteral("Class >= ? AND Class <= ? AND UPSRYear=?"), {fromClass, toClass, year},
                                         paperField, false, {}, rows, limit);
  return g.isEmpty() ? TChartGroup{QString(), QList<int>(7, 0)} : g.first();
}

QList<TChartGroup> UpsrGradeByYear(DbConnection& db, int fromYear, int toYear, const QString& paperField,
                                   const TClassLimit& limit) {
  // One query for each year. The condition does not look at QDate, so pupils who have left the
  // school are counted too.
  QList<TChartGroup> out;
  for (int y = fromYear; y <= toYear; ++y)
    out += CountUpsr(db, QStringLiteral("UPSRYear=?"), {y}, paperField, false, QString::number(y), nullptr, limit);
  return out;
}

QList<TChartGroup> UpsrPassesByYear(DbConnection& db, int fromYear, int toYear, const QString& paperField,
                                    const TClassLimit& limit) {
  QList<TChartGroup> out;
  // Runs downwards: 2020 to 2022 gives the groups 2022, 2021, 2020.
  for (int y = toYear; y >= fromYear; --y) {
    const QList<TChartGroup> g =
        CountUpsr(db, QStringLiteral("UPSRYear=?"), {y}, paperField, false, QString::number(y), nullptr, limit);
    // A year without pupils gets seven zeros, which keeps c[0] to c[2] in range and gives the year
    // a count of 0.
    const QList<int> c = g.isEmpty() ? QList<int>(7, 0) : g.first().Counts;
    out.append({QString::number(y), {c[0] + c[1] + c[2]}});
  }
  return out;
}

void KeepYearRange(int& fromYear, int& toYear, int workYear, bool fromChanged) {
  // "From" gives way and "To" stays: with To 2020, a From of 2010 becomes 2015 and a From of 2022
  // becomes 2020.
  if (fromChanged) {
    if (fromYear < toYear - 5) fromYear = toYear - 5;
    if (toYear < fromYear) fromYear = toYear;
  } else {
    // "To" is capped first, then raised to From if it fell below it, and last From is pulled up:
    // in work year 2026, To 2030 with From 2015 becomes 2021 to 2026.
    if (toYear > workYear) toYear = workYear;
    if (fromYear > toYear) toYear = fromYear;
    if (fromYear < toYear - 5) fromYear = toYear - 5;
  }
}

QList<TChartGroup> StudentsBySex(DbConnection& db, const QString& fromClass, const QString& toClass, int* students,
                                 const TClassLimit& limit) {
  QVariantList params{fromClass, toClass};
  const QString mine = limit.And(QStringLiteral("Class"), params);
  // The Sex condition is in the SQL, so a pupil with another or no value is missing from the
  // footer count as well as from the bars.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, Sex, Count(*) FROM Student WHERE Class >= ? AND Class <= ? AND "
                                          "QDate IS NULL AND Sex IN ('M', 'F')") +
                               mine + QStringLiteral(" GROUP BY Class, Sex ORDER BY Class"),
                           params);
  QList<TChartGroup> out;
  int total = 0;
  while (q.next()) {
    const QString cls = q.value(0).toString().trimmed();
    if (out.isEmpty() || out.last().Label != cls) out.append({cls, {0, 0}});
    const int n = q.value(2).toInt();
    // The query orders by Class alone, so the index comes from the row's Sex and not from the
    // order of the rows.
    out.last().Counts[q.value(1).toString() == u"M" ? 0 : 1] += n;
    total += n;
  }
  if (students) *students = total;
  return out;
}

QList<TChartGroup> StudentsByRace(DbConnection& db, const QString& fromClass, const QString& toClass, int* students,
                                  const TClassLimit& limit) {
  QVariantList params{fromClass, toClass};
  const QString mine = limit.And(QStringLiteral("Class"), params);
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, Race FROM Student WHERE Class >= ? AND Class <= ? AND QDate IS NULL") + mine +
                               QStringLiteral(" ORDER BY Class"),
                           params);
  QList<TChartGroup> out;
  int total = 0;
  while (q.next()) {
    // Counted before the race is looked at: a pupil without one is in the footer count and opens
    // his class's group, but adds to no bar.
    ++total;
    const QString cls = q.value(0).toString().trimmed();
    if (out.isEmpty() || out.last().Label != cls) out.append({cls, {0, 0, 0, 0}});
    const QString race = q.value(1).toString().trimmed();
    if (race.isEmpty()) continue;
    const int i = race == u"C" ? 0 : race == u"M" ? 1 : race == u"I" ? 2 : 3;
    ++out.last().Counts[i];
  }
  if (students) *students = total;
  return out;
}

QList<TChartGroup> StudentsInTotal(DbConnection& db, const QString& fromClass, const QString& toClass, int* students,
                                   const TClassLimit& limit) {
  QVariantList params{fromClass, toClass};
  const QString mine = limit.And(QStringLiteral("Class"), params);
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, Count(*) FROM Student WHERE Class >= ? AND Class <= ? AND QDate IS NULL") +
                               mine + QStringLiteral(" GROUP BY Class ORDER BY Class"),
                           params);
  QList<TChartGroup> out;
  int total = 0;
  while (q.next()) {
    // GROUP BY gives one row for a class, so each row is a group of its own.
    out.append({q.value(0).toString().trimmed(), {q.value(1).toInt()}});
    total += q.value(1).toInt();
  }
  if (students) *students = total;
  return out;
}

}  // namespace chartcounts
