#pragma once
// The data of "Nilam 2020 Listing": the Nilam 2020 readings of one reading week for a range of
// classes, per class in seat order: the student, the eight language counts, non-book and digital
// items, pages, the totals of fiction and non-fiction, the activities and TotBook (the eight
// counts and the non-book items; digital items are not in it). The week is a bound text value,
// so any week 1 to 5 can be listed.
#include <QString>

class DbConnection;
class SqlQuery;
class QObject;

struct TRead20LsCriteria {
  int Year = 0, Month = 1, Week = 1;
  QString FromClass, ToClass;
};

class TRead20LsData {
 public:
  TRead20LsData(DbConnection* db, QObject* owner = nullptr);
  SqlQuery* Master() const { return sqlMaster; }
  // Opens the listing; false when the week has no reading in the range.
  bool Build(const TRead20LsCriteria& c);
  // "March 2024, Week: 2" (the system's long month name).
  static QString YearText(const TRead20LsCriteria& c);

 private:
  SqlQuery* sqlMaster = nullptr;
};
