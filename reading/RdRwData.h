#pragma once
// The reading-award standings of the Jauhari and Nilam 2020 schemes. A student's award rests on
// a cumulative book total: the weekly readings up to the until-month (week 5 included), the
// yearly totals of earlier years (READBKH) and, when the standard counts them, the library
// loans. Pages become books by the standard's counting, each language (and each loan group)
// divided apart; the totals of earlier years are taken as they are.
//
// Periods:
//   - the whole schooling (default): readings from January 2001 to the until-month of the year,
//     loans from January five years before to the end of the until-month, earlier years read;
//   - "For current year" (Jauhari): readings and loans from January to the until-month of the
//     year, no earlier years;
//   - "For current year" (Nilam 2020): readings of the Year/Mon. run, loans from January to the
//     until-month of the year, no earlier years.
// The class walk (open classes of the range by standard and position) stops at the first class
// whose standard has no reading settings.
//
// TRdRwStdData: one row per class with its current students (TotalStu), its students with any
// reading, loan or earlier year (TotalNlm), the students at each award level (TotalG, TotalP,
// TotalE, TotalN and, Nilam 2020, TotalM; empty where none) and the class's book total.
#include <QDate>
#include <QString>

#include "reading/ReadRepFuc.h"

class DbConnection;
class MemDataset;
class QObject;

struct TRdRwCriteria {
  QString FromClass, ToClass;
  int Year = 0;
  int EndMonth = 12;               // "Until Month"
  bool CurrentYear = false;        // "For current year"
  int FromYear = 0, FromMonth = 1, ToYear = 0, ToMonth = 12;  // the Year/Mon. run (Nilam 2020)
  // By student:
  int Order = 0;                   // 0 "Total#,Class", 1 "Class,Total#", 2 "Class,StuID", 3 "Class,SeqNo"
  int Top = 10;
  bool QualifyOnly = false;        // "View qualify student only"
};

struct TRdRwPeriod {
  TPeriodBounds Reads;
  TLoanDates Loans;
  bool History = true;
};
TRdRwPeriod RewardPeriod(const TRdRwCriteria& c, TRewardScheme scheme);
// "12/2024": the until-month and the year.
QString RewardYearText(const TRdRwCriteria& c);

class TRdRwStdData {
 public:
  TRdRwStdData(TRewardScheme scheme, QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  // False when the range holds no open class (nothing to print).
  bool Build(DbConnection& db, const TRdRwCriteria& c);

  int TotalStu = 0, TotalNlm = 0;
  QDate EndDate;  // the last day of the until-month

 private:
  TRewardScheme scheme_;
  MemDataset* tblMaster = nullptr;
};
