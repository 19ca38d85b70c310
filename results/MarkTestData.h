#pragma once
// TMarkTestData, the data of "Mark Analyse By Test": for every class and subject with mark sheets
// in a year (class and subject ranges) a master row with the class and subject particulars (work
// table tblTest, pipeline plMaster), and per student one row with the results of tests 1 to 6
// side by side (tblTestD, plDetail, linked on Class, Subject and TestYear): the mark in its
// result text for mark and TP subjects ("72.46", an absent mark "-1"), the stored letter for
// grade subjects; a test without a mark line stays empty. Subjects not set up for the standard,
// or left out of the analyses, are left out. It needs no window.
#include <QString>
#include <memory>

class MemDataset;
class TdmMain;

struct TMarkTestCriteria {
  QString FromClass, ToClass;
  QString FromSubj, ToSubj;
  int FromTest = 1, ToTest = 6;
  int Year = 0;
};

class TMarkTestData {
 public:
  explicit TMarkTestData(TdmMain& main);
  ~TMarkTestData();
  // Checks the class, subject and test ranges, reads the sheets and fills both tables.
  void Build(const TMarkTestCriteria& c);
  MemDataset* Master() const { return test_.get(); }
  MemDataset* Detail() const { return testD_.get(); }

 private:
  void fill(const TMarkTestCriteria& c);
  TdmMain& main_;
  std::unique_ptr<MemDataset> test_, testD_;
};
