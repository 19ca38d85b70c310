#pragma once
// TFeeLsData, the data of the "Student Fees Listing": per class of a class range that has fee
// collections in a year, the class with its form teacher (work table tblFee, pipeline plMaster),
// and per student of those collections one row (tblFeeD, plDetail, linked on Class and TestYear)
// whose FeeStr holds the student's fees as sorted "name=value" lines, "<fee>_R=<receipt>" and
// "<fee>_A=<amount ###0.##>", read by the layout with GetValue; FeeTot is their sum. Rows of fee
// codes no longer in FEES are left out. FeeCodes lists the fee codes the listing holds, for the
// layout's column per fee. It needs no window.
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

#include "framework/General.h"

class MemDataset;
class SqlQuery;
class TdmMain;

struct TFeeLsCriteria {
  QString FromClass, ToClass;
  int Year = 0;
};

class TFeeLsData {
 public:
  explicit TFeeLsData(TdmMain& main);
  ~TFeeLsData();

  // Checks the class range (EQuorvelError with its message), reads the collections and fills both
  // work tables, positioned on their first rows; a failure leaves them empty.
  void Build(const TFeeLsCriteria& c);
  MemDataset* Master() const { return fee_.get(); }
  MemDataset* Detail() const { return feeD_.get(); }
  // The fee codes of the rows built, in code order.
  QStringList FeeCodes() const { return codes_; }
  // The totals of every class built, one "<fee>_A=<amount>" line per fee and "TOTAL_A=" for all
  // fees; a class row holds its own in FeeTotStr (and FeeTot).
  QString FeeTotals() const;

 private:
  void fill(const TFeeLsCriteria& c);
  TdmMain& main_;
  std::unique_ptr<SqlQuery> master_, detail_;
  std::unique_ptr<MemDataset> fee_, feeD_;
  QStringList codes_;
  QMap<QString, Currency> totals_;
};
