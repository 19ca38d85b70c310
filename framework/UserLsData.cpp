/*
 * Builds and runs the query of a user listing. Build checks the code range, has MasterSQL put the
 * statement together, binds the two codes and opens the query that Master hands out;
 * NothingToPrint runs a count of its own to explain an empty result. SetConnection only stores the
 * pointer, and the query takes it over at the next Build.
 */
#include "UserLsData.h"

#include "General.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace {
// Ends inside its WHERE clause so that MasterSQL can append a further AND condition and then the
// order.
const QString kDesignSQL = QStringLiteral("SELECT Code,Name,User_Group\nFROM Users\nWHERE Code BETWEEN :sFromCode AND :sToCode");
}

TUserLsData::TUserLsData(DbConnection* db) : db_(db), master_(std::make_unique<SqlQuery>()) {
  master_->Name = QStringLiteral("sqlMaster");
  master_->SetConnection(db);
  master_->SetSQL(kDesignSQL);
}

TUserLsData::~TUserLsData() = default;

QString TUserLsData::MasterSQL(const TUserLsCriteria& c) {
  QString sql = kDesignSQL;
  // Others leaves out each code found in Teacher, whatever its QDate, so a user whose only Teacher
  // row has a QDate is listed under All alone.
  if (c.Type == TUserLsCriteria::Kind::Teacher)
    sql += QStringLiteral(" AND Code IN (SELECT Code FROM Teacher WHERE QDate is Null)");
  else if (c.Type == TUserLsCriteria::Kind::Others)
    sql += QStringLiteral(" AND Code NOT IN (SELECT Code FROM Teacher)");
  switch (c.OrderBy) {
    case TUserLsCriteria::Order::Code: sql += QStringLiteral(" Order by Code"); break;
    case TUserLsCriteria::Order::Name: sql += QStringLiteral(" Order by Name"); break;
    case TUserLsCriteria::Order::Group: sql += QStringLiteral(" Order by User_Group,Code"); break;
  }
  return sql;
}

void TUserLsData::Build(const TUserLsCriteria& c) {
  // Checked before the query is closed, so a refused range leaves an earlier result open.
  if (const QString e = CodeRangeError(c.FromCode, c.ToCode, QStringLiteral("Code")); !e.isEmpty())
    throw EQuorvelError(e);
  master_->Close();
  master_->SetConnection(db_);
  master_->SetSQL(MasterSQL(c));
  master_->SetParam(QStringLiteral("sFromCode"), c.FromCode);
  master_->SetParam(QStringLiteral("sToCode"), c.ToCode);
  master_->Open();
}

QString TUserLsData::NothingToPrint(const TUserLsCriteria& c) const {
  const QString none = QStringLiteral("No record to print !");
  if (c.Type == TUserLsCriteria::Kind::All || !db_) return none;
  // Counts the range without the Type: 0 means it holds no user at all, more means the Type
  // filtered them out.
  QSqlQuery q = db_->Execute(QStringLiteral("SELECT COUNT(*) FROM Users WHERE Code BETWEEN ? AND ?"), {c.FromCode, c.ToCode});
  if (!q.next() || q.value(0).toInt() == 0) return none;
  const QString range = QStringLiteral("%1 to %2").arg(c.FromCode, c.ToCode);
  return none + u'\n' +
         (c.Type == TUserLsCriteria::Kind::Teacher
              ? QStringLiteral("No user from %1 is a serving teacher: the Type \"ALL\" or \"Others\" lists them.").arg(range)
              : QStringLiteral("Every user from %1 is a teacher: the Type \"ALL\" or \"Teacher\" lists them.").arg(range));
}

QString TUserLsData::RangeText(const TUserLsCriteria& c) {
  return QStringLiteral("Code: From ") + c.FromCode + QStringLiteral(" To ") + c.ToCode;
}
