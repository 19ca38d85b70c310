/*
 * Runs two linked queries, sheets and the rows of one sheet, for a report that walks the first and
 * calls OpenRows for each sheet. Build validates, opens the sheets and positions both queries on
 * the first one; a connection must be set before it. The two are tied only by the three key values
 * passed to OpenRows, so moving the master alone does not change the rows.
 */
#include "SHWLsData.h"

#include "framework/General.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"

const char* const TSHWLsData::kMasterSQL =
    "SELECT m.*, c.CDesc FROM StuGrow m, Class c WHERE m.Class=c.Code AND "
    "m.Class >= :sFromClass AND m.Class <= :sToClass AND "
    "m.SmesYear = :iFromYear AND m.SmesNo = :iFromSmes AND "
    // A sheet without a line would print its class's heading over nothing.
    "EXISTS (SELECT 1 FROM StuGrowD d WHERE d.Class = m.Class AND d.SmesYear = m.SmesYear AND d.SmesNo = m.SmesNo) "
    "ORDER BY m.Class";

// The LEFT JOIN keeps the line of a student who is gone from Student, with empty names. The CASE
// must test for that first, or such a line would fall through to 'P'.
const char* const TSHWLsData::kDetailSQL =
    "SELECT m.Class, m.SmesYear, m.SmesNo, m.ItemNo, m.StuID, s.Name, s.CName, "
    "CASE WHEN s.Code IS NULL THEN '' WHEN s.Sex = 'M' THEN 'L' ELSE 'P' END AS Sex, m.Height, m.Weight "
    "FROM StuGrowD m LEFT JOIN Student s ON m.StuID=s.Code "
    "WHERE m.Class =:Class AND m.SmesYear=:SmesYear AND m.SmesNo =:SmesNo ORDER BY m.ItemNo";

TSHWLsData::TSHWLsData(DbConnection* db)
    : db_(db), master_(std::make_unique<SqlQuery>()), detail_(std::make_unique<SqlQuery>()) {
  master_->Name = QStringLiteral("sqlMaster");
  detail_->Name = QStringLiteral("sqlDetail");
  master_->SetSQL(QString::fromLatin1(kMasterSQL));
  detail_->SetSQL(QString::fromLatin1(kDetailSQL));
  SetConnection(db);
}

TSHWLsData::~TSHWLsData() = default;

void TSHWLsData::SetConnection(DbConnection* db) {
  db_ = db;
  for (SqlQuery* q : {master_.get(), detail_.get()}) {
    // Both queries are closed before they change connection, so no result of the former database
    // stays open; Build must run again afterwards.
    q->Close();
    q->SetConnection(db);
  }
}

void TSHWLsData::Build(const TSHWLsCriteria& c) {
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty())
    throw EQuorvelError(e);
  if (!db_) throw EQuorvelError(QStringLiteral("No school database is open."));
  master_->Close();
  detail_->Close();
  master_->SetParam(QStringLiteral("sFromClass"), c.FromClass);
  master_->SetParam(QStringLiteral("sToClass"), c.ToClass);
  master_->SetParam(QStringLiteral("iFromYear"), c.Year);
  master_->SetParam(QStringLiteral("iFromSmes"), c.SmesNo);
  master_->Open();
  master_->First();
  // With no sheet found, the rows are still opened, on a blank class, year 0 and semester 0, so
  // that Detail() is an open query and not one left closed.
  if (master_->IsEmpty()) OpenRows(QString(), 0, 0);
  else
    OpenRows(master_->FieldValue(QStringLiteral("CLASS")).toString(), master_->FieldValue(QStringLiteral("SMESYEAR")).toInt(),
             master_->FieldValue(QStringLiteral("SMESNO")).toInt());
}

void TSHWLsData::OpenRows(const QString& cls, int year, int smesNo) {
  detail_->Close();
  detail_->SetParam(QStringLiteral("Class"), cls);
  detail_->SetParam(QStringLiteral("SmesYear"), year);
  detail_->SetParam(QStringLiteral("SmesNo"), smesNo);
  detail_->Open();
}
