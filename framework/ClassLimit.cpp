/*
 * Decides which classes a user may read and turns that into row checks and SQL conditions. Read
 * and Of choose between two states that must stay distinct: no list means unlimited, an empty list
 * means no class is allowed. Allows looks one code up in the set, while And and AndPupil build
 * query text from the ordered list and append its bound values.
 */
#include "ClassLimit.h"

#include <QSqlQuery>

#include "framework/Session.h"
#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"

TClassLimit::TClassLimit(const QStringList& classes) : classes_(QStringList()) {
  for (const QString& c : classes) {
    const QString code = c.trimmed();
    // Skipping repeats keeps list and set equal in content, so each class gets one placeholder in
    // And.
    if (set_.contains(code)) continue;
    set_.insert(code);
    classes_->append(code);
  }
}

TClassLimit TClassLimit::Read(DbConnection& db, const QString& userCode, bool privileged) {
  if (privileged) return {};
  if (!db.Connected()) return TClassLimit(QStringList());  // nothing to read from anyway
  if (TSysSettings::Read(db).SecuChk != 1) return {};
  QStringList mine;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Code FROM Class WHERE FormTch = ? ORDER BY Code"), {userCode});
  while (q.next()) mine << q.value(0).toString().trimmed();
  return TClassLimit(mine);
}

TClassLimit TClassLimit::Read(DbConnection& db, const TSessionInfo& session) {
  return Read(db, session.UserCode, session.Privileged());
}

TClassLimit TClassLimit::Of(TdmMain& main) {
  // Without a connection the class check setting cannot be read, so an ordinary user gets the
  // empty limit rather than full access.
  if (!main.db) return main.Session.Privileged() ? TClassLimit() : TClassLimit(QStringList());
  return Read(*main.db, main.Session);
}

bool TClassLimit::Allows(const QString& classCode) const { return !classes_ || set_.contains(classCode.trimmed()); }

QString TClassLimit::And(const QString& column, QVariantList& params) const {
  if (!classes_) return {};
  // An IN list without values is not standard SQL, so a condition that is never true takes its
  // place.
  if (classes_->isEmpty()) return QStringLiteral(" AND 1=0");
  QString marks;
  for (const QString& c : *classes_) {
    marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
    params << c;
  }
  return QStringLiteral(" AND ") + column + QStringLiteral(" IN (") + marks + u')';
}

QString TClassLimit::AndPupil(const QString& codeColumn, QVariantList& params) const {
  if (!classes_) return {};
  QVariantList mine;
  // The placeholders stand inside the returned text, so on entry params must already hold the
  // values of every placeholder that comes earlier in the statement.
  const QString inClass = And(QStringLiteral("Class"), mine);
  params << mine;
  return QStringLiteral(" AND ") + codeColumn + QStringLiteral(" IN (SELECT Code FROM Student WHERE 1=1") + inClass + u')';
}
