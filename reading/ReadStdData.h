#pragma once
// The data of "Reading Habit By Standard (Jauhari)": for each standard that has its reading
// settings, the books read in each month of a half-year per language, fiction and non-fiction,
// by the current students (the class a reading was entered for decides its standard), with the
// library loans of the month when the standard counts them; totals undivided (TotBM ..) and as
// books (TotBkM .., divided by PageTot when the standard counts pages), their sums Total and
// Totn and the averages per current student. Also the school's figures the heading prints:
// library books, current students and books per student (0 without students).
#include <QString>
#include <QStringList>

#include "framework/ClassLimit.h"

class DbConnection;
class MemDataset;
class QObject;

struct TReadStdCriteria {
  int Year = 0;
  QString Half = QStringLiteral("1-6");  // "1-6" or "7-12"
  TClassLimit Limit;                     // the classes whose pupils count (all unless limited)
};

class TReadStdData {
 public:
  explicit TReadStdData(QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  // Fills the rows; the report prints them, none included.
  void Build(DbConnection& db, const TReadStdCriteria& c);

  QStringList MonthNames;  // MonthT1 .. MonthT6
  int TotalBk = 0, TotalStu = 0;
  double BkFrac = 0;

 private:
  MemDataset* tblMaster = nullptr;
};
