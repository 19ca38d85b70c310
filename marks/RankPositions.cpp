/*
 * Sorts a list of row indexes, not the rows, then walks it once and writes a position into each
 * row. The numbering starts afresh whenever the class or standard changes.
 */
#include "RankPositions.h"

#include <algorithm>
#include <numeric>
#include <tuple>

void AssignPositions(std::vector<TRankRow>& rows, TRankScope scope, const QSet<QString>& prioStandards,
                     const QSet<QString>& omitted) {
  const bool byClass = scope == TRankScope::Class;
  auto scopeOf = [byClass](const TRankRow& r) -> const QString& { return byClass ? r.Class : r.Standard; };
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t ia, std::size_t ib) {
    const TRankRow& a = rows[ia];
    const TRankRow& b = rows[ib];
    if (const int c = scopeOf(a).compare(scopeOf(b)); c != 0) return c < 0;
    if (const int c = a.Group.compare(b.Group); c != 0) return c < 0;
    // Higher first: compare b with a.
    return std::tie(b.Mark, b.Prio[0], b.Prio[1], b.Prio[2], b.Prio[3], b.Prio[4]) <
           std::tie(a.Mark, a.Prio[0], a.Prio[1], a.Prio[2], a.Prio[3], a.Prio[4]);
  });

  QString current;
  bool first = true;
  int position = 0, step = 1;
  // Marks of 0 or more never equal -1, so the first numbered row of a scope cannot tie.
  double lastMark = -1;
  std::array<double, 5> lastPrio{-1, -1, -1, -1, -1};
  bool prio = false;
  for (std::size_t i : order) {
    TRankRow& row = rows[i];
    std::optional<int>& target = byClass ? row.ClsRank : row.StdRank;
    if (first || scopeOf(row) != current) {
      first = false;
      current = scopeOf(row);
      position = 0;
      step = 1;
      lastMark = -1;
      lastPrio = {-1, -1, -1, -1, -1};
      prio = prioStandards.contains(row.Standard);
    }
    // Skipped before the tie test, so neither the last mark nor the step changes.
    if (omitted.contains(row.StuID)) {
      target.reset();
      continue;
    }
    const bool tie = row.Mark == lastMark && (!prio || row.Prio == lastPrio);
    if (tie) {
      step += 1;
    } else {
      lastMark = row.Mark;
      lastPrio = row.Prio;
      // step counts the rows sharing the last position. For 90, 85, 85, 80 the second 85 raises it
      // to 2, and 80 gets 2 + 2 = 4.
      position += step;
      step = 1;
    }
    target = position;
  }
}
