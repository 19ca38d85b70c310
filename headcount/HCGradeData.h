#pragma once
// "Head Count (6)": per student of a class range and year the number of UPSR subjects whose
// starting mark (TOV) and target (ETR) reach each grade, the points of the starting grades, and
// one summary row classifying the students by their target grades.
//
// The arithmetic (the summary counters of a student, the texts of grade counts) is free of the
// database; THCGradeData reads stored sheets and computes the classes without one as Head Count
// (2,3) does, a standard without head-count or result settings named and left out.
#include <QString>
#include <QStringList>
#include <array>

// A student's counts of subjects by grade, A .. E.
using THCGradeCounts = std::array<int, 5>;

// The summary counters a student's target grade counts (a, b, c, d, e) add one to, out of the
// seven subjects the summary assumes: "PassAll" with the count by A ("Pass7A" .. "Pass1A") and
// the combination ("P6A1Bs" .. "P7Cs"); "FailAll" with "P7Ds" .. "P7Es"; else "PassFail", with
// "Fail2T6" for two failed subjects or more and "P1Ds" or "P1Es" for exactly one.
QStringList HCGradeClasses(const THCGradeCounts& counts);
// The counts as digits, A to E: "21300".
QString HCGradeDigits(const THCGradeCounts& counts);
// The non-zero counts as text, each part followed by a blank: "2A 1B 3C ".
QString HCGradeText(const THCGradeCounts& counts);
// The points of starting grades: A 5, B 4, C 3, D 2, E 1.
int HCGradePoints(const THCGradeCounts& counts);

#include "headcount/HCountLsData.h"

class DbConnection;
class MemDataset;
class QObject;

class THCGradeData {
 public:
  explicit THCGradeData(QObject* owner = nullptr);
  ~THCGradeData();

  MemDataset* Lines() const { return tblTestD; }     // one row per student
  MemDataset* Summary() const { return tblSummary; }  // one row
  QStringList MissingStandards() const { return missing_; }
  // The summary's counters and percentages, in table order.
  static QStringList SummaryCounters();

  // Checks the ranges ("Class", then "Subject"), reads and fills; throws on any failure (the work
  // tables are then emptied). Ordered "Standard": by standard and starting grade digits, highest
  // first; else by class and seat.
  void Build(DbConnection& db, const THCountCriteria& c);

 private:
  void fill(DbConnection& db, const THCountCriteria& c);
  MemDataset* tblTestD = nullptr;
  MemDataset* tblSummary = nullptr;
  QStringList missing_;
};
