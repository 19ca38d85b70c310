#pragma once
// TClassLsData, the data of the "Class Listing": the classes of a code range (and of one session,
// or all), in standard and position order, each with its form teacher's and monitors' names
// (pipeline "plMaster"), and the subjects of a class with their descriptions and subject
// teachers (pipeline "plDetail"), read again for each class. It needs no window.
#include <QString>
#include <memory>

class DbConnection;
class SqlQuery;

struct TClassLsCriteria {
  QString FromClass, ToClass;
  QString Session;  // "M" or "A"; empty: every session
};

class TClassLsData {
 public:
  explicit TClassLsData(DbConnection* db = nullptr);
  ~TClassLsData();
  void SetConnection(DbConnection* db);

  static QString MasterSQL(const TClassLsCriteria& c);
  static QString DetailSQL();
  // Checks the range (EQuorvelError with its fault), reads the classes and the subjects of the
  // first one.
  void Build(const TClassLsCriteria& c);
  // Reads the subjects of one class (a subject the SUBJECT table does not hold is not listed).
  void OpenSubjects(const QString& classCode);
  SqlQuery* Master() const { return master_.get(); }
  SqlQuery* Detail() const { return detail_.get(); }

 private:
  DbConnection* db_;
  std::unique_ptr<SqlQuery> master_, detail_;
};
