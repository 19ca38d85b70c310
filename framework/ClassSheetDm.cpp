/*
 * Creates the named queries of the sheet data modules, chooses which sheet list a user gets and
 * reruns the subject query for a class.
 */
#include "ClassSheetDm.h"

#include "framework/SysSettings.h"
#include "framework/kvBatchDoc.h"
#include "platform/data/SqlDataset.h"

SqlQuery* SheetQuery(TdmBatchDoc& dm, const char* name, const char* sql) {
  auto* q = new SqlQuery(&dm);
  q->setObjectName(QString::fromLatin1(name));
  q->SetConnection(dm.Connection());
  q->SetSQL(QString::fromLatin1(sql));
  return q;
}

void OpenSheetList(TdmBatchDoc& dm, const char* listSQL, const char* teacherListSQL) {
  // The test stops at a privileged user, so the settings are read only for the others.
  const bool limited = !dm.Session.Privileged() && TSysSettings::Read(*dm.Connection()).SecuChk == 1;
  // The teacher's SQL needs two placeholders, both filled with his code.
  if (limited) dm.SetListSQL(QString::fromLatin1(teacherListSQL), {dm.Session.UserCode, dm.Session.UserCode});
  else dm.SetListSQL(QString::fromLatin1(listSQL));
  dm.RetrieveDocument();
}

void OpenTeacherSubjects(TdmBatchDoc& dm, SqlQuery& subjects, const QString& classCode) {
  // Closed first so that Open runs the query with the new class.
  subjects.Close();
  subjects.SetParam(QStringLiteral("sClass"), classCode);
  subjects.SetParam(QStringLiteral("sTchID"), dm.Session.UserCode);
  subjects.Open();
}
