#pragma once
// TSysSettings: a snapshot of the school's settings row (table SysConfig), read once when a
// module starts, the way the modules read it: the class check of the teachers (SecuChk) and the
// portal switches of students and teachers. A school without the row has every switch off.
#include <QString>
#include <QStringList>
#include <QVariant>

class DbConnection;

struct TSysSettings {
  int SecuChk = 0;              // 1: a teacher reaches only the students of his own classes
  bool PortalStudents = false;  // TESSSTU = 1: students and families go to the portal
  bool PortalTeachers = false;  // TESSTCH = 1: teachers go to the portal

  static TSysSettings Read(DbConnection& db);
};

// The one-row tables (Company, SysConfig): updates the row when one exists, else inserts it, in
// the caller's transaction or one of its own. Column names come from the caller's fixed lists;
// answers true when a row was inserted.
bool UpsertSingleRow(DbConnection& db, const QString& table, const QStringList& columns, const QVariantList& values);
