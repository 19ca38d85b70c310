#pragma once
// TSComLsData, the data of the "Student Comment Listing": the comment documents of a class range
// for one year and semester, each student's row of them in seat order with his names, his sex as
// "L" or "P" and the Malay (C1DescM..C3DescM) and Chinese-script (C1DescC..C3DescC) texts of his
// three coded comments, copied into the work table the layouts print (pipeline "plMaster", one
// row per student, grouped by class; CDESC is the class description). It needs no window.
#include <QString>
#include <memory>

class DbConnection;
class MemDataset;

struct TSComLsCriteria {
  QString FromClass, ToClass;
  int Year = 0;
  int Semester = 1;  // 1 "Penggal 1", 2 "Penggal 2", 4 "Sijil"
};

class TSComLsData {
 public:
  explicit TSComLsData(DbConnection* connection);
  ~TSComLsData();

  // Checks the class range (EQuorvelError with its fault), reads the documents and their rows
  // and fills the work table (emptied when the read fails).
  void Build(const TSComLsCriteria& c);
  MemDataset* Master() const { return work_.get(); }
  // The documents the last build found.
  int DocumentCount() const { return documents_; }

 private:
  DbConnection* db_;
  std::unique_ptr<MemDataset> work_;
  int documents_ = 0;
};
