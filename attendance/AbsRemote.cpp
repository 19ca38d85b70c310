/*
 * Writes the attendance register's marks to the online enquiry database. MakeAbsentRemote picks
 * the implementation; for the real one, the settings are read from the ini, checked for
 * completeness and used to open a connection that the TAbsentRemoteDb object then owns. The
 * writing methods start no transaction themselves: the caller brackets them with StartTransaction
 * and Commit or Rollback.
 */
#include "AbsRemote.h"

#include <QDateTime>

#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"

namespace {
// The register's date as the remote statements take it: a date-time at midnight.
QVariant At(const QDate& day) { return QDateTime(day, QTime(0, 0)); }
}  // namespace

const QString TAbsentRemoteSettings::Section = QStringLiteral("Online Absent");

// The password alone is tested untrimmed, since spaces may belong to it; a server of nothing but
// spaces counts as missing.
bool TAbsentRemoteSettings::Complete() const {
  return !Server.trimmed().isEmpty() && !Database.trimmed().isEmpty() && !User.trimmed().isEmpty() &&
         !Password.isEmpty();
}

// A server " db1/3051 " and a database "/data/abs.fdb" give "db1/3051:/data/abs.fdb".
QString TAbsentRemoteSettings::ConnectionString() const { return Server.trimmed() + u':' + Database.trimmed(); }

TAbsentRemoteSettings TAbsentRemoteSettings::Read(const qv::settings::SettingsStore& ini) {
  TAbsentRemoteSettings s;
  s.Server = ini.ReadString(Section, QStringLiteral("Server"));
  s.Database = ini.ReadString(Section, QStringLiteral("Database"));
  s.User = ini.ReadString(Section, QStringLiteral("User"));
  s.Password = ini.ReadString(Section, QStringLiteral("Password"));
  return s;
}

TAbsentRemoteSettings TAbsentRemoteSettings::Read() {
  const qv::settings::IniFile ini;
  return Read(ini);
}

TAbsentRemoteDb::TAbsentRemoteDb(std::unique_ptr<DbConnection> connection) : db_(std::move(connection)) {}

// Undoes work left uncommitted, and swallows a failure because an exception leaving a destructor
// would end the program.
TAbsentRemoteDb::~TAbsentRemoteDb() {
  if (db_ && db_->InTransaction()) {
    try {
      db_->Rollback();
    } catch (...) {  // going away: nothing more to undo
    }
  }
}

std::unique_ptr<TAbsentRemoteDb> TAbsentRemoteDb::Connect(const TAbsentRemoteSettings& settings) {
  if (!settings.Complete())
    throw EQuorvelError(QStringLiteral("The online absence enquiry database is not set up: quorvel.ini [") +
                        TAbsentRemoteSettings::Section +
                        QStringLiteral("] needs Server, Database, User and Password."));
  auto db = std::make_unique<DbConnection>();
  db->SetDatabaseName(settings.ConnectionString());
  db->SetUserName(settings.User.trimmed());
  db->SetPassword(settings.Password);
  try {
    db->Connect();
  } catch (const EQuorvelError& e) {
    // Rethrown with the server and path in the message, so the user can tell this failure from one
    // of the school's own database.
    throw EQuorvelError(QStringLiteral("Unable to connect to the online absence enquiry database ") +
                            settings.ConnectionString() + QStringLiteral(": ") + e.Message(),
                        e.Details());
  }
  return std::make_unique<TAbsentRemoteDb>(std::move(db));
}

void TAbsentRemoteDb::StartTransaction() { db_->StartTransaction(); }
void TAbsentRemoteDb::Commit() { db_->Commit(); }
// Does nothing without an open transaction, so an error path may call it whether or not one was
// started; Commit makes no such test.
void TAbsentRemoteDb::Rollback() {
  if (db_->InTransaction()) db_->Rollback();
}

// Deleting first leaves one row when a class's day is saved again. Both statements belong in one
// transaction, or a failed insert would lose the old row.
void TAbsentRemoteDb::WriteDayLog(const QString& school, const QString& cls, const QDate& day) {
  DeleteDayLog(school, cls, day);
  db_->ExecuteNonQuery(QStringLiteral("insert into attd_log (schid, class, log_date) values (?, ?, ?)"),
                       {school, cls, At(day)});
}

void TAbsentRemoteDb::DeleteDayLog(const QString& school, const QString& cls, const QDate& day) {
  db_->ExecuteNonQuery(QStringLiteral("DELETE FROM Attd_log WHERE SchID = ? AND Class = ? AND Log_date = ?"),
                       {school, cls, At(day)});
}

void TAbsentRemoteDb::DeleteAbsence(const QString& school, const QString& stuId, const QDate& day) {
  db_->ExecuteNonQuery(QStringLiteral("DELETE FROM Absent WHERE SchID = ? AND StuID = ? AND Log_date = ?"),
                       {school, stuId, At(day)});
}

// Removes no earlier row of the same student and day; to replace a mark, DeleteAbsence has to run
// first.
void TAbsentRemoteDb::InsertAbsence(const QString& school, const QString& stuId, const QDate& day,
                                    const QString& type) {
  db_->ExecuteNonQuery(QStringLiteral("insert into absent (schid, stuid, log_date, type) values (?, ?, ?, ?)"),
                       {school, stuId, At(day), type});
}

// The null object spares callers a pointer test: they make the same calls either way.
std::unique_ptr<TAbsentRemote> MakeAbsentRemote(int abs2Web) {
  if (abs2Web != 1) return std::make_unique<TAbsentRemoteNull>();
  return TAbsentRemoteDb::Connect(TAbsentRemoteSettings::Read());
}
