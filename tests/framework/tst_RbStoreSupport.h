#pragma once
// Shared pieces of the report tests: a test database holding the tables the report windows use,
// a settings object with a logged-in user, the main connection pointed at the database, and
// recorded message boxes.
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <utility>

#include "framework/DBStructureEngine.h"
#include "platform/widgets/MsgDlg.h"
#include "framework/FormFuc.h"
#include "framework/kvOpenDb.h"
#include "framework/kvSchema.h"
#include "platform/db/FbClient.h"
#include "platform/report/ReportLayout.h"
#include "tests/framework/tst_SchemaSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"

namespace qvtest {

inline void CreateReportTables(DbConnection& c) {
  for (const char* t : {"Company", "Users", "UserRights", "Teacher", "RB_Folder", "RB_Item", "RB_User", "RB_Factory"})
    CreateTableFromStructure(*MakeTableDef(*FindSchemaTable(QLatin1String(t))), c);
  CreateReportExplorerTriggers(c);
}


// The report tables in an embedded database file, made once and closed (empty: it could not be
// made): each test's database is a copy of it.
inline const QString& ReportTemplateFile() {
  static QTemporaryDir dir;
  static const QString file = [] {
    if (!dir.isValid()) return QString();
    const QString f = dir.filePath(QStringLiteral("report-template.fdb"));
    try {
      FbClient::CreateDatabase(f, QStringLiteral("SYSDBA"), QString());
      DbConnection c;
      c.SetDatabaseName(f);
      c.SetUserName(QStringLiteral("SYSDBA"));
      c.Connect();
      CreateReportTables(c);
      c.Disconnect();
      return f;
    } catch (const EQuorvelError&) {
      return QString();
    }
  }();
  return file;
}

// A test database of the mode with the report tables: a copy of the template, or, where no copy
// serves (a server that cannot open it), a new database whose tables are still to be made
// (second: whether it holds them). No database: the mode is not available (FbTestDb::SkipReason).
inline std::pair<std::unique_ptr<FbTestDb>, bool> ReportTestDb(const QString& mode) {
  const FbTestDb::Mode m = mode == QLatin1String("server") ? FbTestDb::Mode::Server : FbTestDb::Mode::Embedded;
  if (const QString& file = ReportTemplateFile(); !file.isEmpty())
    if (auto copy = FbTestDb::CreateCopy(m, file)) {
      try {
        copy->Connect();
        return {std::move(copy), true};
      } catch (const EQuorvelError&) {
        if (m == FbTestDb::Mode::Embedded) throw;
      }
    }
  return {FbTestDb::Create(mode), false};
}

// A school for the report tests: the database with the tables, SysMem with user ADMIN
// (supervisor), the main connection.
struct ReportSchool {
  explicit ReportSchool(std::unique_ptr<FbTestDb> testDb, bool hasTables = false) : db(std::move(testDb)) {
    conn = db->Connect();
    if (!hasTables) CreateReportTables(*conn);
    sysmem.mem->UserCode = QStringLiteral("ADMIN");
    sysmem.mem->Supervisor = true;
    sysmem.mem->DataPath = db->Folder();
    DbConnection* c = conn.get();
    SetMainConnectionProvider([c] { return c; });
  }
  ~ReportSchool() { SetMainConnectionProvider({}); }
  std::unique_ptr<FbTestDb> db;
  std::unique_ptr<DbConnection> conn;
  TestSysMem sysmem;
};

inline QByteArray SimpleLayout(const QString& name, const QString& text = QStringLiteral("Hello")) {
  qv::report::ReportLayout l = qv::report::ReportLayout::NewLayout(name);
  qv::report::ReportItem it;
  it.kind = qv::report::ItemKind::Text;
  it.text = text;
  l.findBand(qv::report::BandKind::PageHeader)->items.append(it);
  return l.toJsonBytes();
}

}  // namespace qvtest

#define QV_REPORT_SCHOOL(var)                                                                 \
  QFETCH(QString, mode);                                                                      \
  auto var##Db = qvtest::ReportTestDb(mode);                                                  \
  if (!var##Db.first) {                                                                       \
    if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason()));    \
    QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));                                        \
  }                                                                                           \
  qvtest::ReportSchool var(std::move(var##Db.first), var##Db.second);
