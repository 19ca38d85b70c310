#pragma once
// "Head Count (3-Summary)": for one subject of a year and a class range the grade distributions
// of the students' own UPSR grades in the subject's paper, of the starting marks (TOV), of the
// targets (ETR), of the four tracked tests (AT1..AT4) and of the two intermediate targets (OTI1,
// OTI2), per class or, ordered by "Standard", in one row (class "-") labelled with the standard
// of the last class met: a range over several standards stays one row. The rows are those of
// Head Count (1) (THCSummaryRows), their figures key lines of GradeStr.
#include <QString>
#include <QStringList>
#include <array>

#include "headcount/HCGrdLsData.h"
#include "headcount/HCountLsData.h"

// The key lines of a Head Count (3-Summary) row: every family always, the intermediate targets
// from the starting and target counts over the target total. dPasses: "D" is a pass grade.
void HCSumKeys(THCKeyList& keys, const THCTally& upsr, const THCTally& tov, const THCTally& etr,
               const std::array<THCTally, 4>& ati, bool dPasses);

class THCSumData {
 public:
  explicit THCSumData(QObject* owner = nullptr);
  ~THCSumData();

  MemDataset* Rows() const;  // tblSummary
  QStringList MissingStandards() const { return missing_; }

  // Checks the ranges ("Class", then "Subject"), reads and fills for the subject FromSubject;
  // throws on any failure (the rows are then emptied). A standard without head-count or result
  // settings is left out and named in MissingStandards.
  void Build(DbConnection& db, const THCountCriteria& c);

 private:
  void fill(DbConnection& db, const THCountCriteria& c);
  THCSummaryRows rows_;
  QStringList missing_;
};
