#pragma once
// TStuLsByDutyData, the data of the student listing by duty: one row per student who holds the
// chosen duty in any of the three duty slots (listed once, whichever slots hold it), with the
// student listing row (no guardian, no class teacher), the chosen duty's code and descriptions
// (DUTY, DUTYM, DUTYC), the descriptions of the student's own three duties (DUTYnM, DUTYnC) and
// the class's Chinese description; EXC1, EXC1C, EXC1T, NOTE1 and NOTE2 stay empty. The rows are
// ordered by the student's first duty, then by name or by class and seat. It needs no window.
#include <QDate>
#include <QString>
#include <memory>

#include "listings/StuRow.h"

class Dataset;
class MemDataset;
class TdmMain;
struct TStuStatementCriteria;

class TStuLsByDutyData {
 public:
  enum class Order { Name, ClassSeq };
  explicit TStuLsByDutyData(TdmMain& main);
  ~TStuLsByDutyData();

  static TStuRowOptions RowOptions(const QString& duty = {});
  // " AND (Duty1 =:Duty OR Duty2 =:Duty OR Duty3 =:Duty) " with the duty bound (an empty duty
  // matches the empty slots).
  static void AddDutyClause(TStuStatementCriteria& c, const QString& duty);

  void OpenSharedTables();
  void Build(Dataset& students, const QString& duty, Order order, const QDate& workDate, const QString& dataPath);
  MemDataset* Master() const { return work_.get(); }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> work_;
};
