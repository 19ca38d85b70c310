#include "ExchangeForms.h"

#include <memory>
#include <vector>

#include "exchange/kdPortalDm.h"
#include "framework/FormFuc.h"
#include "framework/PortalExport.h"
#include "platform/core/Errors.h"

namespace {
DbConnection& Connection() {
  DbConnection* db = MainConnection();
  if (!db) throw EQuorvelError(QStringLiteral("No school is open."));
  return *db;
}

// Builds one kind for one class (and code) and uploads each file as it is built.
void SendNow(TPortalKind kind, const QString& cls, const QString& code, bool del) {
  TdmPortal dm(Connection());
  TPortalCriteria c;
  c.FromClass = c.ToClass = cls;
  c.Code = code;
  c.Delete = del;
  c.Silent = true;
  const TPortalSettings settings = TPortalSettings::Read();
  dm.Export(kind, c, [&settings](const TPortalFile& f) { UploadPortalFile(f, settings); });
}
}  // namespace

void RegisterExchangeForms() {
  PortalExport().ExportStudent = [](const QString& cls, const QString& code, bool del) {
    SendNow(TPortalKind::Student, cls, code, del);
  };
  PortalExport().ExportSubscribers = [](const QString& cls, const QString& code, bool del) {
    SendNow(TPortalKind::Subscriber, cls, code, del);
  };
  SetTeacherPortalExport([](const QString& code, bool del) { SendNow(TPortalKind::Teacher, {}, code, del); });
  // The day's absentees are read when asked (before a deletion takes them away) and sent when
  // the caller runs the answer after its commit.
  SetAttendancePortalExport([](const QString& cls, bool del, const QDate& day) -> TPortalUpload {
    auto dm = std::make_shared<TdmPortal>(Connection());
    auto files = std::make_shared<std::vector<TPortalFile>>();
    TPortalCriteria c;
    c.FromClass = c.ToClass = cls;
    c.Date = day;
    c.Delete = del;
    c.Silent = true;
    dm->Export(TPortalKind::Attendance, c, [files](const TPortalFile& f) { files->push_back(f); });
    if (files->empty()) return {};
    return [dm, files] {
      const TPortalSettings settings = TPortalSettings::Read();
      for (const TPortalFile& f : *files) UploadPortalFile(f, settings);
    };
  });
}
