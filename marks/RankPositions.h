#pragma once
// The positions of one ranking table, numbered in memory: within each class (ClsRank) or each
// standard (StdRank) the rows are ordered by group ("A" before "B"), mark (higher first) and the
// priority marks PrioSubj1..5 (each higher first), and numbered competition style (90, 85, 85, 80
// give 1, 2, 2, 4). A row ties with the last numbered one when its mark is exactly equal and, in
// a standard whose priority-subject ranking is on, all five priority marks are equal too; the
// group takes no part in the tie. A student left out of the period's ranking keeps an empty
// position and does not move the numbering on.
#include <QSet>
#include <QString>
#include <vector>

#include "marks/RankRows.h"

enum class TRankScope { Class, Standard };

// prioStandards: the standards whose ResultDef.PrioSubj is 1; omitted: the students left out of
// this table's period (OmitRnk). Only the positions of the scope are written; the rows keep
// their order.
void AssignPositions(std::vector<TRankRow>& rows, TRankScope scope, const QSet<QString>& prioStandards,
                     const QSet<QString>& omitted);
