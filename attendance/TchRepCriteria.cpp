/*
 * Turns the criteria of the staff-time reports into SQL conditions with bound values and reads the
 * teachers and descriptions they need. The placeholders are positional, so the shared params list
 * must grow in the same order as the "?" marks in the statement.
 */
#include "TchRepCriteria.h"

#include <QDateTime>
#include <QSqlQuery>

#include "framework/General.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

// The order matters: the criteria window offers the first n items and checks the first two. The
// list is built once, so the returned reference stays valid.
const QList<QPair<QString, QString>>& TchTypeItems() {
  static const QList<QPair<QString, QString>> items{{QStringLiteral("Guru Besar"), QStringLiteral("G")},
                                                    {QStringLiteral("Teacher"), QStringLiteral("T")},
                                                    {QStringLiteral("Staff"), QStringLiteral("S")},
                                                    {QStringLiteral("JuruTeknik"), QStringLiteral("J")},
                                                    {QStringLiteral("Guard"), QStringLiteral("D")}};
  return items;
}

namespace {
// For column "TchType" and the values G and T this gives " AND TchType IN (?, ?)" and appends G,
// then T. An empty list must give no text at all, as "IN ()" is not valid in standard SQL. The
// column name goes into the statement as it is and must come from code.
QString InList(const QString& column, const QStringList& values, QVariantList& params) {
  if (values.isEmpty()) return {};
  QStringList marks;
  for (const QString& v : values) {
    marks << QStringLiteral("?");
    params << v;
  }
  return QStringLiteral(" AND ") + column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
}
}  // namespace

QString TchCondition(const TTchRepCriteria& c, const QString& alias, QVariantList& params) {
  // In this order: the values are appended as the placeholders come.
  const QString types = InList(alias + QStringLiteral("TchType"), c.Types, params);
  // The types need their own statement above: C++ does not fix the order in which the two operands
  // of + are evaluated, so in one expression the sessions could be appended first.
  return types + InList(alias + QStringLiteral("Session"), c.Sessions, params);
}

QString TchRangeText(const TTchRepCriteria& c) {
  return QStringLiteral("Teacher: From ") + c.FromCode + QStringLiteral(" To ") + c.ToCode;
}

void CheckTeacherRange(const TTchRepCriteria& c) {
  if (const QString fault = CodeRangeError(c.FromCode, c.ToCode, QStringLiteral("Teacher ID")); !fault.isEmpty())
    throw EQuorvelError(fault);
}

// Codes are trimmed here and again in the getters, so padded codes still match. If two rows share
// a code, the last one read wins.
TTchDescriptions::TTchDescriptions(DbConnection& db) {
  QSqlQuery s = db.Execute(QStringLiteral("SELECT Code, Description FROM TchSess"));
  while (s.next()) sessions_.insert(s.value(0).toString().trimmed(), s.value(1).toString());
  QSqlQuery p = db.Execute(QStringLiteral("SELECT Code, Description, OrdNum FROM TchPos"));
  while (p.next()) positions_.insert(p.value(0).toString().trimmed(), {p.value(1).toString(), p.value(2).toInt()});
}

// With quitAfter 10 March, a teacher whose QDate is 10 March is left out and one with 11 March
// stays.
std::vector<TTchListRow> TeacherList(DbConnection& db, const TTchRepCriteria& c, const QDate& quitAfter, const QDate& regBy) {
  QVariantList params{c.FromCode, c.ToCode, quitAfter};
  QString sql = QStringLiteral("SELECT Code, Name, CName, TchType, Session, PosTitle, RegDate, QDate FROM Teacher "
                               "WHERE Code >= ? AND Code <= ? AND (QDate IS NULL OR QDate > ?)");
  // A RegDate of null fails this comparison, so such a teacher is listed only when regBy is not
  // given.
  if (regBy.isValid()) {
    sql += QStringLiteral(" AND (RegDate <= ?)");
    params << regBy;
  }
  sql += TchCondition(c, QString(), params) + QStringLiteral(" ORDER BY Code");
  std::vector<TTchListRow> out;
  QSqlQuery q = db.Execute(sql, params);
  while (q.next()) {
    TTchListRow r;
    r.Code = q.value(0).toString();
    r.Name = q.value(1).toString();
    r.CName = q.value(2).toString();
    r.TchType = q.value(3).toString();
    r.Session = q.value(4).toString();
    r.PosTitle = q.value(5).toString();
    r.RegDate = q.value(6).toDate();
    // A null QDate becomes an invalid date, which marks a teacher who has not quit.
    r.QuitDate = q.value(7).toDate();
    out.push_back(r);
  }
  return out;
}

QString LogTimeText(const QDateTime& t) { return t.isValid() ? t.time().toString(QStringLiteral("hh:mm:ss")) : QString(); }
// AP switches hh to the 12-hour clock: 14:05 prints as "02:05 PM" here, while LogTimeText keeps
// "14:05:00".
QString WeekTimeText(const QDateTime& t) { return t.isValid() ? t.time().toString(QStringLiteral("hh:mm AP")) : QString(); }
