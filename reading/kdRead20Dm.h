#pragma once
// TdmRead20: the Nilam 2020 reading sheet of one class and one reading week, the Jauhari sheet's
// document (TReadingSheet on READBK, the same key and rows: a sheet saved by either window is
// listed, loaded and rewritten by the other) with six more counts: non-book and digital items,
// pages, the totals of fiction and non-fiction and the activities. A new row takes the fourteen
// default counts of the header.
//
// TOTFICT follows the sum of the four fiction counts and TOTNFICT that of the four non-fiction
// counts, in the header and in every row, while those counts change; a total typed over holds
// until one of its counts changes again. Two calculated columns are never stored: TOTBOOK1, the
// eight language counts, and TOTBOOK2, TOTFICT + TOTNFICT + NONBOOK + DIGITAL; a row whose two
// differ is to be checked (TotalsDiffer).
#include "reading/kdReadDm.h"

class TdmRead20 : public TdmBatchDoc {
  Q_OBJECT
 public:
  explicit TdmRead20(TdmMain& main, QObject* owner = nullptr);
  ~TdmRead20() override;

  // The fourteen stored counts: the eight of the Jauhari sheet, then NONBOOK, DIGITAL, PAGECNT,
  // TOTFICT, TOTNFICT, TOTACT.
  static const QStringList& CountFields();
  // Whether the detail row at a visible position has TOTBOOK1 <> TOTBOOK2.
  bool TotalsDiffer(int row) const;
};
