/*
 * Checks the user's right, then deals the students to the groups in turn. Groups and students are
 * both read in full before the first update, and the commit follows the last one.
 */
#include "kdGenGDm.h"

#include <QSqlQuery>
#include <QStringList>

#include "framework/kvStdFuc.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"

TdmGenGrp::TdmGenGrp(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {}

TdmGenGrp::~TdmGenGrp() = default;

int TdmGenGrp::GenerateSportGroups() {
  DbConnection& db = Db();
  RequireProcessRight(db, main_.Session, QStringLiteral("frmGenGrp"));
  auto progress = [this](int percent, const QString& text) {
    if (OnProgress) OnProgress(percent, text);
  };
  progress(0, QStringLiteral("Generating......"));
  TransactionGuard guard(db);
  QStringList groups;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code FROM SportGrp ORDER BY Code"));
    // Blank codes are left out, so no student is given an empty group.
    while (q.next())
      if (const QString code = q.value(0).toString().trimmed(); !code.isEmpty()) groups << code;
  }
  // This also keeps the remainder taken by groups.size() below from dividing by zero.
  if (groups.isEmpty()) return 0;
  QList<QPair<QString, QString>> students;  // code, class
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Class FROM Student WHERE Class STARTING WITH '1' AND GYear=0 ORDER BY Code"));
    while (q.next()) students.append({q.value(0).toString(), q.value(1).toString()});
  }
  // With groups A and B, five students get A, B, A, B, A. The third has i = 2: 2 % 2 picks A, and
  // progress shows 3 * 100 / 5 = 60.
  for (int i = 0; i < students.size(); ++i) {
    progress((i + 1) * 100 / int(students.size()),
             QStringLiteral("Class: %1, Student ID: %2").arg(students[i].second, students[i].first.trimmed()));
    db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET SGroup=? WHERE Code=?"),
                       {groups[i % groups.size()], students[i].first});
  }
  guard.Commit();
  return int(students.size());
}
