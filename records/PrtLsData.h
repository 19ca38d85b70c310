#pragma once
// TPrtLsData, the data of the "Parent Report": the parents of an IC range (or a picked set) in one
// of four report types, "PrtList" (Listing), "PrtCard" (Card: parents with a reference number),
// "PrtMastLs" (Master List) and "PrtFInfo" (Family Info (Current): each parent once, with the
// current children in the parent's care as guardian), ordered by IC or name. The parents are
// copied into the work table the layouts print (pipeline "plMaster", one row per parent with the
// state's name and the photo file); the children of a parent are the query Children() (pipeline
// "plDetail"), re-read for each parent. It needs no window.
#include <QString>
#include <QStringList>
#include <memory>

class DbConnection;
class MemDataset;
class SqlQuery;

struct TPrtLsCriteria {
  QString FromCode, ToCode;
  bool Multi = false;        // the picked IC numbers instead of the range
  QStringList Picked;
  QString Type = QStringLiteral("PrtList");
  bool OrderByName = false;  // else by IC number
  QString DataPath;          // photos in <DataPath>/Image/<ic>.jpg
};

class TPrtLsData {
 public:
  explicit TPrtLsData(DbConnection* db);
  ~TPrtLsData();
  void SetConnection(DbConnection* db);

  static QString DetailDesignSQL();
  static QString MasterSQL(const TPrtLsCriteria& c);
  static QString DetailSQL(const TPrtLsCriteria& c);
  // Checks the criteria (EQuorvelError: "No Record to print !!!" for an empty pick, the range's
  // fault) and opens the parents.
  void OpenMaster(const TPrtLsCriteria& c);
  // OpenMaster, then the work table filled and the children of the first parent open.
  void Build(const TPrtLsCriteria& c);
  // Re-reads the children of one parent (the criteria of the last OpenMaster).
  void OpenChildren(const QString& icNo);
  SqlQuery* Parents() const { return master_.get(); }
  SqlQuery* Children() const { return detail_.get(); }
  MemDataset* Master() const { return work_.get(); }

 private:
  DbConnection* db_;
  TPrtLsCriteria criteria_;
  std::unique_ptr<SqlQuery> master_, detail_;
  std::unique_ptr<MemDataset> work_;
};
