#pragma once
// The data of the two visitor listings; they need no window.
//
// TVstLogLsData, "Visitor Log Listing" (pipeline "plMaster"): the visits of a range of IC numbers
// and dates, each with the remark's description and, for a parent, the description of his
// relation and his mobile number, else the visitor's own relation and number (empty when the IC
// number is on neither list). Ordered by IC number or by name, then by arrival.
//
// TVstLsData, "Visitor Listing" (pipeline "plMaster"): the visitors of a range of IC numbers, by
// IC number or by name.
#include <QDate>
#include <QString>
#include <memory>

class DbConnection;
class MemDataset;
class SqlQuery;

struct TVstLogLsCriteria {
  QString FromIc, ToIc;
  QDate FromDate, ToDate;
  int OrderBy = 0;  // 0 IC#, 1 Name
};

class TVstLogLsData {
 public:
  explicit TVstLogLsData(DbConnection* db = nullptr);
  ~TVstLogLsData();
  void SetConnection(DbConnection* db) { db_ = db; }

  // Checks the IC range ("Visitor ID") and the dates ("Date"), then fills the work table.
  // Throws EQuorvelError.
  void Build(const TVstLogLsCriteria& c);
  MemDataset* Master() const { return master_.get(); }
  // The order of the work table for a choice of "Order By".
  static QString OrderIndex(int orderBy);

 private:
  DbConnection* db_ = nullptr;
  std::unique_ptr<MemDataset> master_;
};

struct TVstLsCriteria {
  QString FromIc, ToIc;
  int OrderBy = 0;  // 0 I/C, 1 Name
};

class TVstLsData {
 public:
  explicit TVstLsData(DbConnection* db = nullptr);
  ~TVstLsData();
  void SetConnection(DbConnection* db);

  // Checks the IC range ("Code"), then reads the visitors. Throws EQuorvelError.
  void Build(const TVstLsCriteria& c);
  SqlQuery* Master() const { return master_.get(); }

 private:
  std::unique_ptr<SqlQuery> master_;
};
