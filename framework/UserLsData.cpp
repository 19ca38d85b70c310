#include "UserLsData.h"

#include "General.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"

namespace {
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
  if (const QString e = CodeRangeError(c.FromCode, c.ToCode, QStringLiteral("Code")); !e.isEmpty())
    throw EQuorvelError(e);
  master_->Close();
  master_->SetConnection(db_);
  master_->SetSQL(MasterSQL(c));
  master_->SetParam(QStringLiteral("sFromCode"), c.FromCode);
  master_->SetParam(QStringLiteral("sToCode"), c.ToCode);
  master_->Open();
}

QString TUserLsData::RangeText(const TUserLsCriteria& c) {
  return QStringLiteral("Code: From ") + c.FromCode + QStringLiteral(" To ") + c.ToCode;
}
