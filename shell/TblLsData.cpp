/*
 * Reads code tables for a listing and for its code lookups through two separate queries on one
 * connection. A table name cannot be a bound parameter, so it is joined into the SQL text; for
 * that reason CodeRange, OpenCodes and Build first pass the caller's name through type(), which
 * throws unless the name is in the fixed list. A caller opens the lookup codes with OpenCodes, may
 * take the lowest and highest code from CodeRange, and then calls Build for the rows.
 */
#include "TblLsData.h"

#include "framework/General.h"
#include "framework/SqlFuc.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

const QList<TTblLsType>& TableListTypes() {
  // Built once, on the first call; the references that type() hands out stay valid because the
  // list is never changed afterwards.
  static const QList<TTblLsType> list = [] {
    static const char* const pairs[][2] = {
        {"Race", "Race"},
        {"Religion", "Religion"},
        {"Transport", "Transport"},
        {"Sickness", "Sickness"},
        {"Blood Type", "BloodType"},
        {"Sport Group", "SportGrp"},
        {"Duty", "Duty"},
        {"Secondary School", "SecdrSch"},
        {"Co-Curriculum Class", "ExClass"},
        {"Co-Curriculum Title", "ExClassP"},
        {"Stage", "ExStage"},
        {"Achievement", "ExAchiv"},
        {"Pertandingan", "ExContest"},
        {"Acara", "ExAcara"},
        {"Guardian Status", "GuardSta"},
        {"Parent Status", "PStatus"},
        {"Relation", "Relation"},
        {"Hostel", "HosType"},
        {"OKU", "OKUCat"},
        {"State", "State"},
        {"Country", "Country"},
        {"Occupation", "Occup"},
        {"Career", "JobType"},
        {"Support", "SuppTbl"},
        {"Subject", "Subject"},
        {"Fees", "Fees"},
        {"Teacher Title", "TchPos"},
        {"Teacher Session", "TchSess"},
        {"Teacher School Job", "TscJob"},
        {"Teacher Co-Curriculum Job", "TccJob"},
        {"Teacher Hem Job", "HemJob"},
        {"Teacher Absent Reason", "TchAbr"},
        {"Reading Activity", "Activity"},
        {"Bonus Title", "ExTitle"},
        {"Commitment", "ExKmm"},
        {"Service", "ExKdm"},
        {"Visitor Remark", "VstRem"},
        {"Case Category", "CaseCat"},
        {"Case Action", "CaseAct"},
    };
    QList<TTblLsType> l;
    for (const auto& p : pairs) l.append({QString::fromLatin1(p[0]), QString::fromLatin1(p[1])});
    return l;
  }();
  return list;
}

// The answer is an index into the list, so it follows the order of the pairs: "sportgrp" gives 5.
int FindTableListType(const QString& table) {
  const QList<TTblLsType>& l = TableListTypes();
  for (int i = 0; i < l.size(); ++i)
    if (l[i].Table.compare(table, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

TTblLsData::TTblLsData(DbConnection* db) : master_(std::make_unique<SqlQuery>()), codes_(std::make_unique<SqlQuery>()) {
  master_->Name = QStringLiteral("sqlMaster");
  // Both queries start on Race as a placeholder text; Build and OpenCodes replace it before they
  // open anything.
  master_->SetSQL(QStringLiteral("SELECT * from Race WHERE Code BETWEEN :sFromCode AND :sToCode ORDER BY Code"));
  codes_->Name = QStringLiteral("sqlTbl");
  codes_->SetSQL(QStringLiteral("select Code, Description from Race ORDER BY Code"));
  SetConnection(db);
}

TTblLsData::~TTblLsData() = default;

void TTblLsData::SetConnection(DbConnection* db) {
  db_ = db;
  master_->SetConnection(db);
  codes_->SetConnection(db);
}

const TTblLsType& TTblLsData::type(const QString& table) {
  const int i = FindTableListType(table);
  if (i < 0) throw EQuorvelError(QStringLiteral("Table ") + table + QStringLiteral(" cannot be listed !"));
  // Returns the list's own entry, so the SQL gets the spelling stored there and not the caller's.
  return TableListTypes()[i];
}

QStringList TTblLsData::CodeRange(const QString& table) const {
  const TTblLsType& t = type(table);
  if (!db_) throw EQuorvelError(QStringLiteral("No school is open."));
  const QVariantList mm = GetMinMaxKey(*db_, t.Table, QStringLiteral("Code"), {});
  // value() answers an invalid QVariant for a missing position, which becomes an empty string, so
  // the result has two elements in every case.
  return {mm.value(0).toString(), mm.value(1).toString()};
}

void TTblLsData::OpenCodes(const QString& table) {
  const TTblLsType& t = type(table);
  codes_->Close();
  codes_->SetSQL(QStringLiteral("Select Code, Description from ") + t.Table + QStringLiteral(" ORDER BY Code"));
  codes_->Open();
}

void TTblLsData::Build(const TTblLsCriteria& c) {
  const TTblLsType& t = type(c.Table);
  // Both checks come before the Close below, so a refused request leaves the rows of the previous
  // listing open.
  if (const QString e = CodeRangeError(c.FromCode, c.ToCode, QStringLiteral("Code")); !e.isEmpty())
    throw EQuorvelError(e);
  master_->Close();
  master_->ClearParams();
  // BETWEEN includes both end codes. The range is on Code even when the rows are sorted by
  // Description.
  master_->SetSQL(QStringLiteral("SELECT * from ") + t.Table +
                  QStringLiteral(" WHERE Code BETWEEN :sFromCode AND :sToCode") +
                  (c.OrderByDescription ? QStringLiteral(" ORDER BY Description") : QStringLiteral(" ORDER BY Code")));
  master_->SetParam(QStringLiteral("sFromCode"), c.FromCode);
  master_->SetParam(QStringLiteral("sToCode"), c.ToCode);
  master_->Open();
}
