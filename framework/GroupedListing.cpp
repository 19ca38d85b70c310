/*
 * Copies one dataset into another in runs of rows with equal keys, then tops each run up with
 * filler rows.
 */
#include "GroupedListing.h"

#include <algorithm>
#include <cmath>

#include "platform/data/Dataset.h"

int TGroupedListing::FillerCount(int rows) const {
  const double lines = std::trunc(TotalLine);
  // Written so that NaN also yields no filler; below, the 1e6 cap keeps the cast within int. 55.9
  // with 50 rows gives 5.
  if (!(lines > 0)) return 0;
  return std::max(0, int(std::min(lines, 1e6)) - rows);
}

int TGroupedListing::Build(Dataset& source, Dataset& work) const {
  int written = 0;
  source.First();
  while (!source.Eof()) {
    const QString key = KeyOf ? KeyOf(source) : QString();
    int rows = 0;
    while (!source.Eof() && (KeyOf ? KeyOf(source) : QString()) == key) {
      work.Append();
      if (WriteRow) WriteRow(source, work);
      work.Post();
      ++rows;
      source.Next();
    }
    for (int i = FillerCount(rows); i > 0; --i) {
      work.Append();
      if (SetFiller) SetFiller(work, key);
      work.Post();
    }
    written += rows + FillerCount(rows);
  }
  work.First();
  return written;
}
