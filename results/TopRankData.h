#pragma once
// The top-ranking lists of a test (monthly) or a period (semester): every student of the range is
// built as on the result sheet, live from the marks or from the stored results, then only those
// with a positive total whose class or standard position is within the chosen top N are shown,
// ordered by class and class position or by standard and standard position. Nothing is written.
#include <QString>
#include <QVariant>
#include <functional>

#include "results/ResultSheetData.h"

class DbConnection;
class MemDataset;

enum class TTopOrder { ClassRank, StandardRank };

// The index of an order: "Class;CLSRNK" or "Std;STDRNK".
QString TopOrderFields(TTopOrder by);
// Whether a row is listed: a total above 0 and a position of at most top; a null total or
// position counts as 0 (a student without a position is listed first).
bool TopRankShown(const QVariant& total, const QVariant& rank, int top);
// Orders the work table and switches its filter on; top and by are asked for every row the filter
// looks at. Applying it again after a changed "Top" or order shows the new list without a build.
void ApplyTopFilter(MemDataset& t, std::function<int()> top, std::function<TTopOrder()> by);

// The rows of the lists (no summary, no grade write-back): the students left out of the ranking
// of the test or period (OmitRnk) are not among them. The monthly list gives every student pass
// or fail, also without an average.
TSheetBuild BuildTopRanking(DbConnection& db, const TStudentSelection& selection, TSheetOptions options);
