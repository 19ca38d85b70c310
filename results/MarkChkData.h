#pragma once
// TMarkChkData, the data of "Mark Sheet Checking Report": for one standard, year and test, every
// open class of the class range that has a subject of the subject range which the standard tests
// in that test, but no mark sheet (MarkSh header) for it, with the class's subject teacher (work
// table tblMaster, pipeline plMaster). A header without any mark counts as done. It needs no
// window.
#include <QString>
#include <QStringList>
#include <memory>

class DbConnection;
class MemDataset;

struct TMarkChkCriteria {
  QString FromClass, ToClass;
  QString FromSubj, ToSubj;
  int Year = 0;
  int FromTest = 1, ToTest = 6;
  int Order = 0;  // index into TMarkChkData::Orders()
};

class TMarkChkData {
 public:
  explicit TMarkChkData(DbConnection* db);
  ~TMarkChkData();
  static QStringList Orders();
  static QString OrderFields(int order);
  // "View only 1 standard at a time!" when the class range spans two standards, else empty.
  static QString StandardError(const TMarkChkCriteria& c);

  // Checks the standard, then the class, subject and test ranges; false when no subject of the
  // standard lies in the subject range. Every mark sheet present gives an empty table.
  bool Build(const TMarkChkCriteria& c);
  MemDataset* Master() const { return master_.get(); }

 private:
  DbConnection* db_;
  std::unique_ptr<MemDataset> master_;
};
