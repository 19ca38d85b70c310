#pragma once
// TTblLsData, the data of "Table Listing": the codes and descriptions of one of the listing's
// fixed list of code tables, in a code range, by code or by description (pipeline "plMaster").
// Only a table of that list is ever read. It needs no window.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class DbConnection;
class SqlQuery;

// One table the listing offers: the text of the type box and the stored table name.
struct TTblLsType {
  QString Text, Table;
  // The report key of the table's listing: "<display text> Listing".
  QString ReportID() const { return Text + QStringLiteral(" Listing"); }
};
// The 39 tables in the order of the type box.
const QList<TTblLsType>& TableListTypes();
// The position of a table (any case) in TableListTypes, -1 when it is not listed.
int FindTableListType(const QString& table);

struct TTblLsCriteria {
  QString Table;                    // one of TableListTypes
  QString FromCode, ToCode;
  bool OrderByDescription = false;  // else by code
};

class TTblLsData {
 public:
  explicit TTblLsData(DbConnection* db = nullptr);
  ~TTblLsData();
  void SetConnection(DbConnection* db);

  // The lowest and highest code of a listed table ("" when it has none). A table outside the
  // list throws EQuorvelError.
  QStringList CodeRange(const QString& table) const;
  // Checks the table and the range ("Code"), then reads the rows. Throws EQuorvelError.
  void Build(const TTblLsCriteria& c);
  SqlQuery* Master() const { return master_.get(); }
  // The codes of a listed table for the lookups: Code, Description by Code.
  SqlQuery* Codes() const { return codes_.get(); }
  void OpenCodes(const QString& table);

 private:
  static const TTblLsType& type(const QString& table);
  DbConnection* db_ = nullptr;
  std::unique_ptr<SqlQuery> master_, codes_;
};
