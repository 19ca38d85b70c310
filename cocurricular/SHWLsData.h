#pragma once
// TSHWLsData, the data of the "Height and Weight Listing": the growth sheets of a class range,
// one year and one semester (pipeline "plMaster"), and the rows of one sheet in row order with
// each student's names and sex letter ("L" boys, "P" girls; blank when the student no longer
// exists) (pipeline "plDetail"), read again for each sheet. It needs no window.
#include <QString>
#include <memory>

class DbConnection;
class SqlQuery;

struct TSHWLsCriteria {
  QString FromClass, ToClass;
  int Year = 0;
  int SmesNo = 1;
};

class TSHWLsData {
 public:
  explicit TSHWLsData(DbConnection* db = nullptr);
  ~TSHWLsData();
  void SetConnection(DbConnection* db);

  static const char* const kMasterSQL;
  static const char* const kDetailSQL;
  // Checks the class range (EQuorvelError with its fault), reads the sheets and the rows of the
  // first one.
  void Build(const TSHWLsCriteria& c);
  // Reads the rows of one sheet.
  void OpenRows(const QString& cls, int year, int smesNo);
  SqlQuery* Master() const { return master_.get(); }
  SqlQuery* Detail() const { return detail_.get(); }

 private:
  DbConnection* db_;
  std::unique_ptr<SqlQuery> master_, detail_;
};
