/*
 * Runs the two queries behind a class listing: the master reads the classes of a code range, the
 * detail the subjects of one class. Build opens both and stands on the first class. Nothing here
 * ties the detail to the master's cursor, so whoever moves the master must call OpenSubjects with
 * the new class code.
 */
#include "ClassLsData.h"

#include "framework/General.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"

TClassLsData::TClassLsData(DbConnection* db)
    : db_(db), master_(std::make_unique<SqlQuery>()), detail_(std::make_unique<SqlQuery>()) {
  master_->Name = QStringLiteral("sqlMaster");
  detail_->Name = QStringLiteral("sqlDetail");
  detail_->SetSQL(DetailSQL());
  SetConnection(db);
}

TClassLsData::~TClassLsData() = default;

void TClassLsData::SetConnection(DbConnection* db) {
  db_ = db;
  // Both queries are closed before they change connection, so Build has to run again before either
  // can be read.
  for (SqlQuery* q : {master_.get(), detail_.get()}) {
    q->Close();
    q->SetConnection(db);
  }
}

// Left joins keep a class that has no form teacher or monitor. The :sSession parameter exists only
// when a session is given, so Build binds it under the same test.
QString TClassLsData::MasterSQL(const TClassLsCriteria& c) {
  return QStringLiteral(
             "SELECT c.*, t.Name TchName, t.CName TchCName, m.Name MName1, m.CName MCName1, w.Name MName2, "
             "w.CName MCName2 FROM Class c LEFT JOIN Teacher t ON (c.FormTch=t.Code) LEFT JOIN Student m ON "
             "(c.Monitor=m.Code) LEFT JOIN Student w ON (c.Monitor2=w.Code) WHERE c.Code >= :sFromClass AND "
             "c.Code <= :sToClass") +
         (c.Session.isEmpty() ? QString() : QStringLiteral(" AND c.Session=:sSession")) +
         QStringLiteral(" ORDER BY c.ClassStd,c.ClassPos,c.Code");
}

QString TClassLsData::DetailSQL() {
  return QStringLiteral(
      "SELECT c.*, s.Description SubjName, s.CDesc SubjCName, t.Name TchName, t.CName TchCName FROM ClassD c "
      "LEFT JOIN Teacher t ON (c.SubjTch=t.Code) JOIN Subject s ON (c.Subject=s.Code) WHERE c.Code =:Code "
      "ORDER BY c.Subject");
}

void TClassLsData::Build(const TClassLsCriteria& c) {
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty())
    throw EQuorvelError(e);
  if (!db_) throw EQuorvelError(QStringLiteral("No school database is open."));
  master_->Close();
  detail_->Close();
  // An earlier run may have bound sSession, which the new statement need not contain.
  master_->ClearParams();
  master_->SetSQL(MasterSQL(c));
  master_->SetParam(QStringLiteral("sFromClass"), c.FromClass);
  master_->SetParam(QStringLiteral("sToClass"), c.ToClass);
  if (!c.Session.isEmpty()) master_->SetParam(QStringLiteral("sSession"), c.Session);
  master_->Open();
  master_->First();
  // With no class in the range the detail is still opened, with a null code.
  OpenSubjects(master_->IsEmpty() ? QString() : master_->FieldValue(QStringLiteral("CODE")).toString());
}

void TClassLsData::OpenSubjects(const QString& classCode) {
  detail_->Close();
  detail_->SetParam(QStringLiteral("Code"), classCode);
  detail_->Open();
}
