#pragma once
// "Head Count (4)": class by class (tblTest) one line per student (tblTestD) with his figures in
// the eight UPSR papers side by side, MP1 = B1, MP2 = B2, MP3 = E1, MP4 = E, MP5 = M, MP6 = S,
// MP7 = C1, MP8 = C2: the UPSR grade, the starting mark (TOV) and target (ETR) with their
// grades, the four tracked tests (ATI1..ATI4) with their grades, and the student's counts of A to
// E over the papers, also as text ("2A 1C ", each part followed by a blank).
//
// Every paper that the settings map to a subject is filled from that subject: from its stored
// sheet where the class has one for the year, else computed from the year's marks; a student's
// stored and computed subjects come on one line. A standard without head-count or result
// settings is left out and named in MissingStandards.
#include <QString>
#include <QStringList>

#include "headcount/HCountLsData.h"

class DbConnection;
class MemDataset;
class QObject;

struct THCSubjCriteria {
  QString FromClass, ToClass;
  QString FromSubject, ToSubject;  // the stored sheets read
  QString FromCode, ToCode;        // the students
  int Year = 0;
};

class THCSubjData {
 public:
  explicit THCSubjData(QObject* owner = nullptr);
  ~THCSubjData();

  MemDataset* Classes() const { return tblTest; }  // Standard;Class
  MemDataset* Lines() const { return tblTestD; }   // Standard;Class;SeqNo
  QStringList MissingStandards() const { return missing_; }

  // Checks the ranges ("Class", then "Student ID"), reads and fills; throws on any failure (the
  // work tables are then emptied).
  void Build(DbConnection& db, const THCSubjCriteria& c);

 private:
  void fill(DbConnection& db, const THCSubjCriteria& c);
  MemDataset* tblTest = nullptr;
  MemDataset* tblTestD = nullptr;
  QStringList missing_;
};
