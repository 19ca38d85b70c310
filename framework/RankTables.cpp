/*
 * Reads the ranking tables into hashes, so that positions, group sizes and the marks of the first
 * and last placed can be looked up without another query. TResultRanks::Load reads the tables
 * first and then gives each the same map of classes with current students, which StandardComplete
 * compares with the classes that have rows. After TRankTable::Load alone that map is empty and
 * StandardComplete answers true.
 */
#include "RankTables.h"

#include <QSqlQuery>

#include "platform/db/Connection.h"

void TRankTable::Load(DbConnection& db, const QString& table) {
  QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, Class, Standard, ClsRank, StdRank, Mark FROM %1").arg(table));
  QHash<QString, int> clsBest, clsWorst, stdBest, stdWorst;
  while (q.next()) {
    const QString cls = q.value(1).toString(), standard = q.value(2).toString();
    const int cr = q.value(3).toInt(), sr = q.value(4).toInt();
    const double mark = q.value(5).toDouble();
    Positions.insert(q.value(0).toString(), {cr, sr, mark});
    RankedClasses[standard].insert(cls);
    ++ClassSizes[cls];
    ++StandardSizes[standard];
    // Keeps the mark that goes with the lowest rank so far (first) or the highest. On a tie the
    // earlier row stays: ranks 3, 1, 1 in that order leave the second row's mark as the
    // first-placed one.
    const auto keep = [mark](QHash<QString, int>& ranks, QHash<QString, double>& marks, const QString& key, int rank, bool first) {
      const auto it = ranks.constFind(key);
      if (it != ranks.cend() && (first ? rank >= *it : rank <= *it)) return;
      ranks.insert(key, rank);
      marks.insert(key, mark);
    };
    keep(clsBest, ClassFirst, cls, cr, true);
    keep(clsWorst, ClassLast, cls, cr, false);
    keep(stdBest, StandardFirst, standard, sr, true);
    keep(stdWorst, StandardLast, standard, sr, false);
  }
}

bool TRankTable::StandardComplete(const QString& standard) const {
  const QSet<QString> ranked = RankedClasses.value(standard);
  for (const QString& cls : StudentClasses.value(standard))
    if (!ranked.contains(cls)) return false;
  return true;
}

TResultRanks TResultRanks::Load(DbConnection& db) {
  TResultRanks r;
  for (int n = 0; n < 6; ++n) r.Tests[std::size_t(n)].Load(db, QStringLiteral("StuTsRnk%1").arg(n + 1));
  for (int p = 0; p < 3; ++p) r.Periods[std::size_t(p)].Load(db, QStringLiteral("StuRank%1").arg(p + 1));
  QHash<QString, QSet<QString>> classes;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT DISTINCT Class FROM Student WHERE QDate IS NULL AND GYear = 0"));
  while (q.next()) {
    const QString cls = q.value(0).toString();
    // The standard is the first character of the class: "5A" is filed under "5".
    if (!cls.isEmpty()) classes[cls.left(1)].insert(cls);
  }
  for (TRankTable& t : r.Tests) t.StudentClasses = classes;
  for (TRankTable& t : r.Periods) t.StudentClasses = classes;
  return r;
}

QSet<QString> RankingOmitted(DbConnection& db, int year, bool test, int number) {
  QSet<QString> out;
  // Checked before the number becomes part of a column name; a number out of range gives an empty
  // set without a query.
  if (number < 1 || number > (test ? 6 : 3)) return out;
  const QString flag = (test ? QStringLiteral("TestNo%1") : QStringLiteral("SmesNo%1")).arg(number);
  QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID FROM OmitRnk WHERE SmesYear = ? AND %1 = 1").arg(flag), {year});
  while (q.next()) out.insert(q.value(0).toString().trimmed());
  return out;
}
