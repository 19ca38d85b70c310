/*
 * Reads the parents selected by a set of criteria and copies them, one row each, into an in-memory
 * work table, with codes turned into words and a photo path added. The static SQL builders choose
 * the statements, OpenMaster checks the criteria and runs the parent query, and Build walks that
 * query to fill the table. OpenChildren relies on the criteria stored by OpenMaster, so it belongs
 * after OpenMaster or Build.
 */
#include "PrtLsData.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>

#include "framework/General.h"
#include "framework/PhotoFile.h"
#include "framework/kvCalendar.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "records/kdPrtDm.h"

namespace {
// The constructor and Build both walk this list, and Build appends values by position, so the
// order of the names fixes the layout of a row. PHOTO and OCCUPDESC follow it in both places.
const char* const kWorkFields[] = {"REFNO",   "ICNO",     "NAME",     "CNAME",    "RELATION",   "NATION",  "NACERT",
                                   "OLDIC",   "OCCUP",    "OCCUPLD",  "INCOME",   "ADDR1",      "ADDR2",   "ADDR3",
                                   "POSCOD",  "DISTRICT", "STATE",    "HTEL",     "OTEL",       "HPHONE",  "EPNAME",
                                   "EPADDR1", "EPADDR2",  "EPADDR3",  "EPPOSCOD", "EPDISTRICT", "EPSTATE", "INCTAXNO"};
// The alias p has to stay, because MasterSQL appends a condition and sort columns written as
// p.RefNo, p.Name and p.IcNo.
const QString kDesignSQL = QStringLiteral("SELECT * FROM Parent p WHERE IcNo BETWEEN :sFromCode AND :sToCode");
}  // namespace

TPrtLsData::TPrtLsData(DbConnection* db)
    : db_(db), master_(std::make_unique<SqlQuery>()), detail_(std::make_unique<SqlQuery>()),
      work_(std::make_unique<MemDataset>()) {
  master_->Name = QStringLiteral("sqlMaster");
  master_->SetSQL(kDesignSQL);
  detail_->Name = QStringLiteral("sqlDetail");
  detail_->SetSQL(DetailDesignSQL());
  SetConnection(db);
  work_->Name = QStringLiteral("tblWork");
  for (const char* f : kWorkFields)
    work_->AddField(QLatin1String(f), qstrcmp(f, "INCOME") == 0 ? FieldType::Float : FieldType::String,
                    qstrcmp(f, "INCOME") == 0 ? 0 : 70);
  work_->AddField(QStringLiteral("PHOTO"), FieldType::String, 255);
  // The occupation in words: the parent's own description, else that of his occupation's code.
  work_->AddField(QStringLiteral("OCCUPDESC"), FieldType::String, 70);
  work_->CreateDataSet();
}

TPrtLsData::~TPrtLsData() = default;

void TPrtLsData::SetConnection(DbConnection* db) {
  db_ = db;
  master_->SetConnection(db);
  detail_->SetConnection(db);
}

QString TPrtLsData::DetailDesignSQL() {
  // The parameter IcNo stands in three places, so one SetParam finds the children linked to the
  // parent as father, mother or guardian.
  return QStringLiteral("SELECT Code, Name, CName, Sex, Class, SeqNo FROM Student WHERE (FIcNo=:IcNo) or (MIcNo=:IcNo) "
                        "or (GIcNo=:IcNo) ORDER BY Class, SeqNo");
}

