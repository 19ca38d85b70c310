#include "kvReadFuc.h"

#include <algorithm>

int NilamPoints(const TNilamRecordSums& sums) {
  long long points = 0;
  for (std::size_t i = 0; i < 5; ++i) points += 10LL * (long long)(i + 1) * sums.R[i] + (long long)(i + 1) * sums.G[i];
  return int(points / 10);
}

bool CountsPages(int cntPage, int pageTot) { return cntPage > 0 && pageTot > 0; }

int PagesToBooks(int count, int cntPage, int pageTot) { return CountsPages(cntPage, pageTot) ? count / pageTot : count; }

int ReaderMark(int listener, int numSess, int activityMarks) { return numSess * std::min(listener, activityMarks); }
