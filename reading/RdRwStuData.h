#pragma once
// TRdRwStuData: the award standing of each student of the open classes of a range (see
// RdRwData for the totals and periods), fiction and non-fiction per language as books, their sums
// and the award label ("-" below the first level). Students below every level can be left out
// ("View qualify student only"). Ordered by "Total#,Class" the report prints the students down
// to the Top-th highest total (a dense rank: equal totals share a place, so more than Top rows
// may print); any other order prints every row.
#include "reading/RdRwData.h"

class TRdRwStuData {
 public:
  TRdRwStuData(TRewardScheme scheme, QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  // False when the range holds no open class (nothing to print).
  bool Build(DbConnection& db, const TRdRwCriteria& c);
  // How many rows of the ordered table print.
  int PrintCount = 0;
  // The row order of an order choice: "Total DESC;Class", "Class;Total DESC", "Class;StuID",
  // "Class;SeqNo".
  static QString OrderIndex(int order);
  static QStringList Orders();

 private:
  TRewardScheme scheme_;
  MemDataset* tblMaster = nullptr;
};
