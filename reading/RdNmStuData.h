#pragma once
// The data of "Nilam Report By Student": class by class (open classes of a range, in standard and
// position order), every current student with NILAM records in a run of months of one year, with
// the sums of the weekly counts, the period's points and the points of all the student's years
// on the NILAM history (READNMH). A student counts under the class attended now, with every record
// of the period whatever class it was entered under; a student without records in the period is
// not listed. The run goes from week 1 of the first month to week 5 of the last.
#include <QString>
#include <QStringList>

class DbConnection;
class MemDataset;
class QObject;

struct TRdNmStuCriteria {
  QString FromClass, ToClass;
  int Year = 0;
  int FromMonth = 1, ToMonth = 12;
  int Order = 0;  // 0 "Class,StuID", 1 "Class,SeqNo"
};

class TRdNmStuData {
 public:
  explicit TRdNmStuData(QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  // False when the range holds no open class (nothing to print).
  bool Build(DbConnection& db, const TRdNmStuCriteria& c);
  static QStringList Orders();
  // "1-12/2024".
  static QString YearText(const TRdNmStuCriteria& c);

 private:
  MemDataset* tblMaster = nullptr;
};
