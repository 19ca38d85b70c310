/*
 * Holds three replaceable exporters in function-local statics, built at first use, so one can be
 * installed even during static initialization. Each call goes to the exporter set last, and does
 * nothing or answers an empty upload when there is none.
 */
#include "PortalExport.h"

namespace {
TeacherPortalExport& teacherExport() {
  static TeacherPortalExport f;
  return f;
}
TeacherPortalDeletion& teacherDeletion() {
  static TeacherPortalDeletion f;
  return f;
}
AttendancePortalExport& attendanceExport() {
  static AttendancePortalExport f;
  return f;
}
}  // namespace

void SetTeacherPortalExport(TeacherPortalExport exporter) { teacherExport() = std::move(exporter); }

void ExportTeacherToPortal(const QString& teacherCode, bool del) {
  if (teacherExport()) teacherExport()(teacherCode, del);
}

void SetTeacherPortalDeletion(TeacherPortalDeletion exporter) { teacherDeletion() = std::move(exporter); }
// Tells a missing exporter from one with nothing to send, since TeacherDeletionToPortal can answer
// an empty upload for both.
bool HasTeacherPortalDeletion() { return static_cast<bool>(teacherDeletion()); }
TPortalUpload TeacherDeletionToPortal(const QString& teacherCode) {
  return teacherDeletion() ? teacherDeletion()(teacherCode) : TPortalUpload();
}

void SetAttendancePortalExport(AttendancePortalExport exporter) { attendanceExport() = std::move(exporter); }

TPortalUpload ExportAttendanceToPortal(const QString& cls, bool del, const QDate& absDate) {
  if (!attendanceExport()) return {};
  return attendanceExport()(cls, del, absDate);
}
