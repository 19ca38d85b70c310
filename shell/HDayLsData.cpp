/*
 * Reads the holidays of one standard through a single parameterized query that the object owns.
 * The constructor fixes the SQL, and each Build checks the dates, then binds them and reopens the
 * query. A connection must be set before Build.
 */
#include "HDayLsData.h"

#include "framework/General.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"

THDayLsData::THDayLsData(DbConnection* db) : master_(std::make_unique<SqlQuery>()) {
  master_->Name = QStringLiteral("sqlMaster");
  master_->SetSQL(QStringLiteral("SELECT * FROM Holiday WHERE HDate BETWEEN :StaDate AND :EndDate "
                                 "AND Standard =:sStd ORDER BY HDate"));
  SetConnection(db);
}

// Defined here because the header only declares SqlQuery, and unique_ptr needs the full type to
// delete it.
THDayLsData::~THDayLsData() = default;

void THDayLsData::SetConnection(DbConnection* db) { master_->SetConnection(db); }

void THDayLsData::Build(const THDayLsCriteria& c) {
  const QVariant from = c.FromDate.isValid() ? QVariant(c.FromDate) : QVariant();
  const QVariant to = c.ToDate.isValid() ? QVariant(c.ToDate) : QVariant();
  // Thrown before Close, so a refused range leaves the earlier rows open.
  if (const QString e = CodeRangeError(from, to, QStringLiteral("Date")); !e.isEmpty()) throw EQuorvelError(e);
  master_->Close();
  master_->SetParam(QStringLiteral("StaDate"), c.FromDate);
  master_->SetParam(QStringLiteral("EndDate"), c.ToDate);
  master_->SetParam(QStringLiteral("sStd"), c.Standard);
  master_->Open();
}
