#pragma once
// The hooks of the portal upload, as the modules call it: students and their families, teachers,
// and the attendance of a class on a day. The data-exchange services plug their exporters in
// here; until they do, every hook is empty and nothing is sent, whatever the school's export
// switches say. Callers tell the portal only after their own commit.
#include <QDate>
#include <QString>
#include <functional>

// The upload of what an exporter read, run by the caller once its transaction is committed.
using TPortalUpload = std::function<void()>;

struct TPortalExport {
  // (Class, StudentCode, Delete): sends the student, or removes it at the portal.
  std::function<void(const QString&, const QString&, bool)> ExportStudent;
  // (Class, StudentCode, Delete): sends the student's family (the subscribers of its parents).
  std::function<void(const QString&, const QString&, bool)> ExportSubscribers;
  // (Class, StudentCode): reads the student before his row goes and answers the upload of his
  // removal, which the caller runs after its commit (empty: nothing to send). Without it the
  // caller sends ExportStudent(..., true) after the delete.
  std::function<TPortalUpload(const QString&, const QString&)> StudentDeletion;
  bool Available() const { return ExportStudent && ExportSubscribers; }
};

// The program's one set of student and family hooks.
inline TPortalExport& PortalExport() {
  static TPortalExport hooks;
  return hooks;
}

// Sends a teacher to the outside portal (del: removes him there).
using TeacherPortalExport = std::function<void(const QString& teacherCode, bool del)>;
void SetTeacherPortalExport(TeacherPortalExport exporter);
void ExportTeacherToPortal(const QString& teacherCode, bool del);
// A teacher's removal, read before his row goes and sent when the caller runs the answer after
// its commit. HasTeacherPortalDeletion: an exporter of deletions is installed.
using TeacherPortalDeletion = std::function<TPortalUpload(const QString& teacherCode)>;
void SetTeacherPortalDeletion(TeacherPortalDeletion exporter);
bool HasTeacherPortalDeletion();
TPortalUpload TeacherDeletionToPortal(const QString& teacherCode);

// The attendance of one class on one day. The exporter reads the day's records when it is called
// and answers the upload of what it read, which the caller runs once its own transaction is
// committed: a deletion's records are read before its rows go, and nothing is sent for a delete
// or save that fails.
using AttendancePortalExport = std::function<TPortalUpload(const QString& cls, bool del, const QDate& absDate)>;
void SetAttendancePortalExport(AttendancePortalExport exporter);
// The upload of the class's attendance of the day as it reads now (empty: no exporter installed,
// or nothing to send).
TPortalUpload ExportAttendanceToPortal(const QString& cls, bool del, const QDate& absDate);
