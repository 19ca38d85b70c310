#pragma once
// The reading programme's rules, shared by the year end, the report card, the certificate and the
// reading reports: the points of the weekly reading records, books counted as pages, and the
// points of a reading-partner record.
#include <array>

// The sums of a student's weekly reading records: R1_10 .. R1_50 and G1 .. G5 (a missing sum
// counts 0).
struct TNilamRecordSums {
  std::array<int, 5> R{};
  std::array<int, 5> G{};
};

// (10·R1_10 + 20·R1_20 + 30·R1_30 + 40·R1_40 + 50·R1_50 + G1 + 2·G2 + 3·G3 + 4·G4 + 5·G5) / 10,
// truncated.
int NilamPoints(const TNilamRecordSums& sums);

// A standard counts pages when its CntPage and PageTot are both above 0: PageTot pages make one
// book (whole-number division, the remainder dropped); otherwise a count is a number of books.
bool CountsPages(int cntPage, int pageTot);
int PagesToBooks(int count, int cntPage, int pageTot);

// The points of one reading-partner record: NumSess times the smaller of Listener and the
// activity's marks (0 for an unknown activity).
int ReaderMark(int listener, int numSess, int activityMarks);
