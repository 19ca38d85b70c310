#pragma once
// The data of "Student 6 Years Reading": for every current student of one class, in seat order,
// the books read in each of the six school years (school year i of a student now in standard S
// is the calendar year Y + i - S), per language, fiction and non-fiction: the weekly readings of
// that year (every week, the fifth of December included; each count divided apart when the
// standard counts pages), the library loans of the year when the standard counts them (loans
// in other languages left out), and the year's kept totals (READBKH, as stored); each year's sum,
// the six-year totals and the Jauhari award level of the six-year total (empty below the first
// level). A class whose standard has no reading settings gives no rows.
#include <QString>

class DbConnection;
class MemDataset;
class QObject;

struct TRdYrCriteria {
  int Year = 0;
  QString Class;
};

class TRdYrData {
 public:
  explicit TRdYrData(QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  // False when the class has no current student (nothing to print).
  bool Build(DbConnection& db, const TRdYrCriteria& c);

 private:
  MemDataset* tblMaster = nullptr;
};
