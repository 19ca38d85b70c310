#pragma once
// TComLsData, the data of the "Comment Listing": the comment codes of a code range with their
// Chinese-script and Malay texts, in code order, copied into the work table the layouts print
// (pipeline "plMaster"). It needs no window.
#include <QString>
#include <memory>

class DbConnection;
class MemDataset;

struct TComLsCriteria {
  QString FromCode, ToCode;
};

class TComLsData {
 public:
  explicit TComLsData(DbConnection* connection);
  ~TComLsData();

  // The statement of the listing (bound parameters :sFromCode, :sToCode).
  static QString MasterSQL();
  // Checks the range (EQuorvelError with its fault), reads the codes and fills the work table
  // (emptied when the read fails).
  void Build(const TComLsCriteria& c);
  MemDataset* Master() const { return work_.get(); }

 private:
  DbConnection* db_;
  std::unique_ptr<MemDataset> work_;
};
