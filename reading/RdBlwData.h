#pragma once
// The data of "Below Satisfy By Student": the current students of the open classes of a range
// whose book total of the year stays below their standard's threshold (NILAMDEF.BlwSatfy,
// strictly below). The total: every weekly reading of the year, each language divided apart
// when the standard counts pages, and, when the standard counts them, the library loans from
// January to the end of the chosen month. A student without any reading or loan has no total
// and is not listed. The class walk stops at the first class whose standard has no settings.
#include <QString>
#include <QStringList>

class DbConnection;
class MemDataset;
class QObject;

struct TRdBlwCriteria {
  QString FromClass, ToClass;
  int Year = 0;
  int FromMonth = 1, ToMonth = 12;
  int Order = 0;  // 0 "Total#,Class", 1 "Class,Total#", 2 "Class,StuID"
};

class TRdBlwData {
 public:
  explicit TRdBlwData(QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  // False when the range holds no open class (nothing to print).
  bool Build(DbConnection& db, const TRdBlwCriteria& c);
  static QStringList Orders();
  // "1-12/2024".
  static QString YearText(const TRdBlwCriteria& c);

 private:
  MemDataset* tblMaster = nullptr;
};
