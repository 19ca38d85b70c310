#pragma once
// THDayLsData, the data of "Holiday Listing": the holidays of one standard between two dates in
// date order (pipeline "plMaster"). It needs no window.
#include <QDate>
#include <QString>
#include <memory>

class DbConnection;
class SqlQuery;

struct THDayLsCriteria {
  QString Standard;  // the stored code (HolidayStandards)
  QDate FromDate, ToDate;
};

class THDayLsData {
 public:
  explicit THDayLsData(DbConnection* db = nullptr);
  ~THDayLsData();
  void SetConnection(DbConnection* db);

  // Checks the date range ("Date"), then reads the rows. Throws EQuorvelError.
  void Build(const THDayLsCriteria& c);
  SqlQuery* Master() const { return master_.get(); }

 private:
  std::unique_ptr<SqlQuery> master_;
};
