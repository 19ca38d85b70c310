/*
 * Fills the visitor log listing and the visitor listing. The first copies joined rows into a table
 * in memory and sorts them there by an index; the second hands out its open query, sorted by the
 * statement. Both builds check their ranges before touching the old result, so a refused range
 * leaves the last listing in place. The connection may be given after construction but has to be
 * set before a build.
 */
#include "VstLsData.h"

#include <QSqlQuery>

#include "framework/General.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

TVstLogLsData::TVstLogLsData(DbConnection* db) : db_(db), master_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.Name = QStringLiteral("tblMaster");
  // Build appends its values by position, so the order of these fields must match the list given
  // to AppendRecord.
  m.AddField(QStringLiteral("LOGDATE"), FieldType::DateTime);
  m.AddField(QStringLiteral("VICNO"), FieldType::String, 25);
  m.AddField(QStringLiteral("NAME"), FieldType::String, 70);
  m.AddField(QStringLiteral("LOGREM"), FieldType::String, 3);
  m.AddField(QStringLiteral("STUID"), FieldType::String, 10);
  m.AddField(QStringLiteral("CLASS"), FieldType::String, 2);
  m.AddField(QStringLiteral("LOGOUT"), FieldType::DateTime);
  m.AddField(QStringLiteral("RELATION"), FieldType::String, 35);
  m.AddField(QStringLiteral("REMARK"), FieldType::String, 35);
  m.AddField(QStringLiteral("HPHONE"), FieldType::String, 16);
  m.CreateDataSet();
}

TVstLogLsData::~TVstLogLsData() = default;

// A choice other than 1 falls back to the IC number order.
QString TVstLogLsData::OrderIndex(int orderBy) {
  return orderBy == 1 ? QStringLiteral("NAME;LOGDATE") : QStringLiteral("VICNO;LOGDATE");
}

void TVstLogLsData::Build(const TVstLogLsCriteria& c) {
  if (const QString e = CodeRangeError(c.FromIc, c.ToIc, QStringLiteral("Visitor ID")); !e.isEmpty())
    throw EQuorvelError(e);
  // An invalid date is passed as an empty variant, so the range check sees a missing value.
  const QVariant from = c.FromDate.isValid() ? QVariant(c.FromDate) : QVariant();
  const QVariant to = c.ToDate.isValid() ? QVariant(c.ToDate) : QVariant();
  if (const QString e = CodeRangeError(from, to, QStringLiteral("Date")); !e.isEmpty()) throw EQuorvelError(e);
  MemDataset& m = *master_;
  // The sort order is taken off while the table is refilled and set again once the rows are in.
  m.SetIndexFieldNames(QString());
  m.EmptyDataSet();
  // The last day runs to 23:59:59, so a visit at 17:30 on ToDate is included; a bare date would
  // stop at midnight. The left joins keep a visit whose remark, parent or visitor is not on file.
  QSqlQuery q = db_->Execute(
      QStringLiteral("SELECT l.LogDate, l.VIcNo, l.Name, l.LogRem, l.StuID, l.Class, l.LogOut, r.Description, "
                     "p.IcNo, rel.Description, p.HPhone, v.Relation, v.HPhone "
                     "FROM VstLog l LEFT JOIN VstRem r ON r.Code = l.LogRem "
                     "LEFT JOIN Parent p ON p.IcNo = l.VIcNo LEFT JOIN Relation rel ON rel.Code = p.Relation "
                     "LEFT JOIN Visitor v ON v.IcNo = l.VIcNo "
                     "WHERE l.VIcNo >= ? AND l.VIcNo <= ? AND l.LogDate >= ? AND l.LogDate <= ? "
                     "ORDER BY l.VIcNo, l.LogDate"),
      {c.FromIc, c.ToIc, QDateTime(c.FromDate, QTime(0, 0)), QDateTime(c.ToDate, QTime(23, 59, 59))});
  try {
    while (q.next()) {
      // p.IcNo is null unless the join found a row in Parent, so it tells which pair of columns to
      // use: 9 and 10 for a parent, 11 and 12 otherwise.
      const bool parent = !q.value(8).isNull();
      m.AppendRecord({q.value(0).toDateTime(), q.value(1).toString().trimmed(), q.value(2), q.value(3), q.value(4),
                      q.value(5), q.value(6).isNull() ? QVariant() : QVariant(q.value(6).toDateTime()),
                      parent ? q.value(9) : q.value(11), q.value(7), parent ? q.value(10) : q.value(12)});
    }
  } catch (...) {
    // A failure halfway must not leave a partial listing that looks complete; the table is emptied
    // and the error passed on.
    m.EmptyDataSet();
    throw;
  }
  m.SetIndexFieldNames(OrderIndex(c.OrderBy));
  m.First();
}

TVstLsData::TVstLsData(DbConnection* db) : master_(std::make_unique<SqlQuery>()) {
  master_->Name = QStringLiteral("sqlMaster");
  SetConnection(db);
}

TVstLsData::~TVstLsData() = default;

void TVstLsData::SetConnection(DbConnection* db) { master_->SetConnection(db); }

void TVstLsData::Build(const TVstLsCriteria& c) {
  if (const QString e = CodeRangeError(c.FromIc, c.ToIc, QStringLiteral("Code")); !e.isEmpty()) throw EQuorvelError(e);
  master_->Close();
  // BETWEEN includes both end codes. IcNo after Name gives visitors of the same name a fixed
  // order.
  master_->SetSQL(QStringLiteral("SELECT * FROM Visitor WHERE IcNo BETWEEN :sFromCode AND :sToCode ORDER BY ") +
                  (c.OrderBy == 1 ? QStringLiteral("Name, IcNo") : QStringLiteral("IcNo")));
  master_->SetParam(QStringLiteral("sFromCode"), c.FromIc);
  master_->SetParam(QStringLiteral("sToCode"), c.ToIc);
  master_->Open();
}
