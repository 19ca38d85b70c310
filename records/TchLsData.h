#pragma once
// TTchLsData, the data of the "Teacher Listing": the teachers of a code range (or a chosen set),
// starting-date window, status, session and types, copied into the work table the layouts print
// (pipeline "plMaster") with the code-table descriptions, the position's order and the photo,
// ordered by ID, name or position. It needs no window.
#include <QDate>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class MemDataset;
class SqlQuery;
class TdmMain;

struct TTchLsCriteria {
  enum class Status { Current, Quit, All };
  enum class Order { ID, Name, Position };
  QString FromCode, ToCode;
  bool Multi = false;      // the chosen Codes instead of the range and the filters below
  QStringList Codes;
  bool CheckDate = false;  // starting date between FromDate and ToDate
  QDate FromDate, ToDate;
  QStringList Types;       // the type letters (G, T, S, J, D); none: every type
  QVariant Session;        // null: every session
  Status State = Status::Current;
  Order OrderBy = Order::ID;
};

class TTchLsData {
 public:
  // Reads on the main module's connection, with its code tables for the descriptions and the
  // session's data folder for the photos.
  explicit TTchLsData(TdmMain& main);
  ~TTchLsData();

  // The statement of the criteria and its bound values.
  static QString MasterSQL(const TTchLsCriteria& c, QVariantMap* params = nullptr);
  // Checks the criteria (EQuorvelError: the range's fault, "No Record to print !!!" for an empty
  // choice), reads the teachers and fills the work table in the criteria's order.
  void Build(const TTchLsCriteria& c);
  MemDataset* Master() const { return work_.get(); }
  SqlQuery* Query() const { return query_.get(); }

 private:
  void fill();
  TdmMain& main_;
  std::unique_ptr<SqlQuery> query_;
  std::unique_ptr<MemDataset> work_;
};
