#pragma once
// TStuCardData, the data of the student card: one row per student of the student query, with the
// student's particulars, code descriptions, class description and class teacher, the guardian's
// particulars and the photo (work table tblMaster, pipeline "plMaster"). Students picked one by
// one come out in pick order: SeqNo holds the student's place in the pick and orders the table;
// otherwise SeqNo is the student's seat and the rows keep the query's order. It needs no window.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class Dataset;
class MemDataset;
class TdmMain;

class TStuCardData {
 public:
  explicit TStuCardData(TdmMain& main);
  ~TStuCardData();

  // The shared datasets the card reads.
  void OpenSharedTables();
  // Fills the work table from every row of `students` (all columns of Student). `picked`: the
  // codes picked, in pick order (empty for a range).
  void Build(Dataset& students, const QStringList& picked, const QString& dataPath);
  MemDataset* Master() const { return work_.get(); }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> work_;
};
