#include "School.h"

#include <QFile>
#include <QFileInfo>
#include <zlib.h>

#include "framework/DBStructureUi.h"
#include "framework/FormFuc.h"
#include "framework/RbFuncReg.h"
#include "framework/kvOpenDb.h"
#include "framework/kvSchema.h"
#include "platform/db/FbClient.h"
#include "tests/support/TestSupport.h"

namespace qvtest {
namespace {

// Builds the whole schema in a new, still connected database. The structure engine asks and
// tells nothing meanwhile; the test's own engine answers come back afterwards.
void BuildSchema(DbConnection& connection) {
  const TDbUi saved = DbUi();
  DbUi().ShowProgress = false;
  DbUi().Confirm = [](const QString&, const QString&) { return true; };
  DbUi().Information = [](const QString&) {};
  try {
    TDBTableList list;
    DefineProgramTables(list);
    UpdateDatabaseStructure(connection, list, true);
    CreateReportExplorerTriggers(connection);  // the layout store keys its rows, as in a real school
  } catch (...) {
    DbUi() = saved;
    throw;
  }
  DbUi() = saved;
}

// The program's template school: an embedded database file with the whole schema, closed.
struct Template {
  QTemporaryDir dir;
  QString path;
  QString error;
  bool made = false;

  const QString& File() {
    if (made) return path;
    made = true;
    if (!dir.isValid()) {
      error = QStringLiteral("Cannot create a temporary folder");
      return path;
    }
    const QString file = dir.filePath(QStringLiteral("template.fdb"));
    try {
      FbClient::CreateDatabase(file, QStringLiteral("SYSDBA"), QString());
      WriteWithoutWaitingForTheDisk(file, QStringLiteral("SYSDBA"), QString());
      DbConnection c;
      c.SetDatabaseName(file);
      c.SetUserName(QStringLiteral("SYSDBA"));
      c.Connect();
      BuildSchema(c);
      c.Disconnect();
      path = file;
    } catch (const EQuorvelError& e) {
      error = QStringLiteral("Cannot make the template school %1: %2").arg(file, e.Message());
    }
    return path;
  }
};

Template& TheTemplate() {
  static Template t;
  return t;
}

}  // namespace

QString School::TemplateFile() { return TheTemplate().File(); }

School::School(Messages messages) {
  if (messages == RecordMessages) msgs.emplace();
}

School::~School() {
  SetMainConnectionProvider({});
  main.reset();
  db.reset();
  if (SysMem == sysMem.get()) SysMem = nullptr;
  sysMem.reset();
}

void School::MakeSettings() {
  sysMem = std::make_unique<TSysMem>(nullptr, [this](const QString&) { return folder.path(); });
  SysMem = sysMem.get();
}

void School::ConnectMain() {
  main = std::make_unique<TdmMain>();
  main->Session = sysMem->Session();
  // The open school as the main window provides it to the framework.
  SetMainConnectionProvider([this] { return main ? main->db : nullptr; });
}

bool School::Create(const QString& mode, const QString& fileName) {
  return Create(mode == u"server" ? FbTestDb::Mode::Server : FbTestDb::Mode::Embedded, fileName);
}

bool School::Create(const QString& fileName) { return Create(FbTestDb::Mode::Embedded, fileName); }

bool School::Create(FbTestDb::Mode mode, const QString& fileName) {
  main.reset();
  db.reset();
  MakeSettings();
  const QString templateFile = TemplateFile();
  if (!templateFile.isEmpty()) {
    db = FbTestDb::CreateCopy(mode, templateFile, fileName);
    if (db) {
      ConnectMain();
      db->Configure(*main->db);
      try {
        main->db->Connect();
        return true;
      } catch (const EQuorvelError&) {
        if (mode == FbTestDb::Mode::Embedded) throw;
        // A server that cannot open the copy (it runs as another user): created through it below.
      }
      main.reset();
      db.reset();
    } else if (mode == FbTestDb::Mode::Embedded || FbTestDb::LastFailed() || !FbTestDb::ServerConfigured()) {
      return false;
    }
  }
  // No template, or a server elsewhere: the whole schema built in a new database.
  db = FbTestDb::Create(mode, fileName);
  if (!db) return false;
  ConnectMain();
  db->Configure(*main->db);
  main->db->Connect();
  BuildSchema(*main->db);
  return true;
}

void School::Open(const QString& path) {
  main.reset();
  db.reset();
  MakeSettings();
  ConnectMain();
  main->db->SetDatabaseName(path);
  if (DbTarget::Parse(path).IsRemote()) {  // the loopback server's account
    main->db->SetUserName(QStringLiteral("SYSDBA"));
    main->db->SetPassword(qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD"));
  }
  main->db->Connect();
}

bool School::OpenEarlier(QString* why) {
  main.reset();
  db.reset();
  MakeSettings();
  sysMem->CompanyName = QStringLiteral("Earlier School");
  ConnectMain();
  const QString path = folder.filePath(QStringLiteral("earlier.fdb"));
  QString error = RestoreEarlierSchool(path);
  if (error.isEmpty()) {
    InitReportEngine();
    TDBTableList list;
    main->DefineTables(list);
    if (!OpenCompanyDatabase(*main->db, folder.path(), path, list, {})) error = QStringLiteral("The earlier school did not open.");
  }
  if (why) *why = error;
  return error.isEmpty();
}

QString UnpackEarlierSchoolBackup(const QString& backup) {
  // The backup is kept compressed (gzip).
  const QString packed = SourceDir() + QStringLiteral("/tests/framework/fixtures/EarlierSchool.fbk.gz");
  {
    gzFile in = gzopen(QFile::encodeName(packed).constData(), "rb");
    if (!in) return QStringLiteral("The earlier school's backup %1 cannot be read.").arg(packed);
    QFile out(backup);
    if (!out.open(QIODevice::WriteOnly)) {
      gzclose(in);
      return QStringLiteral("Cannot write %1.").arg(backup);
    }
    char buffer[65536];
    int n = 0;
    while ((n = gzread(in, buffer, unsigned(sizeof buffer))) > 0) out.write(buffer, n);
    const bool closed = gzclose(in) == Z_OK;
    if (n != 0 || !closed) return QStringLiteral("The earlier school's backup %1 is damaged.").arg(packed);
  }
  return {};
}

QString RestoreEarlierSchool(const QString& path) {
  // The engine restores it from a plain copy beside the school.
  const QString backup = path + QStringLiteral(".fbk");
  if (QString error = UnpackEarlierSchoolBackup(backup); !error.isEmpty()) return error;
  try {
    FbClient::Restore({}, QStringLiteral("SYSDBA"), {}, backup, path, false, 4096);
  } catch (const EDatabaseError& e) {
    QFile::remove(backup);
    return e.Message();
  }
  QFile::remove(backup);
  return {};
}

}  // namespace qvtest
