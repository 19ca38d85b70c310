#pragma once
// TStuByClassData, the data of "Student Listing By Class": the students of a code and class range
// (optionally of a starting-date window, and of a status), class after class in seat order or all
// of them by starting date, copied into the work table the layouts print (pipeline "plMaster")
// with their code descriptions, guardian, father and mother, a brother or sister in the school,
// the form teacher, height and weight, age, photo and the class's head count; each class padded
// with empty lines to the total line count. The aid rows (SUPPTRX, with the aid's description) of
// the students listed are pipeline "plDetail", which the layouts print under each student by
// STUID = CODE. It needs no window.
#include <QDate>
#include <QString>
#include <memory>

class MemDataset;
class SqlQuery;
class TdmMain;

struct TStuByClassCriteria {
  enum class Status { Current, Quit, All };
  QString FromCode, ToCode;    // Student ID range
  QString FromClass, ToClass;
  bool CheckDate = false;      // starting date between FromDate and ToDate
  QDate FromDate, ToDate;
  bool OrderByDate = false;    // one list by starting date instead of class by class
  Status State = Status::Current;
  bool ExStudents = false;     // the former students (a quit year set) instead of the school's
  int TotalLine = 55;          // lines per class, padded with empty ones
  QDate WorkDate;              // the year of the heights and of the age
  QString DataPath;            // photos in <DataPath>/Image/<code>.jpg
};

class TStuByClassData {
 public:
  // Works on the main module's connection; `main` also gives the code tables, the teachers, the
  // parents and the configuration row.
  explicit TStuByClassData(TdmMain& main);
  ~TStuByClassData();

  // Checks the range, reads the students of the criteria and fills the work table. Throws
  // EQuorvelError: the range's fault, a database error, or "Generate table Terminated, Error
  // Message :" and the cause when the table could not be completed.
  void Build(const TStuByClassCriteria& c);
  MemDataset* Master() const { return work_.get(); }
  // The aid rows of the students read, ordered by student and aid code.
  SqlQuery* Detail() const { return detail_.get(); }
  // The students read (before padding).
  SqlQuery* Students() const { return students_.get(); }

 private:
  void fill(const TStuByClassCriteria& c);
  void fillRow(const TStuByClassCriteria& c, const QDate& stDate1);
  TdmMain& main_;
  std::unique_ptr<SqlQuery> students_, classes_, detail_;
  std::unique_ptr<MemDataset> work_;
};
