#pragma once
// TStdSubLsData, the data of the "Standard Subject Listing": the subjects of a range of standards
// with their settings and their descriptions from the subject table, in standard and subject
// order (pipeline "plMaster"). It needs no window.
#include <QString>
#include <memory>

class DbConnection;
class SqlQuery;

struct TStdSubLsCriteria {
  QString FromStd, ToStd;  // "1" to "6"
};

class TStdSubLsData {
 public:
  explicit TStdSubLsData(DbConnection* db = nullptr);
  ~TStdSubLsData();
  void SetConnection(DbConnection* db);

  // Checks the range ("Standard"; EQuorvelError with its fault), then reads the rows.
  void Build(const TStdSubLsCriteria& c);
  SqlQuery* Master() const { return master_.get(); }

 private:
  std::unique_ptr<SqlQuery> master_;
};
