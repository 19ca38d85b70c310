/*
 * Makes throwaway Firebird databases for tests, reached either directly as a file or through a
 * configured server. Creating and copying share one preparation step that settles path, connection
 * string and password, and the destructor drops what a server holds. A null result is explained by
 * two process-wide values that describe the latest attempt, so read them before making another
 * database.
 */
#include "FbTestDb.h"

#include <QFile>

#include "platform/db/FbClient.h"

namespace qvtest {
namespace {
QString& lastReason() {
  static QString r;
  return r;
}
bool& lastFailed() {
  static bool f = false;
  return f;
}
}  // namespace

bool FbTestDb::ServerConfigured() {
  return !qEnvironmentVariableIsEmpty("QUORVEL_TEST_SERVER") &&
         !qEnvironmentVariableIsEmpty("QUORVEL_TEST_SERVER_PASSWORD");
}

QString FbTestDb::SkipReason() { return lastReason(); }
bool FbTestDb::LastFailed() { return lastFailed(); }

void WriteWithoutWaitingForTheDisk(const QString& connectionString, const QString& user, const QString& password) {
  FbClient::SetForcedWrites(connectionString, user, password, false);
}

// Only the exact text "server" selects the server; any other text, even an empty one, means
// embedded.
std::unique_ptr<FbTestDb> FbTestDb::Create(const QString& mode, const QString& fileName) {
  return Create(mode == u"server" ? Mode::Server : Mode::Embedded, fileName);
}

std::unique_ptr<FbTestDb> FbTestDb::Prepare(Mode mode, const QString& fileName) {
  // Cleared first so an earlier failure does not count against this attempt. The reason text is
  // not cleared on success, so it means something only after a null result.
  lastFailed() = false;
  if (mode == Mode::Server && !ServerConfigured()) {
    lastReason() = QStringLiteral(
        "No Firebird test server: set QUORVEL_TEST_SERVER (host/port) and QUORVEL_TEST_SERVER_PASSWORD "
        "(eval \"$(bash scripts/fbserver.sh start)\")");
    return nullptr;
  }
  std::unique_ptr<FbTestDb> db(new FbTestDb);
  db->mode_ = mode;
  if (!db->dir_.isValid()) {
    lastReason() = QStringLiteral("Cannot create a temporary folder");
    return nullptr;
  }
  db->path_ = db->dir_.filePath(fileName);
  if (mode == Mode::Server) {
    db->password_ = qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD");
    // With localhost/3050 and /tmp/t/a.fdb this gives localhost/3050:/tmp/t/a.fdb; embedded mode
    // uses the bare path and leaves the password unset.
    db->connectionString_ = qEnvironmentVariable("QUORVEL_TEST_SERVER") + u':' + db->path_;
  } else {
    db->connectionString_ = db->path_;
  }
  return db;
}

std::unique_ptr<FbTestDb> FbTestDb::Create(Mode mode, const QString& fileName) {
  auto db = Prepare(mode, fileName);
  if (!db) return nullptr;
  try {
    FbClient::CreateDatabase(db->connectionString_, db->User(), db->password_);
    WriteWithoutWaitingForTheDisk(db->connectionString_, db->User(), db->password_);
  } catch (const EDatabaseError& e) {
    // A configured server that fails is a fault of the run, not a reason to skip.
    lastReason() = QStringLiteral("Cannot create test database %1: %2").arg(db->connectionString_, e.Message());
    lastFailed() = true;
    return nullptr;
  }
  return db;
}

std::unique_ptr<FbTestDb> FbTestDb::CreateCopy(Mode mode, const QString& sourceFile, const QString& fileName) {
  if (mode == Mode::Server && ServerConfigured()) {
    // Only a server on this machine sees the file where this process put it.
    const QString host = qEnvironmentVariable("QUORVEL_TEST_SERVER").section(u'/', 0, 0);
    // The port is already cut off: localhost/3050 is compared as localhost.
    if (host != u"127.0.0.1" && host != u"localhost" && host != u"::1") {
      lastFailed() = false;
      lastReason() = QStringLiteral("The test server is not on this machine");
      return nullptr;
    }
  }
  auto db = Prepare(mode, fileName);
  if (!db) return nullptr;
  // QFile::copy carries over the source's permissions, so a read-only source would leave a
  // database that cannot be written.
  if (!QFile::copy(sourceFile, db->path_) ||
      !QFile::setPermissions(db->path_, QFile::ReadOwner | QFile::WriteOwner)) {
    lastReason() = QStringLiteral("Cannot copy %1 to %2").arg(sourceFile, db->path_);
    lastFailed() = true;
    db->mode_ = Mode::Embedded;  // nothing on the server to drop
    return nullptr;
  }
  return db;
}

FbTestDb::~FbTestDb() {
  if (mode_ == Mode::Server) {
    // The server process owns the file; let it remove it.
    try {
      // Also runs when Create fails after Prepare, so there may be nothing to drop; an exception
      // leaving a destructor would end the test program.
      FbClient::DropDatabase(connectionString_, User(), password_);
    } catch (...) {
    }
  }
}

void FbTestDb::Configure(DbConnection& connection) const {
  connection.SetDatabaseName(connectionString_);
  connection.SetUserName(User());
  connection.SetPassword(password_);
}

// The caller owns the connection and should release it before this object, whose destructor drops
// the server database.
std::unique_ptr<DbConnection> FbTestDb::Connect() const {
  auto c = std::make_unique<DbConnection>();
  Configure(*c);
  c->Connect();
  return c;
}

void AddDbModes() {
  // Tests fetch this column as "mode" and pass it to the text overload of Create.
  QTest::addColumn<QString>("mode");
  QTest::newRow("embedded") << QStringLiteral("embedded");
  QTest::newRow("server") << QStringLiteral("server");
}

}  // namespace qvtest
