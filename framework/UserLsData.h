#pragma once
// TUserLsData, the data of the "User Listing": the login users between two codes, teachers still
// serving, other users or all, ordered by code, name or group. Build checks the range and opens
// the query the layouts print (pipeline "plMaster"); it needs no window.
#include <QString>
#include <memory>

class DbConnection;
class SqlQuery;

struct TUserLsCriteria {
  enum class Kind { Teacher, Others, All };
  enum class Order { Code, Name, Group };
  QString FromCode, ToCode;
  Kind Type = Kind::Teacher;
  Order OrderBy = Order::Code;
};

class TUserLsData {
 public:
  explicit TUserLsData(DbConnection* db);
  ~TUserLsData();
  void SetConnection(DbConnection* db) { db_ = db; }

  // The statement the criteria give; the codes are the bound :sFromCode and :sToCode.
  static QString MasterSQL(const TUserLsCriteria& c);
  // Checks the code range (EQuorvelError with the range's message) and opens the users.
  void Build(const TUserLsCriteria& c);
  // The users, open after Build.
  SqlQuery* Master() const { return master_.get(); }
  // What the window says when Build found no user: "No record to print !", and when users of the
  // range were left out by the Type, which they are and the Type that lists them.
  QString NothingToPrint(const TUserLsCriteria& c) const;
  // "Code: From <from> To <to>".
  static QString RangeText(const TUserLsCriteria& c);

 private:
  DbConnection* db_;
  std::unique_ptr<SqlQuery> master_;
};
