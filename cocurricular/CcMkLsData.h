#pragma once
// TCcMkLsData, the data of the co-curricular mark report: one row per student of the student
// query (work table tblMaster, pipeline "plMaster", by class and seat): particulars, groups,
// class teacher and photo; the six parts, mark and grade of each type (TCcMarkCalc, either
// scheme; the records scheme also gives the meeting days, the code descriptions, the commitment
// and service items and the titles); Mark_A, the bonus Mark_B, Mark_T and its grade; the stored
// mark of earlier years (MarkCcH, the latest year; -1 and "-" without one) and the mean of the two
// (Mark_All). The honours print under each row (tblDetail, pipeline "plDetail", re-read for each
// row): those of the history table marked for the mark report (HonourD, ExMarkR = 1), then those
// the Honour window keeps (Honor, HonorD) by year. Students of a standard without result
// settings are left out, and said so (Warnings). It needs no window.
#include <QString>
#include <QStringList>
#include <memory>

class Dataset;
class MemDataset;
class TdmMain;

class TCcMkLsData {
 public:
  explicit TCcMkLsData(TdmMain& main);
  ~TCcMkLsData();
  Dataset* Master() const;
  Dataset* Detail() const;
  // Fills tblMaster from the open student query (all columns of Student).
  void Build(Dataset& students, const QString& dataPath);
  // The standards left out by the last build ("Standard 4 has no result settings !").
  QStringList Warnings() const { return warnings_; }
  // Fills tblDetail with the honours of the student (ExMarkR = 1, by item).
  void OpenHonours(const QString& stuId);

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_, detail_;
  QStringList warnings_;
};
