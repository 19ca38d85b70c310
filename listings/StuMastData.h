#pragma once
// TStuMastData, the data of the student master list: one row per student of the student query,
// in the query's order (class, then seat, also for students picked one by one): every recorded
// particular with its codes described, the class and its teacher, the guardian, father and
// mother, the age on 1 January and the photo (work table tblMaster, pipeline "plMaster"). The
// student's portal login name is printed; the portal password never reaches the work table (its
// field stays empty). It needs no window.
#include <QDate>
#include <QString>
#include <memory>

#include "listings/StuRow.h"

class Dataset;
class MemDataset;
class TdmMain;

class TStuMastData {
 public:
  explicit TStuMastData(TdmMain& main);
  ~TStuMastData();

  static TStuRowOptions RowOptions();
  // The shared datasets the list reads.
  void OpenSharedTables();
  // Fills the work table from every row of `students` (all columns of Student); the age is
  // counted on 1 January of workDate's year, photos read from dataPath.
  void Build(Dataset& students, const QDate& workDate, const QString& dataPath);
  MemDataset* Master() const { return work_.get(); }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> work_;
};
