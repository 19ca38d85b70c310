#pragma once
// The data of "Student Reading Info (Jauhari)": for every current student of one class, in seat
// order, the books read in each month of a year per language, fiction and non-fiction (all of
// the student's readings, in whatever class they were entered), with the student's library loans
// of the month when the standard counts them; totals undivided and as books. A class whose
// standard has no reading settings gives no rows.
#include <QString>

class DbConnection;
class MemDataset;
class QObject;

struct TReadStuCriteria {
  int Year = 0;
  QString Class;
};

class TReadStuData {
 public:
  explicit TReadStuData(QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  // False when the class has no current student (nothing to print).
  bool Build(DbConnection& db, const TReadStuCriteria& c);

 private:
  MemDataset* tblMaster = nullptr;
};
