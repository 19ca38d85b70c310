/*
 * Builds the rows of a ranking list through the ordinary result-sheet builder, then narrows them
 * in two stages. BuildTopRanking removes the students omitted from the ranking, and ApplyTopFilter
 * hides the rows beyond the chosen position without removing them.
 */
#include "TopRankData.h"

#include "framework/RankTables.h"
#include "platform/data/Dataset.h"

QString TopOrderFields(TTopOrder by) {
  return by == TTopOrder::ClassRank ? QStringLiteral("Class;CLSRNK") : QStringLiteral("Std;STDRNK");
}

bool TopRankShown(const QVariant& total, const QVariant& rank, int top) {
  const double t = total.isNull() ? 0 : total.toDouble();
  const int r = rank.isNull() ? 0 : rank.toInt();
  // With top 5, a total of 350 in position 3 is shown and position 6 is not.
  return t > 0 && top >= r;
}

void ApplyTopFilter(MemDataset& t, std::function<int()> top, std::function<TTopOrder()> by) {
  // The filter stays off until the handler and index are replaced, so the new order never runs
  // under the old condition.
  t.SetFiltered(false);
  t.OnFilterRecord = [top = std::move(top), by](Dataset& d) {
    const char* rank = by() == TTopOrder::ClassRank ? "CLSRNK" : "STDRNK";
    return TopRankShown(d.FieldValue(QStringLiteral("TOTAL")), d.FieldValue(QLatin1String(rank)), top());
  };
  t.SetIndexFieldNames(TopOrderFields(by()));
  t.First();
  t.SetFiltered(true);
  t.First();
}

TSheetBuild BuildTopRanking(DbConnection& db, const TStudentSelection& selection, TSheetOptions options) {
  options.SummaryByStandard = false;
  options.PassOrFailAlways = options.Sheet == TSheetOptions::Monthly;
  TSheetBuild build = BuildResultSheet(db, selection, options, {});
  build.Summary.clear();
  build.GradeWrites.clear();
  // A student left out of the ranking of the test or period has no position: he is in no list
  // of the best placed.
  const bool monthly = options.Sheet == TSheetOptions::Monthly;
  // The number passed is the test for a monthly list and the period otherwise.
  const QSet<QString> omitted = RankingOmitted(db, options.Year, monthly, monthly ? options.Test : options.Period);
  if (!omitted.isEmpty())
    build.Rows.removeIf([&omitted](const QVariantHash& row) { return omitted.contains(row.value(QStringLiteral("CODE")).toString().trimmed()); });
  return build;
}