QString TPrtLsData::MasterSQL(const TPrtLsCriteria& c) {
  QString sql;
  // A pick overrides the report type: with Multi set, neither the RefNo test nor the guardian
  // query applies. Two picked numbers give "IcNo IN (:ic0,:ic1)", the names OpenMaster binds by
  // index.
  if (c.Multi) {
    QStringList marks;
    for (int i = 0; i < c.Picked.size(); ++i) marks << QStringLiteral(":ic%1").arg(i);
    sql = QStringLiteral("SELECT * FROM Parent p WHERE IcNo IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
  } else if (c.Type == u"PrtFInfo") {
    // The left join repeats a parent for each matching child, and DISTINCT folds the copies into
    // one row. A parent with no child at all also has a null QDate here and stays in the list.
    sql = QStringLiteral("SELECT DISTINCT p.IcNo IC, p.* FROM Parent p LEFT JOIN Student s on s.GIcNo=p.IcNo "
                         "WHERE p.IcNo BETWEEN :sFromCode AND :sToCode AND s.QDate is Null");
  } else if (c.Type == u"PrtCard") {
    sql = kDesignSQL + QStringLiteral(" AND p.RefNo<>''");
  } else {
    sql = kDesignSQL;
  }
  sql += c.OrderByName ? QStringLiteral(" Order by p.Name") : QStringLiteral(" Order by p.IcNo");
  return sql;
}

QString TPrtLsData::DetailSQL(const TPrtLsCriteria& c) {
  // The same precedence as in MasterSQL: a picked set falls back to children of all three links.
  if (!c.Multi && c.Type == u"PrtFInfo")
    return QStringLiteral("SELECT Code, Name, CName, Sex, Class, SeqNo FROM Student WHERE GIcNo=:IcNo AND QDate is Null "
                          "ORDER BY Class, SeqNo");
  return DetailDesignSQL();
}

void TPrtLsData::OpenMaster(const TPrtLsCriteria& c) {
  if (c.Multi) {
    if (c.Picked.isEmpty()) throw EQuorvelError(QStringLiteral("No Record to print !!!"));
  } else if (const QString e = CodeRangeError(c.FromCode, c.ToCode, QStringLiteral("Parent ID")); !e.isEmpty()) {
    throw EQuorvelError(e);
  }
  // Stored only once the checks have passed, so a refused call leaves the previous criteria and
  // queries as they were.
  criteria_ = c;
  master_->Close();
  // A pick and a range use different parameter names, so the old ones are dropped before the new
  // statement is set.
  master_->ClearParams();
  master_->SetSQL(MasterSQL(c));
  if (c.Multi) {
    for (int i = 0; i < c.Picked.size(); ++i) master_->SetParam(QStringLiteral("ic%1").arg(i), c.Picked[i]);
  } else {
    master_->SetParam(QStringLiteral("sFromCode"), c.FromCode);
    master_->SetParam(QStringLiteral("sToCode"), c.ToCode);
  }
  master_->Open();
  detail_->Close();
  detail_->SetSQL(DetailSQL(c));
}

void TPrtLsData::OpenChildren(const QString& icNo) {
  detail_->Close();
  detail_->SetSQL(DetailSQL(criteria_));
  detail_->SetParam(QStringLiteral("IcNo"), icNo);
  detail_->Open();
}

void TPrtLsData::Build(const TPrtLsCriteria& c) {
  // Runs before the work table is emptied, so when it throws, the rows of the previous build are
  // still there.
  OpenMaster(c);
  work_->EmptyDataSet();
  QHash<QString, QString> states, occupations;
  if (db_ && db_->Connected()) {
    QSqlQuery q = db_->Execute(QStringLiteral("SELECT Code, Description FROM State"));
    while (q.next()) states.insert(q.value(0).toString().trimmed(), q.value(1).toString());
    QSqlQuery o = db_->Execute(QStringLiteral("SELECT Code, Description FROM Occup"));
    while (o.next()) occupations.insert(o.value(0).toString().trimmed(), o.value(1).toString());
  }
  for (master_->First(); !master_->Eof(); master_->Next()) {
    QVariantList row;
    for (const char* f : kWorkFields) {
      const QString name = QLatin1String(f);
      QVariant v = master_->FieldValue(name);
      // A code missing from the State table prints as nothing, not as the bare code.
      if (name == u"STATE" || name == u"EPSTATE") v = states.value(v.toString().trimmed());
      row << v;
    }
    row << (c.DataPath.isEmpty() ? QString() : ExistingPhotoFile(c.DataPath, master_->FieldValue(QStringLiteral("ICNO")).toString()));
    row << TdmPrt::OccupationText(master_->FieldValue(QStringLiteral("OCCUPLD")), master_->FieldValue(QStringLiteral("OCCUP")),
                                  [&occupations](const QString& code) { return occupations.value(code); });
    work_->AppendRecord(row);
  }
  work_->First();
  // The children query open on the first parent, so the layouts see its columns.
  OpenChildren(work_->IsEmpty() ? QString() : work_->FieldByName(QStringLiteral("ICNO")).AsString());
}
