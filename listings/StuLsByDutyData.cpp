/*
 * Writes one row for every student it is given; Build itself tests no duty. The choice is made
 * earlier, by the clause that AddDutyClause puts into the query's criteria. The table is laid out
 * from RowOptions without a duty and filled from RowOptions with one, so a duty may change only
 * ChosenDuty, never which fields exist.
 */
#include "StuLsByDutyData.h"

#include "framework/StuStatement.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"

TStuLsByDutyData::TStuLsByDutyData(TdmMain& main) : main_(main), work_(std::make_unique<MemDataset>()) {
  work_->Name = QStringLiteral("tblMaster");
  AddStuRowFields(*work_, RowOptions());
  work_->CreateDataSet();
}

TStuLsByDutyData::~TStuLsByDutyData() = default;

TStuRowOptions TStuLsByDutyData::RowOptions(const QString& duty) {
  TStuRowOptions o;
  o.Guardian = false;
  o.ClassTeacher = false;
  o.Exc1FromStudent = false;
  o.ClassDesc = true;
  o.CoCurriculum = true;  // EXC1C, EXC1T: left empty here
  o.Notes = true;
  o.Duties = true;
  o.ChosenDuty = duty;
  return o;
}

// The five comparisons share one name, so one parameter is appended. The brackets matter: without
// them the ORs would let in students that the statement's other conditions rule out.
void TStuLsByDutyData::AddDutyClause(TStuStatementCriteria& c, const QString& duty) {
  // A co-curricular duty (DutyC1, DutyC2) is a duty of the same table: its holders are listed too.
  c.OwnClause += QStringLiteral(" AND (Duty1 =:Duty OR Duty2 =:Duty OR Duty3 =:Duty OR DutyC1 =:Duty OR DutyC2 =:Duty) ");
  // An empty text, not a null: the empty duty matches the empty slots.
  c.OwnParams.append({QStringLiteral("Duty"), duty.isEmpty() ? QStringLiteral("") : duty});
}

void TStuLsByDutyData::OpenSharedTables() {
  QList<Dataset*> shared = StuRowTables(main_, RowOptions());
  shared << main_.tblSysCnf << main_.tblNation << main_.tblExClassP << main_.sqlStu;
  main_.OpenOrRefresh(shared);
}

void TStuLsByDutyData::Build(Dataset& students, const QString& duty, Order order, const QDate& workDate,
                             const QString& dataPath) {
  Dataset& w = *work_;
  work_->SetIndexFieldNames(QString());
  work_->EmptyDataSet();
  const TStuRowOptions o = RowOptions(duty);
  for (students.First(); !students.Eof(); students.Next()) {
    w.Append();
    FillStuRow(main_, students, w, o, workDate, dataPath);
    w.Post();
  }
  work_->SetIndexFieldNames(order == Order::Name ? QStringLiteral("DUTY1;NAME") : QStringLiteral("DUTY1;CLASS;SeqNo"));
  w.First();
}
