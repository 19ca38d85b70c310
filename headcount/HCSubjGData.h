#pragma once
// THCSubjGData, the data of "Head Count (5)": per standard, class (or "-" by standard) and UPSR
// paper ("MP1" = B2 .. "MP8" = C1) how many lines reach each grade by their starting mark (TOV)
// and by their target (ETR), the passes, the percentages and the mean grade points.
//
// The run also rebuilds the starting grades (StuHeadC) of the standards of the class range, and
// ordered by "Standard" writes each paper's starting-grade rates and student total into the
// standard's head-count settings, all in one transaction. A subject no paper of the standard maps
// to is not counted; a student who comes twice for a subject keeps his first starting grade.
#include <QString>
#include <QStringList>

#include "headcount/HCountLsData.h"

class DbConnection;
class MemDataset;
class QObject;

// A percentage as a whole rate: a half goes to the even neighbour (12.5 -> 12, 37.5 -> 38).
int HCWholeRate(double percent);
// The paper code of the place (0..7) of a paper in the advance order: "MP1" .. "MP8".
QString HCPaperCode(int place);

class THCSubjGData {
 public:
  explicit THCSubjGData(QObject* owner = nullptr);
  ~THCSubjGData();

  MemDataset* Rows() const { return tblTestD; }  // Standard;Class;Subject
  QStringList MissingStandards() const { return missing_; }

  // Checks the ranges ("Class", then "Subject"), then counts and writes; throws on any failure
  // (nothing is written then, and the work table is emptied).
  void Build(DbConnection& db, const THCountCriteria& c);

 private:
  void fill(DbConnection& db, const THCountCriteria& c);
  MemDataset* tblTestD = nullptr;
  QStringList missing_;
};
