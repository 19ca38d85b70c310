#pragma once
// Test databases: a fresh Firebird database in a temporary folder, opened through the embedded
// engine, or on the loopback server when QUORVEL_TEST_SERVER ("host/port") and
// QUORVEL_TEST_SERVER_PASSWORD are set (else the server cases skip with a message).
//
//   void tst_X::save_data() { qvtest::AddDbModes(); }
//   void tst_X::save() { QV_TEST_DB(db); auto conn = db->Connect(); ... }
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/db/Connection.h"

namespace qvtest {

class FbTestDb {
 public:
  enum class Mode { Embedded, Server };

  // A new empty database; nullptr when the mode is not available (see SkipReason).
  static std::unique_ptr<FbTestDb> Create(Mode mode, const QString& fileName = QStringLiteral("test.fdb"));
  // "embedded" or "server".
  static std::unique_ptr<FbTestDb> Create(const QString& mode, const QString& fileName = QStringLiteral("test.fdb"));
  // A file copy of a closed database (sourceFile, a local path) as a new test database; nullptr
  // when the mode is not available or the copy cannot be made or reached (see SkipReason). In
  // server mode the copy is only offered to a loopback server; the caller checks it can connect.
  static std::unique_ptr<FbTestDb> CreateCopy(Mode mode, const QString& sourceFile,
                                              const QString& fileName = QStringLiteral("test.fdb"));
  static QString SkipReason();
  // Whether the last Create failed on an available mode (a fault, not a reason to skip).
  static bool LastFailed();
  static bool ServerConfigured();

  ~FbTestDb();
  Mode mode() const { return mode_; }
  bool IsServer() const { return mode_ == Mode::Server; }
  // The connection string ("path" or "host/port:path"), user and password to reach it.
  QString ConnectionString() const { return connectionString_; }
  QString Path() const { return path_; }
  QString User() const { return QStringLiteral("SYSDBA"); }
  QString Password() const { return password_; }
  QString Folder() const { return dir_.path(); }
  // A new connection, already connected, owned by the caller.
  std::unique_ptr<DbConnection> Connect() const;
  // Fills a connection's target and credentials without connecting.
  void Configure(DbConnection& connection) const;

 private:
  FbTestDb() = default;
  static std::unique_ptr<FbTestDb> Prepare(Mode mode, const QString& fileName);
  Mode mode_ = Mode::Embedded;
  QTemporaryDir dir_;
  QString path_;
  QString connectionString_;
  QString password_;
};

// The data column "mode" with the rows "embedded" and "server".
void AddDbModes();

// Lets the engine write the database's pages without waiting for the disk at each commit (forced
// writes off, kept in the file's header and so in every copy of it). Every test database is made
// so: a test's database outlives no crash of the computer, and what the engine shows to this
// process, to the server or to the successor of a killed child is the same either way.
// Throws EDatabaseError.
void WriteWithoutWaitingForTheDisk(const QString& connectionString, const QString& user, const QString& password);

}  // namespace qvtest

// Creates the test database of the current "mode" data row, or skips the case with the reason.
#define QV_TEST_DB(var)                                                          \
  QFETCH(QString, mode);                                                         \
  auto var = qvtest::FbTestDb::Create(mode);                                     \
  if (!var) {                                                                    \
    if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason())); \
    QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));                           \
  }
