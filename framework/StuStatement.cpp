/*
 * Builds the text of a student query and, beside it, the list of values its placeholders need,
 * then hands both to a query object. Build picks one of two forms from the criteria, and each step
 * that adds a placeholder to the text also adds its value, so the two stay in step. ApplyTo
 * carries the finished pair over to a SqlQuery.
 */
#include "StuStatement.h"

#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"

QVariant TStuStatement::Param(const QString& name) const {
  for (const auto& [n, v] : Params)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  // An unknown name gives an invalid QVariant.
  return {};
}

void TStuStatement::ApplyTo(SqlQuery& query) const {
  query.Close();
  query.SetSQL(SQL);
  // Values left from the query's previous statement go before the new ones are bound.
  query.ClearParams();
  for (const auto& [n, v] : Params) query.SetParam(n, v);
}

QString StudentStatementBuilder::StatusClause(TStuStatementCriteria::Status status) {
  switch (status) {
    case TStuStatementCriteria::Status::Current: return QStringLiteral(" AND QDate is null");
    case TStuStatementCriteria::Status::Quit: return QStringLiteral(" AND QDate is not null");
    case TStuStatementCriteria::Status::All: break;
  }
  return {};
}

TStuStatement StudentStatementBuilder::Build(const TStuStatementCriteria& c) {
  TStuStatement s;
  if (c.Multi) {
    if (c.Picked.isEmpty()) throw EQuorvelError(QStringLiteral("No Record to print !!!"));
    QStringList marks;
    for (qsizetype i = 0; i < c.Picked.size(); ++i) {
      // Numbering by position keeps names unique even when a code was picked twice: two picks give
      // "IN (:sPick0, :sPick1)".
      const QString name = QStringLiteral("sPick%1").arg(i);
      marks << u':' + name;
      s.Params.append({name, c.Picked[i]});
    }
    s.SQL = QStringLiteral("SELECT * FROM Student WHERE Code IN (") + marks.join(QStringLiteral(", ")) + u')';
    if (c.OrderWhenPicked) s.SQL += c.OrderClause;
    return s;
  }
  s.SQL = c.SavedSQL;
  s.Params.append({QStringLiteral("sFromCode"), c.FromCode});
  s.Params.append({QStringLiteral("sToCode"), c.ToCode});
  auto classClause = [&] {
    if (!c.ClassRange) return;
    s.SQL += QStringLiteral(" AND Class >=:StaClass AND Class <=:EndClass");
    s.Params.append({QStringLiteral("StaClass"), c.FromClass});
    s.Params.append({QStringLiteral("EndClass"), c.ToClass});
  };
  auto dateClause = [&] {
    if (!c.CheckDate) return;
    s.SQL += QStringLiteral(" AND RegDate >=:StaDate AND RegDate <=:EndDate");
    s.Params.append({QStringLiteral("StaDate"), c.FromDate});
    s.Params.append({QStringLiteral("EndDate"), c.ToDate});
  };
  // The rows found are the same either way; only the order of the text and of Params differs.
  if (c.DateBeforeClass) {
    dateClause();
    classClause();
  } else {
    classClause();
    dateClause();
  }
  for (const TStuStatementRange& r : c.Ranges) {
    // The three-argument arg() fills both %1 places in one pass, so a percent sign in a name is
    // not taken for a marker.
    s.SQL += QStringLiteral(" AND %1 >=:%2 AND %1 <=:%3").arg(r.Column, r.FromParam, r.ToParam);
    s.Params.append({r.FromParam, r.From});
    s.Params.append({r.ToParam, r.To});
  }
  s.SQL += c.OwnClause;
  s.Params += c.OwnParams;
  s.SQL += StatusClause(c.State);
  s.SQL += c.OrderClause;
  return s;
}
