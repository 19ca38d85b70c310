#include "ExchangeForms.h"

#include <memory>
#include <vector>

#include "exchange/kdDe2Arr.h"
#include "exchange/kdEx2Arr.h"
#include "exchange/kdEx2exc.h"
#include "exchange/kdEx2Txt.h"
#include "exchange/kdPortalDm.h"
#include "exchange/kdWebMark.h"
#include "exchange/kdWebMarkExp.h"
#include "framework/FormFuc.h"
#include "framework/PortalExport.h"
#include "platform/core/Errors.h"
#include "shell/FormRegistry.h"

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

// Builds the kind now, while the rows it reads are there, and answers the upload of what it
// built, which the caller runs after its commit (empty: nothing to send).
TPortalUpload SendLater(TPortalKind kind, const TPortalCriteria& c) {
  auto dm = std::make_shared<TdmPortal>(Connection());
  auto files = std::make_shared<std::vector<TPortalFile>>();
  dm->Export(kind, c, [files](const TPortalFile& f) { files->push_back(f); });
  if (files->empty()) return {};
  return [dm, files] {
    const TPortalSettings settings = TPortalSettings::Read();
    for (const TPortalFile& f : *files) UploadPortalFile(f, settings);
  };
}

TPortalCriteria Removal(const QString& cls, const QString& code) {
  TPortalCriteria c;
  c.FromClass = c.ToClass = cls;
  c.Code = code;
  c.Delete = true;
  c.Silent = true;
  return c;
}
}  // namespace

void RegisterExchangeForms() {
  RegisterFormClass<TfrmEx2Arr>(QStringLiteral("frmEx2Arr"));
  RegisterFormClass<TfrmDe2Arr>(QStringLiteral("frmDe2Arr"));
  RegisterFormClass<TfrmEx2exc>(QStringLiteral("frmEx2exc"));
  RegisterFormClass<TfrmEx2Txt>(QStringLiteral("frmEx2Txt"));
  RegisterFormClass<TfrmWebMark>(QStringLiteral("frmWebMark"));
  RegisterFormClass<TfrmWebMarkExp>(QStringLiteral("frmWebMarkExp"));
  PortalExport().ExportStudent = [](const QString& cls, const QString& code, bool del) {
    SendNow(TPortalKind::Student, cls, code, del);
  };
  PortalExport().ExportSubscribers = [](const QString& cls, const QString& code, bool del) {
    SendNow(TPortalKind::Subscriber, cls, code, del);
  };
  SetTeacherPortalExport([](const QString& code, bool del) { SendNow(TPortalKind::Teacher, {}, code, del); });
  // A student or teacher being deleted is read before his row goes, and so is a register's day
  // of absentees; each is sent when the caller runs the answer after its commit.
  PortalExport().StudentDeletion = [](const QString& cls, const QString& code) {
    return SendLater(TPortalKind::Student, Removal(cls, code));
  };
  SetTeacherPortalDeletion([](const QString& code) { return SendLater(TPortalKind::Teacher, Removal({}, code)); });
  SetAttendancePortalExport([](const QString& cls, bool del, const QDate& day) -> TPortalUpload {
    TPortalCriteria c = Removal(cls, {});
    c.Date = day;
    c.Delete = del;
    return SendLater(TPortalKind::Attendance, c);
  });
}
