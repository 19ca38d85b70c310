#pragma once
// TCCRaceStdData, the data of the co-curricular statistic by standard and race: for the roll at
// the last day of a month, one row per group of the chosen type in the range and per standard
// 1 to 6 (work table tblMaster, pipeline "plMaster", by group then standard): the students of the
// group by sex, race (M, C, I, other) for citizens ("MALAYSIA..." nationality) and non-citizens,
// with the sums. On the roll at day d: registered on or before d, not left before or on d (QDate
// empty or after d), transferred (TDate) empty or on or before d, in a class of the standard. A
// student without nationality, or a citizen without race, or of another sex code counts nowhere.
// It needs no window.
#include <QDate>
#include <QString>
#include <memory>

#include "framework/ClassLimit.h"

class Dataset;
class DbConnection;
class MemDataset;

// The ten cells of one group and standard.
struct TCcRollCounts {
  int LM = 0, LC = 0, LI = 0, LO = 0, LWNA = 0;  // males: citizens by race, non-citizens
  int PM = 0, PC = 0, PI = 0, PO = 0, PWNA = 0;  // females
  bool operator==(const TCcRollCounts&) const = default;
};

struct TCCRaceStdCriteria {
  int Month = 1, Year = 2000;
  QString FromGroup, ToGroup;
  QString Type = QStringLiteral("U");  // "U", "C", "S"
  TClassLimit Limit;                   // the classes whose pupils are counted (all unless limited)
};

// The last day of the month (29/02 in a leap year).
QDate CcRollDay(int month, int year);
// The roll of a group of the type in a standard at day d, counted by the database.
// A limited user counts the pupils of his classes alone.
TCcRollCounts CountCcRoll(DbConnection& db, const QDate& d, const QString& standard, const QString& type,
                          const QString& group, const TClassLimit& limit = {});

class TCCRaceStdData {
 public:
  explicit TCCRaceStdData(DbConnection* db);
  ~TCCRaceStdData();
  Dataset* Master() const;
  void Build(const TCCRaceStdCriteria& c);

 private:
  DbConnection* db_;
  std::unique_ptr<MemDataset> master_;
};
