#pragma once
// TGroupedListing: writes a listing's work table group by group from rows that arrive sorted by
// their group, and pads every group with filler rows up to the listing's line count, so that a
// printed group leaves lines to fill in by hand. A group that already holds as many rows as the
// line count, or more, gets no filler; a group with no row gets nothing. The line count is cut to
// a whole number. It needs no window.
//
//   TGroupedListing g;
//   g.TotalLine = spnTotLin->value();
//   g.KeyOf = [](Dataset& s) { return s.FieldValue("RELIGION").toString(); };
//   g.WriteRow = [&](Dataset& s, Dataset& w) { FillStuRow(..., s, w, ...); };
//   g.SetFiller = [&](Dataset& w, const QString& key) { SetCut(w, "RELIGION", ...); };
//   g.Build(students, work);
#include <QString>
#include <functional>

class Dataset;

struct TGroupedListing {
  double TotalLine = 55;
  // The group of the source's current row (rows of one group arrive one after another).
  std::function<QString(Dataset& source)> KeyOf;
  // Fills the appended (not yet posted) work row from the source's current row.
  std::function<void(Dataset& source, Dataset& work)> WriteRow;
  // Fills an appended filler row of a group; none leaves it entirely blank.
  std::function<void(Dataset& work, const QString& key)> SetFiller;

  // The fillers a group of `rows` rows gets.
  int FillerCount(int rows) const;
  // Appends to `work` (not emptied) every row of `source` from its first, group by group, each
  // group followed by its fillers; `work` is left on its first row. Returns the rows appended.
  int Build(Dataset& source, Dataset& work) const;
};
