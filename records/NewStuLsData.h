#pragma once
// TNewStuLsData, the data of the "New Student Listing": the new students of the intake (STUNEW)
// of a class and ID range, class after class in seat order, copied into the work table the
// layouts print (pipeline "plMaster") with their code descriptions, age on the first of January,
// class description and form teacher, guardian and photo; each class padded with empty lines to
// the total line count. It needs no window.
#include <QDate>
#include <QString>
#include <memory>

class MemDataset;
class SqlQuery;
class TdmMain;

struct TNewStuLsCriteria {
  QString FromClass, ToClass;
  QString FromCode, ToCode;  // Student ID range
  int TotalLine = 55;        // lines per class, padded with empty ones
  QDate WorkDate;            // the year of the age on the first of January
  QString DataPath;          // photos in <DataPath>/Image/<code>.jpg
};

class TNewStuLsData {
 public:
  explicit TNewStuLsData(TdmMain& main);
  ~TNewStuLsData();

  // The age on the first of January of the work date's year, as "<years>-<months>", the birth
  // month counted as not yet complete: born in March 2006, "6-9" in 2013. Empty without a birth
  // date.
  static QString Age1stJan(const QDate& birth, const QDate& work);

  // Checks both ranges, reads the new students of the criteria and fills the work table. Throws
  // EQuorvelError: a range's fault, a database error, or "Generate table Terminated, Error
  // Message :" and the cause when the table could not be completed (it is left empty).
  void Build(const TNewStuLsCriteria& c);
  MemDataset* Master() const { return work_.get(); }
  // The new students read (before padding).
  SqlQuery* Students() const { return students_.get(); }

 private:
  void fill(const TNewStuLsCriteria& c);
  void fillRow(const TNewStuLsCriteria& c);
  TdmMain& main_;
  std::unique_ptr<SqlQuery> students_;
  std::unique_ptr<MemDataset> work_;
};
