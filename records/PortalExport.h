#pragma once
// The portal upload of students and their families, as the records windows call it. The
// data-exchange services plug their exporters in here; until they do, both hooks are empty and
// nothing is sent, whatever the school's export switch says.
#include <QString>
#include <functional>

struct TPortalExport {
  // (Class, StudentCode, Delete): sends the student, or removes it at the portal.
  std::function<void(const QString&, const QString&, bool)> ExportStudent;
  // (Class, StudentCode, Delete): sends the student's family (the subscribers of its parents).
  std::function<void(const QString&, const QString&, bool)> ExportSubscribers;
  bool Available() const { return ExportStudent && ExportSubscribers; }
};

// The program's one set of portal hooks.
inline TPortalExport& PortalExport() {
  static TPortalExport hooks;
  return hooks;
}
