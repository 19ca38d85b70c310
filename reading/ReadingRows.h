#pragma once
// TReadingRows, what the reading documents that fill their rows themselves share (the NILAM
// totals of a year, the mentor's readers, the reader sessions): one pass over a list of students
// that appends a row for each one the kind takes, with the progress "Generate Process" and a
// "Student ID <code>" line per student; meanwhile the detail's controls are off, its validation
// before post is off and the document link is keyed by the student (a student listed in the
// document already is passed over); everything is put back afterwards, also after an error.
#include <QList>
#include <QString>
#include <functional>

#include "framework/kvBatchDoc.h"

class DbConnection;

struct TReadingRows {
  // `add` appends and posts the row of a student it takes (the detail is positioned on nothing in
  // particular); it is not called for a student who has a row in the document already.
  static void Generate(TdmBatchDoc& dm, const QString& line, const QList<TBatchStudent>& students,
                       const std::function<void(const TBatchStudent&)>& add);
  // The students of a query "SELECT Code,Name,CName,Class,Sex,SeqNo ..." with bound values.
  static QList<TBatchStudent> Students(DbConnection& db, const QString& sql, const QVariantList& params);
  // The current record (GYear = 0) of a student: none when he has left.
  static bool CurrentStudent(DbConnection& db, const QString& code, TBatchStudent& out);
  // The teacher key of a mentor's document (TchID, "Teacher ID"): the header gets the display
  // fields TchName and TchCName, filled when the code changes and at load; a code that is no
  // serving teacher's is refused with "Teacher ID <code> Not Found !". Call from DefineFields.
  static void DefineTeacherKey(TdmBatchDoc& dm);
  static void FillTeacherNames(TdmBatchDoc& dm);
  static void RequireTeacher(TdmBatchDoc& dm, const Field& f);
  // A student typed into a row shows his names and sex and takes his present class (CLASS);
  // a loaded row shows his present class too (kept when he has left). Call from DefineFields.
  static void DefineStudentWithClass(TdmBatchDoc& dm);
  static void CurrentClass(TdmBatchDoc& dm, Dataset& detail);
  // A serving teacher's names (Name, CName); blank for an unknown code or one who quit.
  static QPair<QString, QString> TeacherNames(DbConnection& db, const QString& code);
};
