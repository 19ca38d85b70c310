#pragma once
// What the data modules of the class sheets share: their named queries, the document list of the
// login (under the class-level switch only the teacher's own classes) and the subjects a teacher
// teaches in a class.
#include <QString>

class SqlQuery;
class TdmBatchDoc;

// A query of the data module on its connection, named, with its SQL.
SqlQuery* SheetQuery(TdmBatchDoc& dm, const char* name, const char* sql);
// Lists the module's sheets and loads the current one: under the class-level switch, for a user
// who is neither supervisor nor service user, the teacher's list (his code bound twice), else all.
void OpenSheetList(TdmBatchDoc& dm, const char* listSQL, const char* teacherListSQL);
// Reopens the subjects the module's user teaches in a class (parameters sClass, sTchID).
void OpenTeacherSubjects(TdmBatchDoc& dm, SqlQuery& subjects, const QString& classCode);
