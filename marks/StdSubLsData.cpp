/*
 * Runs one query that joins the subject settings of a range of standards to the subject
 * descriptions. The constructor fixes the SQL, and Build fills the range and opens it, so a
 * connection must be set before Build.
 */
#include "StdSubLsData.h"

#include "framework/General.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"

TStdSubLsData::TStdSubLsData(DbConnection* db) : master_(std::make_unique<SqlQuery>()) {
  master_->Name = QStringLiteral("sqlMaster");
  // The inner join leaves out a StdSubj row whose code is not in Subject.
  master_->SetSQL(QStringLiteral("SELECT d.*, s.Description SubjDesc, s.CDesc SubjCDesc "
                                 "FROM StdSubj d, Subject s "
                                 "WHERE d.Subject=s.Code AND "
                                 "d.Standard BETWEEN :StaStd AND :EndStd "
                                 "ORDER BY d.Standard, d.Subject"));
  SetConnection(db);
}

TStdSubLsData::~TStdSubLsData() = default;

void TStdSubLsData::SetConnection(DbConnection* db) { master_->SetConnection(db); }

void TStdSubLsData::Build(const TStdSubLsCriteria& c) {
  // A faulty range throws before the Close, so rows of an earlier Build stay open.
  if (const QString e = CodeRangeError(c.FromStd, c.ToStd, QStringLiteral("Standard")); !e.isEmpty())
    throw EQuorvelError(e);
  master_->Close();
  master_->SetParam(QStringLiteral("StaStd"), c.FromStd);
  master_->SetParam(QStringLiteral("EndStd"), c.ToStd);
  master_->Open();
}
