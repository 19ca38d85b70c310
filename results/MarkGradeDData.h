#pragma once
// TMarkGradeDData, the data of "Mark Analyse By Grade (Individual)": for every class and test of
// a year in the class and test ranges a master row with the class particulars (work table
// tblGrade, pipeline plMaster) and, per student of the class test, how many of the student's
// subjects reached each grade A to F (tblTestD, plDetail, linked on Class, TestYear and TestNo).
// Grades come from GradeFromTable over the standard's mark or TP bands and count by their
// position in that table (GradeOrdinal), grade subjects by the position of their stored letter.
// Students who have quit are included. It needs no window.
#include <QString>
#include <memory>

class MemDataset;
class TdmMain;

struct TMarkGradeDCriteria {
  QString FromClass, ToClass;
  int FromTest = 1, ToTest = 6;
  int Year = 0;
};

class TMarkGradeDData {
 public:
  explicit TMarkGradeDData(TdmMain& main);
  ~TMarkGradeDData();
  // Checks the class and test ranges, reads the class tests and fills both tables.
  void Build(const TMarkGradeDCriteria& c);
  MemDataset* Master() const { return grade_.get(); }
  MemDataset* Detail() const { return testD_.get(); }

 private:
  void fill(const TMarkGradeDCriteria& c);
  TdmMain& main_;
  std::unique_ptr<MemDataset> grade_, testD_;
};
