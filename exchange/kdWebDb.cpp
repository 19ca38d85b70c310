/*
 * Settles which remote Firebird database belongs to a school and holds the connection to it.
 * Settings are read from the ini section, with the password asked for when a server account has
 * none; the school code is checked once, on construction, and then becomes the file name. Connect
 * passes path, user and password to the owned DbConnection before opening it, so the settings
 * copied at construction decide where it goes.
 */
#include "kdWebDb.h"
#include "framework/SchoolCode.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QRegularExpression>

#include "framework/SysMems.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"

namespace {
const QString kSection = QStringLiteral("Remote Results");
}

TRemoteResultsSettings TRemoteResultsSettings::Read() {
  qv::settings::IniFile ini;
  TRemoteResultsSettings s;
  s.Server = ini.ReadString(kSection, QStringLiteral("Server")).trimmed();
  s.Port = ini.ReadInteger(kSection, QStringLiteral("Port"), -1);
  s.Folder = ini.ReadString(kSection, QStringLiteral("Folder")).trimmed();
  s.User = ini.ReadString(kSection, QStringLiteral("User")).trimmed();
  s.Password = UnscramblePassword(ini.ReadString(kSection, QStringLiteral("Password")));
  return s;
}

TRemoteResultsSettings TRemoteResultsSettings::ReadAsking(QWidget* parent) {
  TRemoteResultsSettings s = Read();
  // No prompt without a server (embedded engine), without a user, or when the ini already gave a
  // password.
  if (s.Server.isEmpty() || s.User.isEmpty() || !s.Password.isEmpty()) return s;
  s.Password = QInputDialog::getText(parent, QStringLiteral("Remote Results Database"),
                                     QStringLiteral("Password of %1 on %2:").arg(s.User, s.Server), QLineEdit::Password);
  return s;
}

QString TRemoteResultsSettings::DatabaseName(const QString& schoolCode) const {
  // Trailing slashes of either kind go first, so Folder "/data/" and code "AB1" give
  // "/data/AB1.fdb", not a doubled slash.
  QString folder = Folder;
  while (folder.endsWith(u'/') || folder.endsWith(u'\\')) folder.chop(1);
  DbTarget t;
  t.host = Server;
  // A port means nothing without a server, so a leftover Port setting is dropped for a local file.
  t.port = Server.isEmpty() ? -1 : Port;
  t.path = folder + u'/' + schoolCode + QStringLiteral(".fdb");
  return t.ToString();
}

QString CheckSchoolCode(const QString& schoolCode) {
  const QString code = schoolCode.trimmed();
  if (code.isEmpty()) throw EQuorvelError(NoSchoolCodeMessage);
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
  // The code becomes part of a path, so dots and slashes must not pass: " AB-1 " comes back as
  // "AB-1", while "../x" is refused.
  if (!plain.match(code).hasMatch())
    throw EQuorvelError(QStringLiteral("School code \"%1\" cannot name the remote database: only letters, digits, "
                                      "\"-\" and \"_\" may be used.")
                            .arg(code));
  return code;
}

TRemoteResultsDb::TRemoteResultsDb(const TRemoteResultsSettings& settings, const QString& schoolCode)
    : settings_(settings), code_(CheckSchoolCode(schoolCode)), db_(std::make_unique<DbConnection>()) {
  db_->setObjectName(QStringLiteral("Schooldb"));
}

TRemoteResultsDb::~TRemoteResultsDb() = default;

QString TRemoteResultsDb::DatabaseName() const { return settings_.DatabaseName(code_); }

void TRemoteResultsDb::Connect() {
  if (settings_.Folder.isEmpty())
    throw EQuorvelError(QStringLiteral("The remote results database is not set up (quorvel.ini, section [Remote Results])."));
  // A repeated call closes the open connection first, then opens afresh.
  if (db_->Connected()) db_->Disconnect();
  db_->SetDatabaseName(DatabaseName());
  db_->SetUserName(settings_.User);
  db_->SetPassword(settings_.Password);
  db_->Connect();
}

void TRemoteResultsDb::Disconnect() {
  if (db_->Connected()) db_->Disconnect();
}

bool TRemoteResultsDb::Connected() const { return db_->Connected(); }
