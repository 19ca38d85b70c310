/*
 * Copies the comment rows of a code range into an in-memory table for the listing. The table's
 * structure is created once, in the constructor; Build empties it before checking the range and
 * the connection, so a refused run never leaves the previous listing behind.
 */
#include "ComLsData.h"

#include <QSqlQuery>

#include "framework/General.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

TComLsData::TComLsData(DbConnection* connection) : db_(connection), work_(std::make_unique<MemDataset>()) {
  work_->Name = QStringLiteral("tblMaster");
  work_->AddField(QStringLiteral("CODE"), FieldType::String, 6);
  work_->AddField(QStringLiteral("CDESC"), FieldType::Memo);
  work_->AddField(QStringLiteral("MDESC"), FieldType::Memo);
  work_->CreateDataSet();
}

TComLsData::~TComLsData() = default;

// Build runs its own copy of this statement with positional parameters, so a change to one belongs
// in both.
QString TComLsData::MasterSQL() {
  return QStringLiteral("SELECT Code, CDesc, MDesc FROM Comen WHERE Code BETWEEN :sFromCode AND :sToCode ORDER BY Code");
}

void TComLsData::Build(const TComLsCriteria& c) {
  work_->EmptyDataSet();
  if (const QString e = CodeRangeError(c.FromCode, c.ToCode, QStringLiteral("Code")); !e.isEmpty())
    throw EQuorvelError(e);
  if (!db_ || !db_->Connected()) throw EQuorvelError(QStringLiteral("No school database is open."));
  try {
    QSqlQuery q = db_->Execute(
        QStringLiteral("SELECT Code, CDesc, MDesc FROM Comen WHERE Code BETWEEN ? AND ? ORDER BY Code"),
        {c.FromCode, c.ToCode});
    while (q.next()) work_->AppendRecord({q.value(0), q.value(1), q.value(2)});
  } catch (...) {
    // Rows appended before the failure would otherwise pass for a complete listing.
    work_->EmptyDataSet();
    throw;
  }
  work_->First();
}
