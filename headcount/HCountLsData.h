#pragma once
// THCountLsData, the data of "Head Count (2,3)": per standard and subject (tblTest) every
// student's head-count line (tblTestD): starting mark (TOV) and target (ETR) with their grades,
// the increase, the marks of the four tracked tests (ATI1..ATI4), the intermediate targets (OTI1,
// OTI2) with their grades, the UPSR grade of the paper the subject maps to, the result group and
// the class's form and subject teachers.
//
// Two sources: every stored sheet of the class range, subject range and year gives its lines as
// stored; every class of the range without a sheet for a UPSR subject of the range has its
// current students' figures computed from the year's marks by the head-count settings of its
// standard. A standard without head-count or result settings is left out (its sheets and its
// computed students) and named in MissingStandards; the other standards' rows stay.
#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;
class MemDataset;
class QObject;

struct THCountCriteria {
  QString FromClass, ToClass, FromSubject, ToSubject;
  int Year = 0;
  QString Order = QStringLiteral("Class");  // "Class" or "Standard"
};

class THCountLsData {
 public:
  explicit THCountLsData(QObject* owner = nullptr);
  ~THCountLsData();

  MemDataset* Master() const { return tblTest; }  // Standard;Subject
  MemDataset* Detail() const { return tblTestD; }  // by class and seat, or by TOV (ApplyOrder)
  QStringList MissingStandards() const { return missing_; }

  // Checks the ranges ("Class", then "Subject"), reads and fills; throws on any failure (the work
  // tables are then emptied).
  void Build(DbConnection& db, const THCountCriteria& c);
  // Orders the lines: "Standard" by the standard's starting marks, highest first; else by class
  // and seat.
  void ApplyOrder(const QString& order);

 private:
  void fill(DbConnection& db, const THCountCriteria& c);
  MemDataset* tblTest = nullptr;
  MemDataset* tblTestD = nullptr;
  QStringList missing_;
};
