#pragma once
// The records tests' school: the shared school fixture (tests/support/School.h) with the whole
// schema, the settings object (the global SysMem while it lives) and the connected main data
// module; and the pieces of fixture the student tests share.
#include <QDate>
#include <QDir>
#include <initializer_list>

#include "framework/DBStructureEngine.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"

namespace recordstest {

using School = qvtest::School;

// Lets the school go at the end of a test class (cleanupTestCase), while the application still
// runs: the main data module, the database, then the settings object.
inline void CloseSchool(School& school) {
  school.main.reset();
  school.db.reset();
  SysMem = nullptr;
  school.sysMem.reset();
}

// A supervisor (SUP, not the service login) at work today, with the data folder under the
// school's drive, on the settings object; the windows hand it to the data modules as they open.
inline void LogInSupervisor(School& school) {
  SysMem->WorkDate = QDate::currentDate();
  SysMem->Supervisor = true;
  SysMem->ServiceUser = false;
  SysMem->UserCode = QStringLiteral("SUP");
  SysMem->DataPath = school.folder.filePath(QStringLiteral("Data"));
}

// The school of the student window: no security check, no portal, and the open classes 3A and 3B
// of standard 3 (form teachers T1 and T2).
inline void AddStudentClasses(School& school) {
  for (const char* sql :
       {"INSERT INTO SysConfig (SecuChk, TESSSTU) VALUES (0, 0)",
        "INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, FormTch, Closed) VALUES ('3A', 'Tiga A', '3', 1, 'T1', 0)",
        "INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, FormTch, Closed) VALUES ('3B', 'Tiga B', '3', 2, 'T2', 0)"})
    school.main->db->ExecuteNonQuery(QString::fromLatin1(sql));
}

// Clears the students, the parents, the audit trail and the tables in `more`, for a case that
// adds its own students.
inline void ClearStudents(School& school, std::initializer_list<const char*> more = {}) {
  auto& db = *school.main->db;
  for (const char* t : {"Student", "Parent", "TrxLog"}) db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
  for (const char* t : more) db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
}

// The start of a student window case: the supervisor logged in, the security check off, and no
// students (ClearStudents, with `more`) until the case adds its own.
inline void BeginStudentCase(School& school, std::initializer_list<const char*> more = {}) {
  LogInSupervisor(school);
  school.main->db->ExecuteNonQuery(QStringLiteral("UPDATE SysConfig SET SecuChk=0"));
  ClearStudents(school, more);
}

}  // namespace recordstest
