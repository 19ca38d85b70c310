/*
 * Loads a report type's factory layout into a report window without displacing the user's own, and
 * reads code lists and the work year for the criteria.
 */
#include "AnalysisRep.h"

#include <QDate>
#include <QPushButton>
#include <QSqlQuery>

#include "framework/kvMainDm.h"
#include "framework/kvRBRep.h"
#include "platform/db/Connection.h"

void KeyTypeLayout(TrepRbRep& rep, const QString& key, const QString& layoutName, const QStringList& factoryNames) {
  rep.SetReportID(key);
  const QString factory = u'*' + layoutName;
  DbConnection* db = rep.Connection();
  const QString loaded = rep.ppReport.TemplateName;
  if (rep.btnSetup->isHidden() || !db || !db->Connected() || loaded == layoutName || loaded == factory) return;
  // Only an empty template name or one of the window's own factory layouts may be replaced;
  // another name is the user's choice and stays.
  bool ours = loaded.isEmpty();
  for (const QString& n : factoryNames) ours = ours || loaded == u'*' + n;
  if (ours) rep.SelectReportFormat(factory, false);
}

QStringList TableCodes(DbConnection& db, const QString& table, const QString& condition, const QVariantList& params) {
  // Table and condition go into the SQL as they stand, so they must be fixed text; values belong
  // in params.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Code FROM ") + table +
                               (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) +
                               QStringLiteral(" ORDER BY Code"),
                           params);
  QStringList out;
  while (q.next()) out << q.value(0).toString().trimmed();
  return out;
}

int WorkYear(const TdmMain& main) {
  return main.Session.Today().year();
}
