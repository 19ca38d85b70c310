/*
 * Gathers the student master list into an in-memory table. The constructor fixes the columns,
 * OpenSharedTables readies the lookup tables that Build reads, and Build refills the rows one
 * student at a time. RowOptions feeds all three, so the columns, the opened tables and the written
 * values stay in step.
 */
#include "StuMastData.h"

#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"

TStuMastData::TStuMastData(TdmMain& main) : main_(main), work_(std::make_unique<MemDataset>()) {
  work_->Name = QStringLiteral("tblMaster");
  AddStuRowFields(*work_, RowOptions());
  Dataset& w = *work_;
  w.AddField(QStringLiteral("UserName"), FieldType::String, 30);
  w.AddField(QStringLiteral("UserPswd"), FieldType::String, 30);
  work_->CreateDataSet();
}

TStuMastData::~TStuMastData() = default;

TStuRowOptions TStuMastData::RowOptions() {
  TStuRowOptions o;
  o.ExcSlots = true;
  o.ExcChinese = true;
  o.ClassDesc = true;
  o.ParentBlocks = true;
  return o;
}

void TStuMastData::OpenSharedTables() {
  QList<Dataset*> shared = StuRowTables(main_, RowOptions());
  shared << main_.tblSysCnf << main_.tblNation << main_.sqlStu;
  main_.OpenOrRefresh(shared);
}

void TStuMastData::Build(Dataset& students, const QDate& workDate, const QString& dataPath) {
  Dataset& w = *work_;
  work_->SetIndexFieldNames(QString());
  // Emptied before each refill, so a second Build replaces the rows instead of adding to them.
  work_->EmptyDataSet();
  const TStuRowOptions o = RowOptions();
  for (students.First(); !students.Eof(); students.Next()) {
    w.Append();
    FillStuRow(main_, students, w, o, workDate, dataPath);
    if (students.FindField(QStringLiteral("USERNAME"))) SetCut(w, QStringLiteral("UserName"), students.FieldValue(QStringLiteral("USERNAME")));
    // UserPswd stays empty: a portal password is never printed.
    w.Post();
  }
  w.First();
}
