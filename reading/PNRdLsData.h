#pragma once
// The data of the three Nilam 2020 reading records over a run of months (from week 1 of the
// first month to week 5 of the last): per student of each open class of a class range
// ("Nilam 2020 Class Reading Record"), per class with its standard ("... Standard Reading
// Record") and per standard ("... School Reading Record"). The class a reading was entered for
// decides where it counts. Every class (standard) of the selection is listed, also one without
// readings, with zero counts: a class with all its students, a standard when any class of it
// exists. TOTBOOK is the sum of the eight language counts (non-book and digital items are not
// in it); TotStuPN counts the students with readings, TotStu the students without a quit date.
#include "framework/ClassLimit.h"
#include <QString>

class DbConnection;
class MemDataset;
class QObject;

enum class TPNRdLevel { Class, Standard, School };

struct TPNRdCriteria {
  QString FromClass, ToClass;
  int FromYear = 0, FromMonth = 1, ToYear = 0, ToMonth = 12;
  TClassLimit Limit;  // the classes whose pupils count (all unless limited)
};

class TPNRdLsData {
 public:
  TPNRdLsData(TPNRdLevel level, QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  TPNRdLevel Level() const { return level_; }
  // False when no reading of the period lies in the class range (nothing to print).
  bool Build(DbConnection& db, const TPNRdCriteria& c);

 private:
  void buildClass(DbConnection& db, const TPNRdCriteria& c);
  void buildStandard(DbConnection& db, const TPNRdCriteria& c);
  void buildSchool(DbConnection& db, const TPNRdCriteria& c);
  TPNRdLevel level_;
  MemDataset* tblMaster = nullptr;
};
